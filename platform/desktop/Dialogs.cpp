#include "platform/desktop/Dialogs.h"

#include "platform/desktop/Boxes.h"
#include "platform/desktop/Forms.h"

TBoxSpec MessageBoxSpec(const std::string& Caption, const std::string& Text) {
    TBoxSpec Spec;
    Spec.Caption = Caption;
    Spec.Text = Text;
    Spec.Buttons = {{"OK", mrOk}};
    return Spec;
}

TBoxSpec ErrorBoxSpec(const std::string& Caption, const std::string& Text) {
    TBoxSpec Spec = MessageBoxSpec(Caption, Text);
    Spec.Icon = TBoxIcon::Error;
    return Spec;
}

void ShowMessage(const std::string& Msg) {
    ShowBox(MessageBoxSpec(Application->GetTitle(), Msg));
}

int MessageDlg(const std::string& Msg, TMsgDlgType, std::initializer_list<TMsgDlgBtn> Buttons,
               int) {
    TBoxSpec Spec;
    Spec.Caption = "Confirm";
    Spec.Text = Msg;
    Spec.Icon = TBoxIcon::Question;
    for (TMsgDlgBtn Button : Buttons) {
        if (Button == mbYes) {
            Spec.DefaultButton = Spec.Buttons.size();
            Spec.Buttons.push_back({"&Yes", mrYes});
        } else if (Button == mbNo) {
            Spec.CancelButton = Spec.Buttons.size();
            Spec.Buttons.push_back({"&No", mrNo});
        }
    }
    Spec.WorkFollows = true;
    return ShowBox(Spec);
}
