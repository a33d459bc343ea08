#pragma once
// The scene graph the pages render with: OpenGL when a context of version 3 or later can be
// made current, else the software renderer. Called before the first window exists.
class QOffscreenSurface;
class QOpenGLContext;

void chooseSceneGraphBackend(QOffscreenSurface& surface, QOpenGLContext& context);
