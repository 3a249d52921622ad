// What each platform's start-up part (linux/StartupSystem.cpp in a Wine
// prefix, win32/StartupSystem.cpp on Windows) gives the shared part
// (Startup.cpp).
#pragma once

#include <string>

// Tells Text (UTF-8), the true reason beside a box: on standard error in a
// Wine prefix; on Windows, where a window program has none, to the debugger
// (OutputDebugStringA), as a debugger or DebugView shows it.
void TellReason(const std::string& Text);

// What comes before the gate: the Wine prefix settled (SettlePrefix); nothing
// on Windows. False, with ExitCode set, when the run ends here.
bool SettlePlatform(int& ExitCode);
