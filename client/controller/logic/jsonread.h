#pragma once
// The one way the client reads JSON text: QJsonDocument::fromJson, without the leak of Qt 5.15's
// reader, which never frees an object or array that a later member of the same name replaces
// (a few bytes lost for each such member of every answer or file read).
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>

// What QJsonDocument::fromJson(text, error) gives. An object or array that a later member of the
// same name replaces is read as 0 in its place: the document is the same, as the last member of a
// name is the one kept, and so is an error and its offset.
QJsonDocument readJson(const QByteArray& text, QJsonParseError* error = nullptr);
