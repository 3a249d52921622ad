#include "platform/desktop/Dialogs.h"

#include "platform/desktop/Forms.h"
#include "platform/desktop/MessageBoxes.h"

#include <QPushButton>

void ShowMessage(const std::string& Msg) {
    TScreenCenteredBox Box(QMessageBox::NoIcon, Application->GetTitle(), Msg);
    Box.addButton("OK", QMessageBox::AcceptRole);
    Box.exec();
}

int MessageDlg(const std::string& Msg, TMsgDlgType, std::initializer_list<TMsgDlgBtn> Buttons,
               int) {
    TScreenCenteredBox Box(QMessageBox::Question, "Confirm", Msg);
    QPushButton* Yes = nullptr;
    QPushButton* No = nullptr;
    for (TMsgDlgBtn Button : Buttons) {
        if (Button == mbYes)
            Yes = Box.addButton("&Yes", QMessageBox::YesRole);
        else if (Button == mbNo)
            No = Box.addButton("&No", QMessageBox::NoRole);
    }
    if (Yes)
        Box.setDefaultButton(Yes);
    if (No)
        Box.setEscapeButton(No);
    Box.exec();
    if (Box.clickedButton() && Box.clickedButton() == Yes)
        return mrYes;
    if (Box.clickedButton() && Box.clickedButton() == No)
        return mrNo;
    return mrNone;
}
