/*
 * Hands texts to the application's clipboard, which requires a QGuiApplication to exist first.
 */
#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

Clipboard::Clipboard(QObject* parent) : QObject(parent), clipboard(QGuiApplication::clipboard()) {}

void Clipboard::setText(const QString& text) { clipboard->setText(text, QClipboard::Clipboard); }
