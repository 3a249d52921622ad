// The one box that every standard box, the application's error box and the
// top-level handler's box are: what it says and which buttons it offers,
// decided once here for every backend, and shown by the backend in use.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

enum class TBoxIcon { None, Question, Error };

struct TBoxButton {
    std::string Caption; // with '&' before the access key
    int Result;          // what ShowBox returns when the button is chosen
};

struct TBoxContent {
    std::string Caption; // in the ANSI code page, as the text is
    std::string Text;
    TBoxIcon Icon = TBoxIcon::None;
    std::vector<TBoxButton> Buttons;
    std::size_t DefaultButton = 0; // Enter
    std::size_t CancelButton = 0;  // Esc, and the frame's close button
    // The answer starts work that keeps the message loop from running: the
    // window beneath is drawn again before ShowBox returns.
    bool WorkFollows = false;
};

// Shows the box modally, centred on the screen, owned by the form that
// Application->GetBoxOwner() gives; returns the Result of the button chosen,
// 0 (mrNone) when it went without one. A backend's own (qt/Boxes.cpp,
// win32/Boxes.cpp). Raises what the backend raises when no box can be made.
int ShowBox(const TBoxContent& Content);

// The boxes' words, the same on every platform.
TBoxContent MessageBoxContent(const std::string& Caption, const std::string& Text);
TBoxContent ErrorBoxContent(const std::string& Caption, const std::string& Text);
