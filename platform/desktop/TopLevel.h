// The run-time's top-level handler around the main program block.
#pragma once

#include <functional>

// Runs Body. An exception that escapes it is shown in a box captioned
// "Application Error" that names the exception's class (a C++ type by its
// demangled name, "(unknown type)" for what is no std::exception) and gives
// its message, and the result is 1; otherwise 0. ENoDisplay, and any error
// when no display can be reached for the box, is said on standard error
// instead. The application object is finalized on every way out.
int RunProgram(const std::function<void()>& Body);
