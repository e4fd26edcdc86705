#pragma once

#include "Utf8.h"

#include <QString>

#include <string>
#include <string_view>

// Names are kept as the file's bytes. New names are written as UTF-8; a name
// line that is not UTF-8 was written by the Windows game and is Windows-1251.
QString NameForDisplay(std::string_view Bytes);

// A typed or pasted name as the file stores it: without control characters,
// since a line break would split the file's lines and lose the entries below.
std::string NameForFile(const QString& Typed);

// Characters no name keeps: control characters and line breaks, which would
// split the file's lines, and the object replacement character, which an
// edit box shows as a space.
bool IsLeftOutOfNames(QChar Character);

QString FromWindows1251(std::string_view Bytes);
QString WithoutControlCharacters(const QString& Text);
