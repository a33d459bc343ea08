/*
 * Switches the pages' texts by installing a translator around a re-evaluation of the QML bindings,
 * and answers single lookups without installing one. The chosen language and the one the bindings
 * show are tracked apart, which lets a switch be put off or skipped. Laying out Chinese text after
 * the first frame only warms the font caches and changes neither.
 */
#include "qmllanguage/QmlLanguage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTextLayout>
#include <QTimer>
#include <QTranslator>
#include <utility>

QmlLanguage::QmlLanguage(QCoreApplication* app, QQmlEngine* engine, QObject* parent)
    : QObject(parent), app_(app), engine_(engine) {}

int QmlLanguage::getLocalLanguage() const {
  return QLocale().language() == QLocale::Chinese ? 1 : 0;
}

void QmlLanguage::setLanguage(int indexOfLanguage) {
  // Set even while switches are deferred, so translateValue() follows the new choice at once,
  // before the bindings do.
  index_ = indexOfLanguage == 1 ? 1 : 0;
  if (deferring_) {
    deferredIndex_ = indexOfLanguage;
    return;
  }
  // In English every binding already shows its source text, however it was last evaluated: a
  // switch to English then changes no text, and evaluating every binding of the window again
  // held the GUI thread 50-80 ms at each toast and dialog.
  const bool changesNoText = index_ == 0 && shown_ == 0;
  shown_ = index_;
  // After a switch to 1, a switch to 0 still runs in full because shown_ was 1; a second 0 in a
  // row ends here.
  if (changesNoText) {
    qDebug() << "lang is " << QString();
    return;
  }
  QTranslator translator;
  if (indexOfLanguage == 1 && !translator.load(QStringLiteral(":/language/zh_TR.qm")))
    qDebug() << "cannot load the Traditional Chinese translation";
  qDebug() << "lang is " << translator.language();
  const bool installed = app_ != nullptr && app_->installTranslator(&translator);
  if (!installed) qDebug() << "installTranslator fail!";
  // The bindings look up their texts during this call, so the translator must stay installed until
  // it returns. For English nothing was loaded, and the source texts come back.
  if (engine_ != nullptr) engine_->retranslate();
  if (installed) app_->removeTranslator(&translator);
}

void QmlLanguage::deferSwitches() { deferring_ = true; }

void QmlLanguage::finishDeferredSwitches() {
  // Cleared first, or setLanguage() would only note the language again.
  deferring_ = false;
  // Resetting to -1 keeps a second call from repeating the switch.
  const int index = std::exchange(deferredIndex_, -1);
  if (index >= 0) setLanguage(index);
}

void QmlLanguage::prepareChineseAfterFirstFrame(QQuickWindow* window) {
  if (window == nullptr) return;
  // On the heap because the lambda needs the connection that connect() returns only after the
  // lambda is made; the first frame disconnects and frees it.
  auto* first = new QMetaObject::Connection;
  *first = connect(window, &QQuickWindow::frameSwapped, this, [first] {
    disconnect(*first);
    delete first;
    // Out of the frame's own handler, so that the frame is shown first.
    QTimer::singleShot(0, [] {
      QElapsedTimer took;
      took.start();
      const QString text = QStringLiteral("繁體中文重新整理");
      // Four sizes in two weights make eight layouts; createLine() is what shapes the text and so
      // makes Qt look for the fonts.
      for (const int pixels : {12, 13, 14, 16}) {
        for (const bool bold : {false, true}) {
          QFont font = QGuiApplication::font();
          font.setPixelSize(pixels);
          font.setBold(bold);
          QTextLayout layout(text, font);
          layout.beginLayout();
          layout.createLine();
          layout.endLayout();
        }
      }
      qDebug() << "Chinese text prepared in" << took.elapsed() << "ms";
    });
  });
}

QString QmlLanguage::transLanguageByIndex(int indexOfLanguage, const QString& str) const {
  if (indexOfLanguage != 1) return str;
  static const QHash<QString, QString> words{
      {QStringLiteral("Total"), QStringLiteral("總價")}, {QStringLiteral("SELECT"), QStringLiteral("選定")},
      {QStringLiteral("Day"), QStringLiteral("日")},     {QStringLiteral("Days"), QStringLiteral("日")},
      {QStringLiteral("Per"), QStringLiteral("每")},     {QStringLiteral("REGION"), QStringLiteral("地區")},
      {QStringLiteral("NUMBER"), QStringLiteral("個數")}};
  // The lookup is case-sensitive: "Day" is translated, "day" comes back unchanged.
  return words.value(str, str);
}

QString QmlLanguage::translateValue(const QString& context, const QString& value) const {
  if (index_ != 1) return value;
  // This translator is never installed, only asked directly, so other texts stay English. If
  // loading fails it is kept, not loaded again, and each value comes back as given.
  if (!chinese_) {
    chinese_ = std::make_unique<QTranslator>();
    if (!chinese_->load(QStringLiteral(":/language/zh_TR.qm")))
      qDebug() << "cannot load the Traditional Chinese translation";
  }
  const QString translated = chinese_->translate(context.toUtf8().constData(), value.toUtf8().constData());
  return translated.isEmpty() ? value : translated;
}
