// The message box every standard box is built on: modal, centred on the
// screen when it is shown, and kept above other windows. While a form is
// shown the box is owned by it (a transient of its window), so that it stacks
// above a stay-on-top form; with no form shown it has no owner.
#pragma once

#include <QMessageBox>
#include <string>

class TScreenCenteredBox : public QMessageBox {
public:
    TScreenCenteredBox(Icon BoxIcon, const std::string& Caption, const std::string& Text);

protected:
    void showEvent(QShowEvent* Event) override;
};

// Centres a top-level widget on its screen, frame included.
void CenterOnScreen(QWidget* Widget);
// Centres a top-level widget that is not yet shown on its screen, with the
// frame of the given margins that the window manager will put around it.
void CenterOnScreen(QWidget* Widget, const QMargins& Frame);
