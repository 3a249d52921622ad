// The controls: TWinControl, a control with a window that may hold other
// controls, and on it TButton and TEdit, each over the backend's own window
// (Native.h).
// A control is built on the control that holds it (a form, for one), which
// owns it and destroys it. An exception that escapes a control's event
// handler goes to the hook of the base unit (Classes.h), never into the
// backend's event loop.
#pragma once

#include "platform/desktop/Classes.h"
#include "platform/desktop/Design.h"
#include "platform/desktop/Native.h"

#include <memory>
#include <string>
#include <vector>

class TButton;

// A control with a window of its own, placed in its holder's tab order. The
// controls it holds are its own: their windows are children of its window,
// and it destroys them with itself.
class TWinControl : public TObject {
public:
    TWinControl() = default;
    TWinControl(const TWinControl&) = delete;
    TWinControl& operator=(const TWinControl&) = delete;

    // The control's window, which is never null and which the windows of the
    // controls it holds are children of.
    virtual TNativeWindow* GetControlWidget() const = 0;
    int GetTabOrder() const { return TabOrder; }

    // Takes ownership of Control, a control built on this one.
    void AddControl(TWinControl* Control);
    // The controls held: in the order built, and in tab order once
    // OrderTabs has run.
    const std::vector<std::unique_ptr<TWinControl>>& GetControls() const { return Controls; }

    // The button that Enter presses, wherever the focus is in this control;
    // null when no button is the default.
    TButton* GetDefaultButton() const { return DefaultButton; }
    void SetDefaultButton(TButton* Button) { DefaultButton = Button; }

protected:
    // Sorts the controls held by tab order, keeping the order built among
    // equals, and has Tab move through their windows in that order.
    void OrderTabs();
    // Has Tab move through the held controls' windows in the order held; the
    // backend's own.
    void ChainTabs();
    // Destroys the controls held, before a holder destroys its own window.
    void DestroyControls();

    int TabOrder = 0;

private:
    std::vector<std::unique_ptr<TWinControl>> Controls;
    TButton* DefaultButton = nullptr;
};

class TButton : public TWinControl {
public:
    // The button is added to AOwner, which owns it.
    explicit TButton(TWinControl* AOwner);
    ~TButton() override;
    // Sets the geometry, caption, tab order and font; a default button
    // becomes its owner's default button.
    void ApplyDesign(const TControlDesign& Design);

    std::string GetCaption() const;
    void SetCaption(const std::string& Value);
    bool GetDefault() const;
    void SetOnClick(TNotifyEvent Handler) { OnClick = std::move(Handler); }
    // Presses the button as a click would: OnClick runs through
    // DispatchEvent, so what it raises goes to the exception hook.
    void Click();
    TNativeButton* GetWidget() const { return Widget; }
    TNativeWindow* GetControlWidget() const override;

private:
    TWinControl* Owner;
    TNativeButton* Widget;
    TNotifyEvent OnClick;
};

// A borderless read-only edit shows its text from the start whenever it does
// not have the focus.
class TEdit : public TWinControl {
public:
    // The edit is added to AOwner, which owns it.
    explicit TEdit(TWinControl* AOwner);
    ~TEdit() override;
    void ApplyDesign(const TControlDesign& Design);

    std::string GetText() const;
    void SetText(const std::string& Value);
    // Label, an edit held with this one that serves as this one's label, names
    // this edit for screen readers (its text without a final colon) and is
    // reported as its label.
    void SetLabelledBy(TEdit* Label);
    TNativeEdit* GetWidget() const;
    TNativeWindow* GetControlWidget() const override;

private:
    TNativeEdit* Widget;
};
