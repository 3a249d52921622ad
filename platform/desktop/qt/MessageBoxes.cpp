#include "platform/desktop/qt/MessageBoxes.h"

#include "platform/desktop/Forms.h"
#include "platform/desktop/qt/AnsiText.h"
#include "platform/desktop/qt/X11Window.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QSpacerItem>
#include <QTimer>
#include <algorithm>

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
    auto* Grid = qobject_cast<QGridLayout*>(layout());
    auto* Label = findChild<QLabel*>("qt_msgbox_label");
    if (Grid && Label && !CaptionRow) {
        // Qt sets the text off by a fixed indent where the icon would be; a
        // box without one has its text span the columns from the margin, as
        // the buttons end at the other.
        if (icon() == NoIcon) {
            for (int Index = 0; Index < Grid->count(); ++Index)
                if (Grid->itemAt(Index)->spacerItem()) {
                    delete Grid->takeAt(Index);
                    break;
                }
            Grid->removeWidget(Label);
            Grid->addWidget(Label, 0, 0, 1, Grid->columnCount());
        }
        // A row as wide as the caption needs keeps a window manager from
        // cutting the caption short; one under the text holds the width
        // FitText gives the text, and room beyond that goes to the text's
        // last column, so that the text stays where it starts.
        CaptionRow = new QSpacerItem(CaptionWidth(this, windowTitle()), 0, QSizePolicy::Minimum,
                                     QSizePolicy::Minimum);
        int Row = Grid->rowCount();
        Grid->addItem(CaptionRow, Row, 0, 1, Grid->columnCount());
        int TextRowAt = 0, TextColumn = 0, TextRows = 0, TextColumns = 0;
        Grid->getItemPosition(Grid->indexOf(Label), &TextRowAt, &TextColumn, &TextRows,
                              &TextColumns);
        TextRow = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
        Grid->addItem(TextRow, Row + 1, TextColumn, 1, TextColumns);
        Grid->setColumnStretch(TextColumn + TextColumns - 1, 1);
    }
    QMessageBox::showEvent(Event);
    FitText();
    CenterDialog(this);
}

void TScreenCenteredBox::setVisible(bool Visible) {
    // Every answer, by a button, a key or the frame's close button, hides
    // the box through here.
    if (!Visible && isVisible())
        ScreenWindow = ScreenWindowOf(this);
    QMessageBox::setVisible(Visible);
}

bool TScreenCenteredBox::event(QEvent* Event) {
    // Qt's message box would size itself again by its own limits, which cap
    // the whole box, not its text.
    if (Event->type() == QEvent::LayoutRequest && TextRow) {
        bool Handled = QDialog::event(Event);
        FitText();
        return Handled;
    }
    return QMessageBox::event(Event);
}

void TScreenCenteredBox::FitText() {
    auto* Grid = qobject_cast<QGridLayout*>(layout());
    auto* Label = findChild<QLabel*>("qt_msgbox_label");
    QScreen* Screen = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!Grid || !Label || !TextRow || !Screen)
        return;
    int Limit = Screen->availableGeometry().width() / 2;
    int Natural = Label->fontMetrics()
                      .boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX),
                                    Qt::AlignLeft | Qt::TextExpandTabs, Label->text())
                      .width();
    bool Wrap = Natural > Limit;
    if (Label->wordWrap() != Wrap)
        Label->setWordWrap(Wrap);
    TextRow->changeSize(std::min(Natural, Limit), 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    Grid->invalidate();
    Grid->activate();
    int Width = Grid->totalMinimumSize().width();
    int Height = Grid->hasHeightForWidth() ? Grid->totalHeightForWidth(Width)
                                           : Grid->totalMinimumSize().height();
    setFixedSize(Width, Height);
    // What was changed here asks for a layout again, which would come back here.
    QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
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
