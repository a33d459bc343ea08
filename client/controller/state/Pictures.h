#pragma once
// The advertisement pictures the service lists.
#include <QVariantList>

struct Pictures {
  QVariantList clientSourceImgList;
};
