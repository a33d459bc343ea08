#pragma once
// The size of the primary monitor, read before the application object exists (the scale
// factor must be chosen before it).
#include <QSize>

namespace platform {

// The X server's primary monitor (RandR): its mode's size. Without a primary output, the first
// output that shows a picture; without RandR, the screen's size. An invalid size when there is
// no X display at all.
QSize primaryMonitorSize();

}  // namespace platform
