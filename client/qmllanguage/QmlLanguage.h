#pragma once
// The pages' language switch, reached as the context property qmlLanguage. A switch installs the
// chosen translation only while the QML engine re-evaluates the pages' bindings, then removes it
// again: texts the controller makes stay in English, so pages can compare them with English.
// The pages append emptyString to their translated texts so that those are bindings.
#include <QObject>
#include <QString>
#include <QTranslator>
#include <memory>

class QCoreApplication;
class QQmlEngine;
class QQuickWindow;

class QmlLanguage : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString emptyString READ getEmptyString NOTIFY languageChanged)

 public:
  QmlLanguage(QCoreApplication* app, QQmlEngine* engine, QObject* parent = nullptr);

  QString getEmptyString() const { return {}; }
  // 1 when the system's default locale speaks Chinese (any script or country), else 0.
  Q_INVOKABLE int getLocalLanguage() const;
  // 0 English (the source texts), 1 Traditional Chinese; any other index reads as 0. A switch to
  // English while English is shown changes no text and evaluates nothing.
  Q_INVOKABLE void setLanguage(int indexOfLanguage);
  // The pricing words the pages look up directly; any other text comes back as it is.
  Q_INVOKABLE QString transLanguageByIndex(int indexOfLanguage, const QString& str) const;
  // A value of the controller's model (a bind type, an area of the pricing regions) in the
  // language last chosen, from the same translation file: such values reach delegates made after
  // the switch, when no translation is installed. An unknown value comes back as it is.
  Q_INVOKABLE QString translateValue(const QString& context, const QString& value) const;

  // While the main page is being built, a switch only notes its language: every binding is
  // evaluated when it is made, and each switch asked for by a completing page (the selector,
  // the pricing page, ...) would evaluate every binding made so far again. The last one noted
  // runs, whole, when finishDeferredSwitches() is called once the page is built; nothing can
  // draw or take input in between.
  void deferSwitches();
  void finishDeferredSwitches();
  // After the window's first frame, Chinese text is laid out once, at the pages' common sizes and
  // nowhere shown: the first switch to Chinese then finds its fallback fonts chosen and loaded
  // instead of loading them in its own layout. On the GUI thread, whose font cache the pages use;
  // it took 11-24 ms, in the splash's wait.
  void prepareChineseAfterFirstFrame(QQuickWindow* window);

 signals:
  void languageChanged();

 private:
  QCoreApplication* app_;
  QQmlEngine* engine_;
  int index_ = 0;
  // The language of the last switch that ran: what the bindings made before it show.
  int shown_ = 0;
  bool deferring_ = false;
  // The language of the last switch asked for while deferring; -1 when none was.
  int deferredIndex_ = -1;
  // Loaded on the first value asked for in Chinese.
  mutable std::unique_ptr<QTranslator> chinese_;
};
