#pragma once
// The size of the primary monitor, read before the application object exists (the scale
// factor must be chosen before it), and the choice between X and Wayland.
#include <QSize>

namespace platform {

// The X server's primary monitor (RandR): its mode's size. Without a primary output, the first
// output that shows a picture; without RandR, the screen's size. An invalid size when there is
// no X display at all.
QSize primaryMonitorSize();

// Qt starts on X unless told otherwise, so a Wayland session without an X server (no DISPLAY)
// would end the client at once: there, and only where the user named no platform, Wayland.
// Called before the application object exists.
void preferWaylandWithoutX();

// A Wayland compositor places every window itself and ignores a client's own placement.
bool compositorPlacesWindows();

}  // namespace platform
