// The Qt widget behind a TEdit.
#pragma once

#include <QFocusEvent>
#include <QLineEdit>

// A borderless read-only edit serves as a label: once the focus leaves it, it
// shows its text from the start again, however far Tab's select-all scrolled
// it. An edit may be labelled by another; screen readers are told so.
class TEditWidget : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

    TEditWidget* GetLabel() const { return Label; }
    TEditWidget* GetLabelled() const { return Labelled; }
    void SetLabel(TEditWidget* Value) {
        Label = Value;
        Value->Labelled = this;
    }

protected:
    void focusOutEvent(QFocusEvent* Event) override {
        QLineEdit::focusOutEvent(Event);
        if (isReadOnly() && !hasFrame())
            setCursorPosition(0);
    }

private:
    TEditWidget* Label = nullptr;    // the edit that labels this one
    TEditWidget* Labelled = nullptr; // the edit this one labels
};
