// The controls a form holds: TButton over QPushButton and TEdit over
// QLineEdit. A control belongs to its form, which destroys it.
#pragma once

#include "platform/desktop/Design.h"

#include <functional>
#include <string>

class QLineEdit;
class QPushButton;
class TEditWidget;
class QWidget;
class TForm;

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// A control with a window of its own, placed in a form's tab order.
class TWinControl : public TObject {
public:
    virtual QWidget* GetControlWidget() const = 0;
    int GetTabOrder() const { return TabOrder; }

protected:
    int TabOrder = 0;
};

class TButton : public TWinControl {
public:
    // The button is added to AOwner, which owns it.
    explicit TButton(TForm* AOwner);
    void ApplyDesign(const TControlDesign& Design);

    std::string GetCaption() const;
    void SetCaption(const std::string& Value);
    bool GetDefault() const;
    void SetOnClick(TNotifyEvent Handler) { OnClick = std::move(Handler); }
    // Presses the button as a click would: OnClick runs through the
    // application's exception handling.
    void Click();
    QPushButton* GetWidget() const { return Widget; }
    QWidget* GetControlWidget() const override;

private:
    TForm* Owner;
    QPushButton* Widget;
    TNotifyEvent OnClick;
};

// A borderless read-only edit shows its text from the start whenever it does
// not have the focus.
class TEdit : public TWinControl {
public:
    // The edit is added to Owner, which owns it.
    explicit TEdit(TForm* Owner);
    void ApplyDesign(const TControlDesign& Design);

    std::string GetText() const;
    void SetText(const std::string& Value);
    // Label, an edit of the same form that serves as this one's label, names
    // this edit for screen readers (its text without a final colon) and is
    // reported as its label.
    void SetLabelledBy(TEdit* Label);
    QLineEdit* GetWidget() const;
    QWidget* GetControlWidget() const override;

private:
    TEditWidget* Widget;
};

// Applies a design's font. A face missing here is stood in for by an
// installed face of close metrics ("MS Sans Serif" by "Liberation Sans"), and
// failing that by the system's sans face through fontconfig.
void ApplyFont(QWidget* Widget, const TFontDesign& Font);
