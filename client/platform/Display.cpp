/*
 * Asks the X server directly over xcb for a monitor size, and picks or recognises Wayland through
 * Qt's platform name. The size query narrows step by step: primary output, then any output with a
 * picture, then the whole screen. An invalid QSize is the sign for "nothing found" that moves each
 * step on to the next.
 */
#include "platform/Display.h"

#include <QGuiApplication>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace platform {
namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// xcb replies are allocated with malloc and belong to the caller, so free() releases them on every
// return path.
template <typename T>
Reply<T> own(T* reply) {
  return Reply<T>(reply, &std::free);
}

QSize crtcSize(xcb_connection_t* connection, xcb_randr_output_t output) {
  auto info = own(xcb_randr_get_output_info_reply(
      connection, xcb_randr_get_output_info(connection, output, XCB_CURRENT_TIME), nullptr));
  // An output without a CRTC shows no picture, for example a connector with nothing plugged in.
  if (!info || info->crtc == XCB_NONE) return {};
  auto crtc = own(xcb_randr_get_crtc_info_reply(
      connection, xcb_randr_get_crtc_info(connection, info->crtc, XCB_CURRENT_TIME), nullptr));
  // QSize(0, 0) counts as valid in Qt, so a zero size must be turned into an invalid one here.
  if (!crtc || crtc->width == 0 || crtc->height == 0) return {};
  return QSize(crtc->width, crtc->height);
}

QSize randrMonitor(xcb_connection_t* connection, xcb_window_t root) {
  auto primary = own(xcb_randr_get_output_primary_reply(
      connection, xcb_randr_get_output_primary(connection, root), nullptr));
  if (primary && primary->output != XCB_NONE) {
    const QSize size = crtcSize(connection, primary->output);
    if (size.isValid()) return size;
  }
  auto resources = own(xcb_randr_get_screen_resources_current_reply(
      connection, xcb_randr_get_screen_resources_current(connection, root), nullptr));
  if (!resources) return {};
  // The array lies inside the reply, so resources must outlive the loop.
  const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources.get());
  const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
  for (int i = 0; i < count; ++i) {
    const QSize size = crtcSize(connection, outputs[i]);
    if (size.isValid()) return size;
  }
  return {};
}

}  // namespace

QSize primaryMonitorSize() {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  // xcb_connect() never gives null; even a failed connection must be handed to xcb_disconnect().
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return {};
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  // Steps to the screen that DISPLAY names: for ":0.1" screenNumber is 1, so one step is taken.
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  QSize size;
  if (screens.rem > 0) {
    const xcb_screen_t* screen = screens.data;
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
    if (randr != nullptr && randr->present) size = randrMonitor(connection, screen->root);
    if (!size.isValid()) size = QSize(screen->width_in_pixels, screen->height_in_pixels);
  }
  xcb_disconnect(connection);
  return size;
}

void preferWaylandWithoutX() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "wayland");
}

// Needs the application object, since platformName() is set by it; the prefix test also admits
// names such as "wayland-egl".
bool compositorPlacesWindows() {
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace platform
