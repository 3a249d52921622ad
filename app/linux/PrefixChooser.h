// The small window that asks which prefix to open when the host is installed
// in several.
#pragma once

#include "platform/launchers/linux/LauncherPrefixes.h"

#include <optional>
#include <string>
#include <vector>

// Lists each prefix (launcher, name, path) with the first selected; OK or
// Enter (or a double click) gives the selected one's path, Cancel, Esc or the
// frame's close button nothing. Needs the application object initialised.
std::optional<std::string> ChoosePrefixInWindow(const std::vector<TLauncherPrefix>& Prefixes);
