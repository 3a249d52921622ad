/*
 * Builds the box content shared by every backend. Each box has a single OK button answering mrOk.
 * The error box adds the error icon.
 */
#include "platform/desktop/Boxes.h"

#include "platform/desktop/Dialogs.h"

TBoxContent MessageBoxContent(const std::string& Caption, const std::string& Text) {
    TBoxContent Content;
    Content.Caption = Caption;
    Content.Text = Text;
    // With one button, index 0 is both DefaultButton and CancelButton, so Enter and Esc both
    // choose OK.
    Content.Buttons = {{"OK", mrOk}};
    return Content;
}

TBoxContent ErrorBoxContent(const std::string& Caption, const std::string& Text) {
    TBoxContent Content = MessageBoxContent(Caption, Text);
    Content.Icon = TBoxIcon::Error;
    return Content;
}
