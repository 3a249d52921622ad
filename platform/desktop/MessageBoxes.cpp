#include "platform/desktop/MessageBoxes.h"

#include "platform/desktop/Forms.h"
#include "platform/desktop/qt/AnsiText.h"
#include "platform/desktop/qt/X11Window.h"

#include <QApplication>
#include <QGridLayout>
#include <QScreen>
#include <QSpacerItem>
#include <QTimer>

namespace {

// A shown form, not the active window: right after another box closes there
// is none, and a box without an owner is made transient for Qt's hidden
// leader window, so the window manager stacks it beneath a stay-on-top form.
QWidget* BoxOwner() {
    TForm* Owner = Application ? Application->GetBoxOwner() : nullptr;
    return Owner ? Owner->GetWidget() : nullptr;
}

// The width a title bar needs for Caption: the text in a bold face a little
// larger than the box's, with room for the icon and three buttons, each as
// wide as the bar is high, and the margins.
int CaptionWidth(const QWidget* Box, const QString& Caption) {
    QFont Title = Box->font();
    Title.setBold(true);
    Title.setPointSizeF(Title.pointSizeF() * 1.25);
    QFontMetrics Metrics(Title);
    int Bar = Metrics.height() + 12;
    return Metrics.horizontalAdvance(Caption) + 4 * Bar + 2 * Bar;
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
    // The box sizes itself to its text when shown; a row as wide as the
    // caption needs keeps a window manager from cutting the caption short.
    if (auto* Grid = qobject_cast<QGridLayout*>(layout()); Grid && !CaptionRow) {
        CaptionRow = new QSpacerItem(CaptionWidth(this, windowTitle()), 0, QSizePolicy::Minimum,
                                     QSizePolicy::Minimum);
        Grid->addItem(CaptionRow, Grid->rowCount(), 0, 1, Grid->columnCount());
    }
    QMessageBox::showEvent(Event);
    CenterDialog(this);
}

void TScreenCenteredBox::setVisible(bool Visible) {
    // Every answer, by a button, a key or the frame's close button, hides
    // the box through here.
    if (!Visible && isVisible())
        ScreenWindow = ScreenWindowOf(this);
    QMessageBox::setVisible(Visible);
}

void CenterDialog(QWidget* Dialog) {
    // A dialog with no window of the program's beneath it is the program's
    // only entry in the taskbar.
    if (Dialog->parentWidget())
        SkipTaskbar(Dialog);
    // Not yet mapped: the frame the window manager will add is centred.
    QMargins Frame = RequestFrameExtents(Dialog);
    CenterOnScreen(Dialog, Frame);
    if (!Frame.isNull())
        return;
    // Where the window manager does not tell before, it tells once it has
    // taken the window in, which is after the dialog's own loop has started.
    QTimer::singleShot(0, Dialog, [Dialog] {
        QMargins Mapped = MappedFrameExtents(Dialog);
        if (!Mapped.isNull())
            CenterOnScreen(Dialog, Mapped);
    });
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
