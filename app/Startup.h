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

// The main program block: initialise, set the title, settle the platform
// (SettlePlatform), StartUtility, run the message loop. Returns the exit code
// of an ordinary end.
int ProgramMain();
