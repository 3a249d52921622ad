#include "platform/desktop/Boxes.h"

#include "platform/desktop/Dialogs.h"
#include "platform/desktop/qt/AnsiText.h"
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

QMessageBox::Icon IconOf(TBoxIcon Icon) {
    switch (Icon) {
    case TBoxIcon::Question:
        return QMessageBox::Question;
    case TBoxIcon::Error:
        return QMessageBox::Critical;
    case TBoxIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The role places the button where the platform's style puts Yes, No or OK.
QMessageBox::ButtonRole RoleOf(int Result) {
    switch (Result) {
    case mrYes:
        return QMessageBox::YesRole;
    case mrNo:
        return QMessageBox::NoRole;
    default:
        return QMessageBox::AcceptRole;
    }
}

} // namespace

int ShowBox(const TBoxContent& Content) {
    TScreenCenteredBox Box(IconOf(Content.Icon), Content.Caption, Content.Text);
    std::vector<QPushButton*> Buttons;
    for (const TBoxButton& Button : Content.Buttons)
        Buttons.push_back(Box.addButton(ToQString(Button.Caption), RoleOf(Button.Result)));
    if (Content.DefaultButton < Buttons.size())
        Box.setDefaultButton(Buttons[Content.DefaultButton]);
    if (Content.CancelButton < Buttons.size())
        Box.setEscapeButton(Buttons[Content.CancelButton]);
    Box.exec();
    if (Content.WorkFollows)
        SettleAfter(Box);
    for (std::size_t I = 0; I < Buttons.size(); ++I)
        if (Box.clickedButton() && Box.clickedButton() == Buttons[I])
            return Content.Buttons[I].Result;
    return mrNone;
}
