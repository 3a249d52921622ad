/*
 * Shows a modal list of rows under column headings and returns the index of the row the user
 * accepts. TChoiceDialog builds the prompt label, the list and the OK and Cancel buttons, makes
 * the first row current and sizes the columns before it is shown. ChooseFromList runs the dialog
 * and maps its current item back to a row index, or to no value when nothing was chosen.
 */
#include "platform/desktop/qt/ChoiceList.h"

#include "platform/desktop/qt/AnsiText.h"
#include "platform/desktop/qt/MessageBoxes.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

class TChoiceDialog : public QDialog {
public:
    explicit TChoiceDialog(const TChoiceList& Choices) {
        setWindowTitle(ToQString(Choices.Caption));
        auto* Layout = new QVBoxLayout(this);
        Layout->addWidget(new QLabel(ToQString(Choices.Prompt)));
        List = new QTreeWidget;
        QStringList Headings;
        for (const std::string& Heading : Choices.Columns)
            Headings << ToQString(Heading);
        List->setColumnCount(static_cast<int>(Headings.size()));
        List->setHeaderLabels(Headings);
        List->setRootIsDecorated(false);
        List->setTextElideMode(Qt::ElideMiddle);
        for (const auto& Row : Choices.Rows) {
            auto* Item = new QTreeWidgetItem;
            for (size_t Column = 0; Column < Row.size(); ++Column) {
                // Cells are read as UTF-8, and each cell is also its own tooltip, so a cell cut in
                // the middle can still be read whole.
                QString Text = QString::fromUtf8(Row[Column]);
                Item->setText(static_cast<int>(Column), Text);
                Item->setToolTip(static_cast<int>(Column), Text);
            }
            List->addTopLevelItem(Item);
        }
        // With no rows, topLevelItem(0) is null and no row is current, so Chosen gives -1.
        List->setCurrentItem(List->topLevelItem(0));
        Layout->addWidget(List);
        auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        Buttons->button(QDialogButtonBox::Ok)->setDefault(true);
        Layout->addWidget(Buttons);
        connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        // Activating a row accepts the dialog just as OK does.
        connect(List, &QTreeWidget::itemActivated, this, &QDialog::accept);
        FitColumns();
        List->setFocus();
    }

    // The index of the current row, or -1 when no row is current.
    int Chosen() const { return List->indexOfTopLevelItem(List->currentItem()); }

protected:
    void showEvent(QShowEvent* Event) override {
        QDialog::showEvent(Event);
        // Centring comes after Qt's own show handling, once the dialog has its size.
        CenterDialog(this);
    }

private:
    // Each column as wide as its widest cell, and the list as wide as its
    // columns, within the screen; the last column takes what is left and
    // cuts its cells in the middle.
    void FitColumns() {
        int Width = 0;
        for (int Column = 0; Column < List->columnCount(); ++Column) {
            List->resizeColumnToContents(Column);
            Width += List->columnWidth(Column);
        }
        List->header()->setStretchLastSection(true);
        QScreen* Screen = screen() ? screen() : QGuiApplication::primaryScreen();
        // The limit is nine tenths of the screen's available width, so 1920 gives 1728; with no
        // screen, the columns' own width is the limit.
        int Limit = Screen ? Screen->availableGeometry().width() * 9 / 10 : Width;
        int Frame = 2 * List->frameWidth() + List->verticalScrollBar()->sizeHint().width();
        // The minimum is the columns' width plus the frame and scroll bar, capped at the limit
        // less two margins taken from the left one.
        List->setMinimumWidth(
            std::min(Width + Frame, Limit - 2 * layout()->contentsMargins().left()));
    }

    QTreeWidget* List;
};

} // namespace

std::optional<size_t> ChooseFromList(const TChoiceList& Choices) {
    TChoiceDialog Dialog(Choices);
    // Cancel, Esc or the frame's close button give no choice.
    if (Dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    int Index = Dialog.Chosen();
    // An index of -1 from an empty list, or an index beyond the rows, also gives no choice.
    if (Index < 0 || static_cast<size_t>(Index) >= Choices.Rows.size())
        return std::nullopt;
    return static_cast<size_t>(Index);
}
