#pragma once
// A long line answer parsed a line at a time on several threads: the service's answers of tens
// of thousands of lines are one object whose lines sit in one array, which one parse on one
// thread takes as long as all the rest of the answer's handling.
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// The answer as QJsonDocument::fromJson(text).object() gives it, when the text is plainly an
// object with one member arrayKey whose value is an array of objects; each of those is parsed
// apart, on several threads for a long array. Nothing for any other text, and for any text that
// does not parse whole: the caller then parses it whole, which also says what is wrong.
std::optional<QJsonObject> parseLinesApart(const QByteArray& text, const QString& arrayKey);
