// The Qt window behind a TForm.
#pragma once

#include "Forms.h"
#include "MessageBoxes.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

// The window behind a TForm: Enter presses the default button, and closing
// the main form ends the application.
class TFormWidget : public QWidget {
public:
    explicit TFormWidget(TForm* Form) : Form(Form) {}

    // Centres the window on its screen now and once more when it is first
    // drawn: a window manager adds its frame only after the window is mapped,
    // and the frame, not the window inside it, is what is centred.
    void CenterWithFrame() {
        CenterOnScreen(this);
        CenterPending = true;
    }

protected:
    void paintEvent(QPaintEvent* Event) override {
        QWidget::paintEvent(Event);
        if (CenterPending) {
            CenterPending = false;
            CenterOnScreen(this);
        }
    }

    void keyPressEvent(QKeyEvent* Event) override {
        bool Enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
        TButton* Default = Form->GetDefaultButton();
        if (Enter && Default && Default->GetWidget()->isEnabled()) {
            Default->Click();
            return;
        }
        QWidget::keyPressEvent(Event);
    }

    void closeEvent(QCloseEvent* Event) override {
        QWidget::closeEvent(Event);
        if (Application->GetMainForm() == Form)
            Application->Terminate();
    }

private:
    TForm* Form;
    bool CenterPending = false;
};
