/*
 * Creates the shared update record on first request and forgets it on destruction.
 */
#include "UpdateInfo.h"

namespace {
UpdateInfo* instance = nullptr;
}

UpdateInfo* UpdateInfo::getInstance() {
  if (instance == nullptr) instance = new UpdateInfo();
  return instance;
}

UpdateInfo::~UpdateInfo() {
  if (instance == this) instance = nullptr;
}
