// The standard message boxes. Each is modal, centred on the screen, stays
// above the active window, and returns when it is dismissed.
#pragma once

#include <initializer_list>
#include <string>

enum TMsgDlgType { mtConfirmation };
enum TMsgDlgBtn { mbYes, mbNo };
enum TModalResult { mrNone = 0, mrOk = 1, mrYes = 6, mrNo = 7 };

// The application title as caption, the message, one "OK" button, no icon.
void ShowMessage(const std::string& Msg);

// mtConfirmation: caption "Confirm", a question-mark icon. mbYes and mbNo give
// "&Yes" and "&No"; Yes is the default button (Enter), No the cancel button
// (Esc, and the frame's close button). Returns mrYes only when Yes was chosen,
// once the box is off the screen and the window beneath it drawn again.
int MessageDlg(const std::string& Msg, TMsgDlgType DlgType,
               std::initializer_list<TMsgDlgBtn> Buttons, int HelpCtx);
