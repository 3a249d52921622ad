#include "platform/desktop/MessageBoxes.h"

#include "platform/desktop/Forms.h"
#include "platform/desktop/qt/AnsiText.h"
#include "platform/desktop/qt/FrameExtents.h"

#include <QApplication>
#include <QScreen>

namespace {

// A shown form, not the active window: right after another box closes there
// is none, and a box without an owner is made transient for Qt's hidden
// leader window, so the window manager stacks it beneath a stay-on-top form.
QWidget* BoxOwner() {
    TForm* Owner = Application ? Application->GetBoxOwner() : nullptr;
    return Owner ? Owner->GetWidget() : nullptr;
}

} // namespace

TScreenCenteredBox::TScreenCenteredBox(Icon BoxIcon, const std::string& Caption,
                                       const std::string& Text)
    : QMessageBox(BoxIcon, ToQString(Caption), ToQString(Text), NoButton, BoxOwner()) {
    // Above the stay-on-top form it belongs to and, with no form yet, above
    // whatever else is on the screen.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
}

void TScreenCenteredBox::showEvent(QShowEvent* Event) {
    QMessageBox::showEvent(Event);
    // Not yet mapped: the frame the window manager will add is centred.
    QMargins Frame = FrameExtents(this);
    if (Frame.isNull())
        CenterOnScreen(this);
    else
        CenterOnScreen(this, Frame);
}

void CenterOnScreen(QWidget* Widget, const QMargins& Frame) {
    QScreen* Screen = Widget->screen() ? Widget->screen() : QGuiApplication::primaryScreen();
    if (!Screen)
        return;
    QRect Framed = QRect(QPoint(), Widget->size()).marginsAdded(Frame);
    Framed.moveCenter(Screen->geometry().center());
    Widget->setGeometry(
        QRect(Framed.topLeft() + QPoint(Frame.left(), Frame.top()), Widget->size()));
}

void CenterOnScreen(QWidget* Widget) {
    QScreen* Screen = Widget->screen() ? Widget->screen() : QGuiApplication::primaryScreen();
    if (!Screen)
        return;
    QRect Frame = Widget->frameGeometry();
    Frame.moveCenter(Screen->geometry().center());
    Widget->move(Frame.topLeft());
}
