// Finding page items by object name and their scene geometry.
#include <QClipboard>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include "Clipboard.h"
#include "QuickTool.h"
#include "TestMain.h"

// Loads one small QML window and checks object lookup, property access and scene geometry against
// it, plus a clipboard write. The window is built once before the tests and shared by them, while
// each test makes its own tool and hands it the window as root where it needs one. A property one
// test writes therefore stays changed for those after it.
class QuickToolTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void nullRootFindsNothing();
  void searchOrderAndProperties();
  void sceneGeometry();
  void clipboardTakesText();

 private:
  QQmlApplicationEngine engine;
  // Owned by the engine, so it is never deleted here.
  QObject* window = nullptr;
};

void QuickToolTest::initTestCase() {
  engine.loadData(R"(
    import QtQuick 2.15
    import QtQuick.Window 2.15
    Window {
      width: 400; height: 300; visible: false
      Item {
        x: 10; y: 20
        Item {
          x: 5; y: 7
          Rectangle { objectName: "target"; x: 3; y: 4; width: 50.4; height: 20.6; property int depth: 3 }
        }
        Rectangle { objectName: "dup"; property int depth: 2 }
      }
      Item { objectName: "dup"; property int depth: 1 }
      QtObject { objectName: "plain" }
      Item { id: holder; property QtObject hidden: QtObject { objectName: "nonVisual" } }
    })");
  // A QML error leaves no root object; stopping here keeps first() off an empty list.
  QCOMPARE(engine.rootObjects().size(), 1);
  window = engine.rootObjects().first();
}

void QuickToolTest::nullRootFindsNothing() {
  QuickTool tool;
  QCOMPARE(tool.getObject(QStringLiteral("target")), nullptr);
  QVERIFY(!tool.getObjectProperty(QStringLiteral("target"), QStringLiteral("depth")).isValid());
  QCOMPARE(tool.getItemGeometryToScene(QStringLiteral("target")), QRect());
  tool.setObjectProperty(QStringLiteral("target"), QStringLiteral("depth"), 9);  // no effect, no crash
}

// The "dup" with depth 2 comes first in document order, so a depth-first search would return it
// instead of the one with depth 1.
void QuickToolTest::searchOrderAndProperties() {
  QuickTool tool;
  tool.setRootObjet(window);
  // A shallower object wins over a deeper one with the same name.
  QObject* dup = tool.getObject(QStringLiteral("dup"));
  QVERIFY(dup != nullptr);
  QCOMPARE(dup->property("depth").toInt(), 1);
  QCOMPARE(tool.getObjectProperty(QStringLiteral("target"), QStringLiteral("depth")).toInt(), 3);
  tool.setObjectProperty(QStringLiteral("target"), QStringLiteral("depth"), 8);
  QCOMPARE(tool.getObjectProperty(tool.getObject(QStringLiteral("target")), QStringLiteral("depth")).toInt(), 8);
  QVERIFY(!tool.getObjectProperty(QStringLiteral("target"), QStringLiteral("noSuch")).isValid());
  QVERIFY(tool.getObject(QStringLiteral("plain")) != nullptr);
}

// For "target", x is 10 + 5 + 3 = 18 and y is 20 + 7 + 4 = 31; 50.4 by 20.6 becomes 50 by 21.
void QuickToolTest::sceneGeometry() {
  QuickTool tool;
  tool.setRootObjet(window);
  // Nested positions add up to the window's content coordinates; sizes are rounded.
  QCOMPARE(tool.getItemGeometryToScene(QStringLiteral("target")), QRect(18, 31, 50, 21));
  // Only visual items count.
  QCOMPARE(tool.getItemGeometryToScene(QStringLiteral("plain")), QRect());
  // This object sits in a property of its holder, not among the children; the result is null
  // whether or not the search reaches it.
  QCOMPARE(tool.getItemGeometryToScene(QStringLiteral("nonVisual")), QRect());
  QCOMPARE(tool.getItemGeometryToScene(QStringLiteral("missing")), QRect());
  QVERIFY(tool.getItemGeometryToScene(QStringLiteral("missing")).isNull());
}

// Reads back through Qt's own clipboard, so the text must have left the wrapper.
void QuickToolTest::clipboardTakesText() {
  Clipboard clipboard;
  clipboard.setText(QStringLiteral("127.0.0.1:50000"));
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("127.0.0.1:50000"));
}

ORV_QTEST_MAIN(QuickToolTest)
#include "QuickToolTest.moc"
