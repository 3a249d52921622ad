/*
 * Shows a standard box through the win32 dialog box: the content's caption, text, icon and buttons
 * are copied into its types, the form the application names as the box owner owns it if there is
 * one, and the result of the button chosen is returned.
 */
#include "platform/desktop/Boxes.h"

#include "platform/desktop/Forms.h"
#include "platform/desktop/win32/DialogBox.h"
#include "platform/desktop/win32/NativeWindow.h"

int ShowBox(const TBoxContent& Content) {
    TDialogBoxContent Box;
    Box.Caption = Content.Caption;
    Box.Text = Content.Text;
    switch (Content.Icon) {
    case TBoxIcon::None:
        Box.Icon = TDialogBoxIcon::None;
        break;
    case TBoxIcon::Question:
        Box.Icon = TDialogBoxIcon::Question;
        break;
    case TBoxIcon::Error:
        Box.Icon = TDialogBoxIcon::Error;
        break;
    }
    for (const TBoxButton& Button : Content.Buttons)
        Box.Buttons.push_back({Button.Caption, Button.Result});
    Box.DefaultButton = Content.DefaultButton;
    Box.CancelButton = Content.CancelButton;
    // With no application or no box owner, the box has no owner window and is centred on the
    // primary screen's work area.
    TForm* Owner = Application ? Application->GetBoxOwner() : nullptr;
    HWND OwnerWindow = Owner ? Owner->GetWidget()->Handle : nullptr;
    int Result = ShowDialogBox(OwnerWindow, Box);
    // What the box covered is drawn again before the work that follows holds
    // the message loop up.
    if (Content.WorkFollows && OwnerWindow)
        UpdateWindow(OwnerWindow);
    return Result;
}
