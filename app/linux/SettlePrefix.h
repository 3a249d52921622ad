// The window's start-up in a Wine prefix, before the gate
// (linux/StartupSystem.cpp).
#pragma once

// In a Wine prefix (linux/StartupSystem.cpp): settles the prefix for the
// window: a refused WINEPREFIX or HOME, and a prefix that belongs to another
// user, are said on standard error and in a plain box (false, exit code 1);
// several prefixes holding the host are offered in a chooser, whose Cancel
// gives false with exit code 0. True when the run goes on. Needs the
// application object initialised and titled.
bool SettlePrefix(int& ExitCode);
