#pragma once
// Puts texts (proxy addresses, API links) on the system clipboard; each copying page makes one.
#include <QObject>

class QClipboard;

class Clipboard : public QObject {
  Q_OBJECT

 public:
  explicit Clipboard(QObject* parent = nullptr);

  Q_INVOKABLE void setText(const QString& text);

 private:
  QClipboard* clipboard;
};
