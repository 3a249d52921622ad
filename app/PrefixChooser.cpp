/*
 * A modal dialog lists the given prefixes in three columns and returns the path of the one picked.
 * The constructor builds the prompt, the list with its first row current, and OK and Cancel
 * buttons; activating a row accepts as OK does. ChoosePrefixInWindow runs the dialog, reads the
 * current row's index once it closes and maps that index back into the same vector, so the rows
 * must stay in the vector's order.
 */
#include "app/PrefixChooser.h"

#include "platform/desktop/Forms.h"
#include "platform/desktop/MessageBoxes.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Built for one run; the list's rows are added in the order of Prefixes, which Chosen relies on.
class TPrefixChooser : public QDialog {
public:
    explicit TPrefixChooser(const std::vector<TLauncherPrefix>& Prefixes) {
        setWindowTitle(QString::fromStdString(Application->GetTitle()));
        auto* Layout = new QVBoxLayout(this);
        Layout->addWidget(new QLabel("Halvora is installed in several Wine prefixes. "
                                     "Choose the one to open:"));
        List = new QTreeWidget;
        List->setColumnCount(3);
        List->setHeaderLabels({"Launcher", "Name", "Path"});
        List->setRootIsDecorated(false);
        for (const TLauncherPrefix& Prefix : Prefixes)
            List->addTopLevelItem(new QTreeWidgetItem({QString::fromUtf8(Prefix.Launcher),
                                                       QString::fromUtf8(Prefix.Name),
                                                       QString::fromUtf8(Prefix.Path)}));
        List->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        // With an empty list topLevelItem(0) is null, so no row is current and Chosen gives -1.
        List->setCurrentItem(List->topLevelItem(0));
        List->setMinimumWidth(520);
        Layout->addWidget(List);
        auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        Buttons->button(QDialogButtonBox::Ok)->setDefault(true);
        Layout->addWidget(Buttons);
        connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        // itemActivated fires on a double click or Enter on a row, so either accepts the dialog as
        // OK does.
        connect(List, &QTreeWidget::itemActivated, this, &QDialog::accept);
        List->setFocus();
    }

    int Chosen() const { return List->indexOfTopLevelItem(List->currentItem()); }

protected:
    // Centred after the base class has shown it, so the laid-out size is used.
    void showEvent(QShowEvent* Event) override {
        QDialog::showEvent(Event);
        CenterOnScreen(this);
    }

private:
    QTreeWidget* List;
};

} // namespace

std::optional<std::string> ChoosePrefixInWindow(const std::vector<TLauncherPrefix>& Prefixes) {
    TPrefixChooser Chooser(Prefixes);
    // Cancel, Esc or closing the window give nothing.
    if (Chooser.exec() != QDialog::Accepted)
        return std::nullopt;
    int Index = Chooser.Chosen();
    // -1 when no row was current; any index outside the vector gives nothing.
    if (Index < 0 || Index >= static_cast<int>(Prefixes.size()))
        return std::nullopt;
    return Prefixes[Index].Path;
}
