/*
 * Builds the contents of the two standard boxes and hands them to ShowBox, which shows the box and
 * returns the result of the button that was chosen.
 */
#include "platform/desktop/Dialogs.h"

#include "platform/desktop/Boxes.h"
#include "platform/desktop/Forms.h"

void ShowMessage(const std::string& Msg) {
    ShowBox(MessageBoxContent(Application->GetTitle(), Msg));
}

int MessageDlg(const std::string& Msg, TMsgDlgType, std::initializer_list<TMsgDlgBtn> Buttons,
               int) {
    TBoxContent Content;
    Content.Caption = "Confirm";
    Content.Text = Msg;
    Content.Icon = TBoxIcon::Question;
    for (TMsgDlgBtn Button : Buttons) {
        if (Button == mbYes) {
            // Each index is taken before its push_back, so it names the button about to be added:
            // for {mbYes, mbNo}, Yes is index 0 and the default button, and No is index 1 and the
            // cancel button.
            Content.DefaultButton = Content.Buttons.size();
            Content.Buttons.push_back({"&Yes", mrYes});
        } else if (Button == mbNo) {
            Content.CancelButton = Content.Buttons.size();
            Content.Buttons.push_back({"&No", mrNo});
        }
    }
    // This makes ShowBox wait until the box is off the screen and the window beneath it is drawn
    // again before it returns.
    Content.WorkFollows = true;
    return ShowBox(Content);
}
