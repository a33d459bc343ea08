// The tray icon's place (SystemTrayIcon's x and y) on a virtual X display: 0 while no tray is
// there, the place an XEmbed tray gives the icon once it docked it, and 0 for a
// StatusNotifierItem, whose host tells no place (run under with-desktop-services.sh). The XEmbed
// tray is a small stand-in of the freedesktop system tray protocol on a connection of its own:
// it owns _NET_SYSTEM_TRAY_S0, announces itself, and puts each docking icon into its window.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QScopedPointer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

#include "SystemTrayIcon.h"
#include "TestMain.h"

namespace {

constexpr int kTrayX = 300, kTrayY = 200;  // the tray's window on the screen
constexpr int kSlotX = 40, kSlotY = 6;      // the icon's place inside it

class FakeTray {
 public:
  bool start() {
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_)) return false;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    root_ = screen->root;
    selection_ = atom("_NET_SYSTEM_TRAY_S0");
    opcode_ = atom("_NET_SYSTEM_TRAY_OPCODE");
    window_ = xcb_generate_id(connection_);
    const uint32_t values[] = {1};  // override-redirect: no window manager runs
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root_, kTrayX, kTrayY, 200, 40, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(connection_, window_);
    xcb_set_selection_owner(connection_, window_, selection_, XCB_CURRENT_TIME);
    // The MANAGER announcement tells icons that wait for a tray that one came.
    xcb_client_message_event_t manager{};
    manager.response_type = XCB_CLIENT_MESSAGE;
    manager.format = 32;
    manager.window = root_;
    manager.type = atom("MANAGER");
    manager.data.data32[0] = XCB_CURRENT_TIME;
    manager.data.data32[1] = selection_;
    manager.data.data32[2] = window_;
    xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&manager));
    xcb_flush(connection_);
    return true;
  }

  // Handles the dock requests that arrived; true once an icon was docked.
  bool serve() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
        const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
        if (message->type == opcode_ && message->data.data32[1] == 0 /* SYSTEM_TRAY_REQUEST_DOCK */) {
          const xcb_window_t icon = message->data.data32[2];
          xcb_reparent_window(connection_, icon, window_, kSlotX, kSlotY);
          const uint32_t place[] = {kSlotX, kSlotY, 22, 22};
          xcb_configure_window(connection_, icon,
                               XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                   XCB_CONFIG_WINDOW_HEIGHT,
                               place);
          xcb_map_window(connection_, icon);
          xcb_flush(connection_);
          docked_ = true;
        }
      }
      std::free(event);
    }
    return docked_;
  }

  ~FakeTray() {
    if (connection_ != nullptr) xcb_disconnect(connection_);
  }

 private:
  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0, window_ = 0;
  xcb_atom_t selection_ = 0, opcode_ = 0;
  bool docked_ = false;
};

// Under the fake desktop services the tray icon is a StatusNotifierItem.
QString desktopLog() { return qEnvironmentVariable("ORV_DESKTOP_LOG"); }

QPoint place(const QObject& tray) { return {tray.property("x").toInt(), tray.property("y").toInt()}; }

}  // namespace

class TrayGeometryTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void noTrayGivesZero();
  void anXEmbedTrayGivesTheIconsPlace();
  void aStatusNotifierItemGivesZero();

 private:
  QUrl icon_;
};

void TrayGeometryTest::initTestCase() {
  QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
  QImage picture(22, 22, QImage::Format_ARGB32);
  picture.fill(Qt::darkCyan);
  const QString path = QDir::homePath() + QStringLiteral("/icon.png");
  QVERIFY(picture.save(path));
  icon_ = QUrl::fromLocalFile(path);
}

void TrayGeometryTest::noTrayGivesZero() {
  if (!desktopLog().isEmpty()) QSKIP("a StatusNotifierItem host is there");
  SystemTrayIcon tray;
  tray.setIcon(icon_);
  tray.setVisible(true);
  QVERIFY(!tray.isAvailable());
  QTest::qWait(200);
  QCOMPARE(place(tray), QPoint(0, 0));
  // The properties stand in for the item's own position and cannot be written.
  QVERIFY(!tray.setProperty("x", 5));
  QCOMPARE(place(tray), QPoint(0, 0));
}

void TrayGeometryTest::anXEmbedTrayGivesTheIconsPlace() {
  if (!desktopLog().isEmpty()) QSKIP("a StatusNotifierItem host is there");
  FakeTray fake;
  QVERIFY(fake.start());
  QVERIFY(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 5000));
  SystemTrayIcon tray;
  tray.setIcon(icon_);
  QTest::qWait(200);
  QVERIFY2(!fake.serve(), "an icon docked before it was made visible");
  tray.setVisible(true);
  QVERIFY(QTest::qWaitFor([&fake] { return fake.serve(); }, 10000));
  QVERIFY(QTest::qWaitFor([&tray] { return place(tray) == QPoint(kTrayX + kSlotX, kTrayY + kSlotY); }, 10000));
}

void TrayGeometryTest::aStatusNotifierItemGivesZero() {
  if (desktopLog().isEmpty()) QSKIP("needs the fake desktop services");
  // An XEmbed tray on the display as well: the StatusNotifierItem host is preferred.
  FakeTray fake;
  QVERIFY(fake.start());
  SystemTrayIcon tray;
  tray.setIcon(icon_);
  tray.setVisible(true);
  QVERIFY(QTest::qWaitFor([] {
    QFile log(desktopLog());
    return log.open(QIODevice::ReadOnly) && log.readAll().contains("\"event\": \"item\"");
  }, 10000));
  QTest::qWait(300);
  QVERIFY(!fake.serve());
  QCOMPARE(place(tray), QPoint(0, 0));
}

ORV_QTEST_MAIN(TrayGeometryTest)
#include "TrayGeometryTest.moc"
