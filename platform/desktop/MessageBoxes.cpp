#include "MessageBoxes.h"

#include "AnsiText.h"

#include <QApplication>
#include <QScreen>

TScreenCenteredBox::TScreenCenteredBox(Icon BoxIcon, const std::string& Caption,
                                       const std::string& Text)
    : QMessageBox(BoxIcon, ToQString(Caption), ToQString(Text), NoButton,
                  QApplication::activeWindow()) {}

void TScreenCenteredBox::showEvent(QShowEvent* Event) {
    QMessageBox::showEvent(Event);
    CenterOnScreen(this);
}

void CenterOnScreen(QWidget* Widget) {
    QScreen* Screen = Widget->screen() ? Widget->screen() : QGuiApplication::primaryScreen();
    if (!Screen)
        return;
    QRect Frame = Widget->frameGeometry();
    Frame.moveCenter(Screen->geometry().center());
    Widget->move(Frame.topLeft());
}
