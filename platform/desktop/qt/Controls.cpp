/*
 * Builds the Qt widgets behind buttons and edits and applies a control's design to them: geometry,
 * caption or text, tab order, default state and, unless the parent's font is taken, its own font.
 * Each control registers with its owner when built, so ChainTabs can link the widgets in that
 * order.
 */
#include "platform/desktop/Controls.h"

#include "platform/desktop/qt/AnsiText.h"
#include "platform/desktop/qt/EditWidget.h"
#include "platform/desktop/qt/Faces.h"

#include <QPushButton>

void ApplyFont(QWidget* Widget, const TFontDesign& Font) {
    QFont F;
    F.setFamilies(Families(Font.Name));
    F.setStyleHint(QFont::SansSerif);
    // A negative height is a pixel size (Height -11 gives 11 pixels); any other height leaves Qt's
    // default size untouched.
    if (Font.Height < 0)
        F.setPixelSize(-Font.Height);
    Widget->setFont(F);
}

namespace {

void ApplyGeometry(QWidget* Widget, const TControlDesign& Design) {
    Widget->setGeometry(Design.Left, Design.Top, Design.Width, Design.Height);
}

} // namespace

void TWinControl::ChainTabs() {
    // Links each widget to the next in registration order: controls A, B, C give A then B, and B
    // then C.
    for (size_t I = 1; I < Controls.size(); ++I)
        QWidget::setTabOrder(Controls[I - 1]->GetControlWidget(), Controls[I]->GetControlWidget());
}

TButton::TButton(TWinControl* AOwner)
    : Owner(AOwner), Widget(new QPushButton(AOwner->GetControlWidget())) {
    // The lambda captures this, so a click on the widget reaches this TButton's own Click.
    QObject::connect(Widget, &QPushButton::clicked, [this] { Click(); });
    Owner->AddControl(this);
}

// The widgets belong to the window they were built on, which destroys them.
TButton::~TButton() = default;

void TButton::ApplyDesign(const TControlDesign& Design) {
    ApplyGeometry(Widget, Design);
    SetCaption(Design.Text);
    TabOrder = Design.TabOrder;
    Widget->setDefault(Design.Default);
    // Only a default design registers the button with the owner; a non-default one leaves an
    // earlier default in place.
    if (Design.Default)
        Owner->SetDefaultButton(this);
    if (!Design.ParentFont)
        ApplyFont(Widget, Design.Font);
}

std::string TButton::GetCaption() const {
    return FromQString(Widget->text());
}

void TButton::SetCaption(const std::string& Value) {
    Widget->setText(ToQString(Value));
}

bool TButton::GetDefault() const {
    return Widget->isDefault();
}

QWidget* TButton::GetControlWidget() const {
    return Widget;
}

TEdit::TEdit(TWinControl* AOwner) : Widget(new TEditWidget(AOwner->GetControlWidget())) {
    AOwner->AddControl(this);
}

TEdit::~TEdit() = default;

void TEdit::ApplyDesign(const TControlDesign& Design) {
    ApplyGeometry(Widget, Design);
    // Only bsNone drops the frame; any other border style keeps it.
    Widget->setFrame(Design.BorderStyle != bsNone);
    Widget->setReadOnly(Design.ReadOnly);
    TabOrder = Design.TabOrder;
    if (!Design.ParentFont)
        ApplyFont(Widget, Design.Font);
    SetText(Design.Text);
}

TNativeEdit* TEdit::GetWidget() const {
    return Widget;
}

QWidget* TEdit::GetControlWidget() const {
    return Widget;
}

void TEdit::SetLabelledBy(TEdit* Label) {
    static_cast<TEditWidget*>(Widget)->SetLabel(static_cast<TEditWidget*>(Label->Widget));
}

std::string TEdit::GetText() const {
    return FromQString(Widget->text());
}

void TEdit::SetText(const std::string& Value) {
    Widget->setText(ToQString(Value));
    // Show the text from its start, as a label would.
    Widget->setCursorPosition(0);
}
