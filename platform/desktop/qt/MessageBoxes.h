// The message box every standard box is built on: modal, centred on the
// screen when it is shown, kept above other windows, and at least as wide as
// its caption needs. Its text is laid out on one line as long as it is no
// wider than half the screen, and wrapped at that width otherwise;
// a box without an icon keeps no room for one. While a form is shown the box
// is owned by it (a transient of its window, with no taskbar entry of its
// own), so that it stacks above a stay-on-top form; with no form shown it
// has no owner.
#pragma once

#include <QMessageBox>
#include <string>

class QSpacerItem;

class TScreenCenteredBox : public QMessageBox {
public:
    TScreenCenteredBox(Icon BoxIcon, const std::string& Caption, const std::string& Text);

    void setVisible(bool Visible) override;
    // The window that held the box on the screen when it was last hidden
    // (see ScreenWindowOf); 0 before.
    unsigned HiddenFrom() const { return ScreenWindow; }

protected:
    bool event(QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    // Sizes the box to its text by the rule above.
    void FitText();

    QSpacerItem* CaptionRow = nullptr; // owned by the layout
    unsigned ScreenWindow = 0;
    QSpacerItem* TextRow = nullptr; // owned by the layout
};

// For a dialog's showEvent: asks that a dialog with an owner get no taskbar
// entry, and centres it on the screen, frame included, either now or, where the window
// manager tells the frame only once the dialog is mapped, then.
void CenterDialog(QWidget* Dialog);

// Centres a top-level widget on its screen, with the frame of the given
// margins that the window manager puts around it.
void CenterOnScreen(QWidget* Widget, const QMargins& Frame);
