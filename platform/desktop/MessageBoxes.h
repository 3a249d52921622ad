// The message box every standard box is built on: modal, centred on the
// screen when it is shown, and owned by the active window so that it stays
// above a stay-on-top form.
#pragma once

#include <QMessageBox>
#include <string>

class TScreenCenteredBox : public QMessageBox {
public:
    TScreenCenteredBox(Icon BoxIcon, const std::string& Caption, const std::string& Text);

protected:
    void showEvent(QShowEvent* Event) override;
};

// Centres a top-level widget on its screen.
void CenterOnScreen(QWidget* Widget);
