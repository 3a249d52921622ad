#include "platform/desktop/Boxes.h"

#include "platform/desktop/Forms.h"
#include "platform/desktop/win32/DialogBox.h"
#include "platform/desktop/win32/NativeWindow.h"

int ShowBox(const TBoxSpec& Spec) {
    TDialogBoxSpec Box;
    Box.Caption = Spec.Caption;
    Box.Text = Spec.Text;
    switch (Spec.Icon) {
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
    for (const TBoxButton& Button : Spec.Buttons)
        Box.Buttons.push_back({Button.Caption, Button.Result});
    Box.DefaultButton = Spec.DefaultButton;
    Box.CancelButton = Spec.CancelButton;
    TForm* Owner = Application ? Application->GetBoxOwner() : nullptr;
    HWND OwnerWindow = Owner ? Owner->GetWidget()->Handle : nullptr;
    int Result = ShowDialogBox(OwnerWindow, Box);
    // What the box covered is drawn again before the work that follows holds
    // the message loop up.
    if (Spec.WorkFollows && OwnerWindow)
        UpdateWindow(OwnerWindow);
    return Result;
}
