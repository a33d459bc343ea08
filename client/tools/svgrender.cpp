// Renders the client's SVG artwork into the bitmaps its pages name: for each source "name.svg",
// "name.png" at its own size and "name@2x.png" at twice that size, which Qt picks on a 200 %
// display, so no picture is ever scaled up from a small bitmap.
// Usage: orv_svgrender OUTPUT_FOLDER SOURCE.svg...
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {

bool render(QSvgRenderer& svg, const QString& path, int scale) {
  QImage image(svg.defaultSize() * scale, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
  svg.render(&painter);
  painter.end();
  return image.save(path, "PNG");
}

}  // namespace

int main(int argc, char* argv[]) {
  // Text in the artwork needs fonts, hence a GUI application, but never a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER SOURCE.svg...\n", argv[0]);
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  if (!out.mkpath(QStringLiteral("."))) return 1;
  for (int i = 2; i < argc; ++i) {
    const QString source = QString::fromLocal8Bit(argv[i]);
    QSvgRenderer svg(source);
    if (!svg.isValid() || svg.defaultSize().isEmpty()) {
      std::fprintf(stderr, "svgrender: cannot read %s\n", argv[i]);
      return 1;
    }
    const QString base = QFileInfo(source).completeBaseName();
    if (!render(svg, out.filePath(base + QStringLiteral(".png")), 1) ||
        !render(svg, out.filePath(base + QStringLiteral("@2x.png")), 2)) {
      std::fprintf(stderr, "svgrender: cannot write %s\n", qPrintable(base));
      return 1;
    }
  }
  return 0;
}
