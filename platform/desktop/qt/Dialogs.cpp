#include "platform/desktop/Dialogs.h"

#include "platform/desktop/Forms.h"
#include "platform/desktop/qt/MessageBoxes.h"

#include "platform/desktop/qt/X11Window.h"

#include <QApplication>
#include <QPushButton>

namespace {

// Once the box is gone, the window manager takes it off the screen and the
// window beneath is drawn again, before whatever the answer starts: work
// that keeps the message loop from running would otherwise leave a picture
// of the box on the window, its buttons over the window's own.
void SettleAfter(TScreenCenteredBox& Box) {
    WaitOffScreen(Box.HiddenFrom());
    SyncDisplay();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (QWidget* Owner = Box.parentWidget())
        Owner->repaint();
}

} // namespace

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
    SettleAfter(Box);
    if (Box.clickedButton() && Box.clickedButton() == Yes)
        return mrYes;
    if (Box.clickedButton() && Box.clickedButton() == No)
        return mrNo;
    return mrNone;
}
