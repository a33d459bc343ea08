#include "controller/state/MadeLine.h"

#include <QThread>

MadeLine::MadeLine(const ProxyServerValues& values, QThread* thread)
    : line_(new ProxyServerInfo(nullptr)) {
  line_->initValues(values);
  line_->moveToThread(thread);
}

MadeLine& MadeLine::operator=(MadeLine&& other) noexcept {
  if (this != &other) {
    if (line_ != nullptr) line_->deleteLater();
    line_ = std::exchange(other.line_, nullptr);
  }
  return *this;
}

MadeLine::~MadeLine() {
  if (line_ != nullptr) line_->deleteLater();
}

LinePtr MadeLine::take() { return adoptLine(std::exchange(line_, nullptr)); }
