// The run-time's top-level handler around the main program block.
#pragma once

#include <functional>

// Runs Body. An exception that escapes it is shown in a box captioned
// "Application Error" that names the exception's class and gives its message,
// and the result is 1; otherwise 0. The application object is finalized on
// both ways out.
int RunProgram(const std::function<void()>& Body);
