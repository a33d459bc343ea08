// The reference of bench/gui's start-up row: an empty Qt Quick window of the main window's size,
// started as the client starts (the same render loop, shared contexts, the same probe of frames).
#include <QApplication>
#include <QQmlApplicationEngine>

#include "platform/GapProbe.h"

int main(int argc, char** argv) {
  qputenv("QSG_RENDER_LOOP", "basic");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  platform::startGapProbe();
  QQmlApplicationEngine engine;
  engine.loadData("import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
                  "Window { width: 1408; height: 870; visible: true; title: \"empty\" }");
  return app.exec();
}
