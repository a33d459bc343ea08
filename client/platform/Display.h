#pragma once
// The size of the primary monitor, read before the application object exists (the scale
// factor must be chosen before it).
#include <QSize>

namespace platform {

// The preferred mode of the first connected display under /sys/class/drm; an invalid size when
// there is none (a headless machine).
QSize primaryMonitorSize();

}  // namespace platform
