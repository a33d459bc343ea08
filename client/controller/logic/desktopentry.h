#pragma once
// Desktop entries (the freedesktop.org ".desktop" files) as the program list reads them: a
// desktop entry added to the list stands for the program it starts, as a shortcut does.
#include <QString>

struct DesktopEntry {
  QString exec;
  QString icon;
};

// The Exec and Icon keys of the file's "Desktop Entry" group; localised variants are skipped.
// Empty values when the file cannot be read.
DesktopEntry readDesktopEntry(const QString& path);

// The program of an Exec line: its first word (quotes and escapes as the desktop entry format
// has them), its field codes dropped.
QString execProgram(const QString& exec);

// The path of an executable regular file: a program given by name is looked up on the search
// path. Empty when there is none.
QString resolveProgram(const QString& program);
