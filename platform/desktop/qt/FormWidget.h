// The Qt window behind a TForm.
#pragma once

#include "platform/desktop/Forms.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

// The window behind a TForm: Enter presses the default button, and closing
// the main form ends the application.
class TFormWidget : public QWidget {
public:
    explicit TFormWidget(TForm* AForm) : Form(AForm) {}

protected:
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
};
