/*
 * Probes OpenGL with the caller's surface and context, then picks Qt Quick's renderer from the
 * major version found.
 */
#include "SceneGraphChoice.h"

#include <QDebug>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>

void chooseSceneGraphBackend(QOffscreenSurface& surface, QOpenGLContext& context) {
  surface.create();
  int major = 0;
  int minor = 0;
  if (context.create() && context.makeCurrent(&surface)) {
    const QSurfaceFormat format = context.format();
    major = format.majorVersion();
    minor = format.minorVersion();
    qDebug() << "OpenGL Version Info:" << format;
    context.doneCurrent();
  } else {
    qDebug() << "OpenGL Version Info: no usable context";
  }
  qDebug() << "OpenGL Version Major:" << major;
  qDebug() << "OpenGL Version Minor:" << minor;
  // A failed probe leaves major at 0 and takes this branch too. Version 2.1 also does, while 3.0
  // leaves the backend setting untouched.
  if (major <= 2) {
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
  }
}
