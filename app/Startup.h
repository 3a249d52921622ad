// Start-up: the gate on the host product, then the window.
#pragma once

// Shows "Halvora not installed" or the version message and returns when the
// host does not pass; otherwise creates the protocol switch window as the
// main form.
void StartUtility();

// The main program block: initialise, set the title, StartUtility, run the
// message loop.
void ProgramMain();
