// Start-up: the gate on the host product, then the window. The rules are the
// same on every platform (Startup.cpp); what a platform adds is its own
// (StartupSystem.h).
#pragma once

// Shows "Halvora not installed" or the version message and returns when the
// host does not pass; otherwise creates the protocol switch window as the
// main form, and has the message loop's error box told (TellReason) as
// well. Raises EInOutError when the host's file is there but cannot be read,
// and what PassHostGate raises.
void StartUtility();

// In a Wine prefix (linux/StartupSystem.cpp): settles the prefix for the
// window: a refused WINEPREFIX or HOME, and a prefix that belongs to another
// user, are said on standard error and in a plain box (false, exit code 1);
// several prefixes holding the host are offered in a chooser, whose Cancel
// gives false with exit code 0. True when the run goes on. Needs the
// application object initialised and titled.
bool SettlePrefix(int& ExitCode);

// The main program block: initialise, set the title, settle the platform
// (SettlePlatform), StartUtility, run the message loop. Returns the exit code
// of an ordinary end.
int ProgramMain();
