// Text crossing into and out of Qt: the program's ANSI strings on one side,
// QString on the other.
#pragma once

#include <QString>
#include <string>
#include <string_view>

QString ToQString(std::string_view Ansi);
std::string FromQString(const QString& Text);
