/*
 * Leads from a desktop entry file to a program path in three steps: readDesktopEntry takes the raw
 * Exec text, execProgram cuts the program out of it, and resolveProgram checks that against the
 * file system. The steps do not call each other; the caller chains them. Failure is told by empty
 * text, which the later steps pass on as empty.
 */
#include "controller/logic/desktopentry.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

DesktopEntry readDesktopEntry(const QString& path) {
  DesktopEntry entry;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return entry;
  QTextStream in(&file);
  in.setCodec("UTF-8");
  bool inMainGroup = false;
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (line.startsWith(QLatin1Char('['))) {
      // Each group header sets the flag anew, so an Exec key in a later group such as "[Desktop
      // Action new]" cannot overwrite the main one.
      inMainGroup = line == QLatin1String("[Desktop Entry]");
      continue;
    }
    if (!inMainGroup || line.startsWith(QLatin1Char('#'))) continue;
    // Only the first "=" divides the line: "Exec=env A=1 app" keeps "env A=1 app" as its value.
    const int equals = line.indexOf(QLatin1Char('='));
    if (equals < 0) continue;
    const QString key = line.left(equals).trimmed();
    const QString value = line.mid(equals + 1).trimmed();
    if (key == QLatin1String("Exec")) entry.exec = value;
    else if (key == QLatin1String("Icon")) entry.icon = value;
  }
  return entry;
}

QString execProgram(const QString& exec) {
  QString word;
  int i = 0;
  if (exec.startsWith(QLatin1Char('"'))) {
    for (i = 1; i < exec.size() && exec.at(i) != QLatin1Char('"'); ++i) {
      // The backslash is dropped and the next character taken as it is, so an escaped quote does
      // not end the word.
      if (exec.at(i) == QLatin1Char('\\') && i + 1 < exec.size()) ++i;
      word += exec.at(i);
    }
  } else {
    word = exec.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
  }
  QString program;
  for (i = 0; i < word.size(); ++i) {
    if (word.at(i) != QLatin1Char('%')) {
      program += word.at(i);
    } else if (i + 1 < word.size()) {
      // The step forward also skips the code's letter: "app%u" gives "app" and "a%%b" gives "a%b".
      // A lone "%" at the end is dropped.
      if (word.at(++i) == QLatin1Char('%')) program += QLatin1Char('%');
    }
  }
  return program;
}

QString resolveProgram(const QString& program) {
  // A program with a slash is not looked up, so a relative "bin/app" fails the absolute test below
  // and gives empty text.
  const QString path = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
  const QFileInfo info(path);
  return !path.isEmpty() && info.isAbsolute() && info.isFile() && info.isExecutable() ? path : QString();
}
