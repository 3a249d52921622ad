// The desktop layer's message box on Windows: a modal dialog of its own,
// made from a dialog template in memory, so that its buttons say what the
// caller gives (not the system's language) and Esc and the Close box answer
// with the cancel button on every Windows (a Yes/No MessageBoxA ignores Esc).
//
// The box has a caption, a system menu with Close and a dialog frame; an
// optional system icon (IDI_QUESTION, IDI_ERROR) left of the text; the text
// on one line while it fits half the work area's width, wrapped at that
// width otherwise; the buttons in a row under it, in the order given. It is
// sized to its text in the dialog font ("MS Shell Dlg", 8 points) at the
// screen's dots per inch, centred on the work area of the screen, and
// topmost when its owner is, so that it stays above a stay-on-top form.
#pragma once

#include "platform/system/win32/Windows.h"

#include <cstddef>
#include <string>
#include <vector>

enum class TDialogBoxIcon { None, Question, Error };

// A button: its caption (an '&' marks the accelerator, as in "&Yes") and the
// result that pressing it gives.
struct TDialogBoxButton {
    std::string Caption;
    int Result;
};

// The texts are 8-bit ANSI.
struct TDialogBoxContent {
    std::string Caption, Text;
    TDialogBoxIcon Icon = TDialogBoxIcon::None;
    std::vector<TDialogBoxButton> Buttons;
    std::size_t DefaultButton = 0; // Enter
    std::size_t CancelButton = 0;  // Esc and the Close box
};

// Shows the box modally, owned by Owner (may be null), centred on the screen's work area;
// returns the Result of the button pressed. Raises EOSError when the box cannot be made
// (the system refuses it, or Content has no buttons or names a button it does not have).
// An exception raised inside the box's procedure is caught there and raised again here,
// once the box is gone.
int ShowDialogBox(HWND Owner, const TDialogBoxContent& Content);

// The control identifiers of the box, for those that read it: the text, the
// icon, and the buttons from DialogBoxFirstButton on, in the order given.
constexpr int DialogBoxTextId = 100;
constexpr int DialogBoxIconId = 101;
constexpr int DialogBoxFirstButton = 1000;
