#include "platform/desktop/Controls.h"

#include "platform/desktop/qt/AnsiText.h"
#include "platform/desktop/qt/EditWidget.h"
#include "platform/desktop/qt/Faces.h"

#include <QPushButton>
#include <algorithm>

void ApplyFont(QWidget* Widget, const TFontDesign& Font) {
    QFont F;
    F.setFamilies(Families(Font.Name));
    F.setStyleHint(QFont::SansSerif);
    if (Font.Height < 0)
        F.setPixelSize(-Font.Height);
    Widget->setFont(F);
}

namespace {

void ApplyGeometry(QWidget* Widget, const TControlDesign& Design) {
    Widget->setGeometry(Design.Left, Design.Top, Design.Width, Design.Height);
}

} // namespace

void TWinControl::AddControl(TWinControl* Control) {
    Controls.emplace_back(Control);
}

void TWinControl::OrderTabs() {
    std::stable_sort(Controls.begin(), Controls.end(), [](const auto& A, const auto& B) {
        return A->GetTabOrder() < B->GetTabOrder();
    });
    for (size_t I = 1; I < Controls.size(); ++I)
        QWidget::setTabOrder(Controls[I - 1]->GetControlWidget(), Controls[I]->GetControlWidget());
}

void TWinControl::DestroyControls() {
    Controls.clear();
}

TButton::TButton(TWinControl* AOwner)
    : Owner(AOwner), Widget(new QPushButton(AOwner->GetControlWidget())) {
    QObject::connect(Widget, &QPushButton::clicked, [this] { Click(); });
    Owner->AddControl(this);
}

void TButton::ApplyDesign(const TControlDesign& Design) {
    ApplyGeometry(Widget, Design);
    SetCaption(Design.Text);
    TabOrder = Design.TabOrder;
    Widget->setDefault(Design.Default);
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

void TButton::Click() {
    if (OnClick)
        DispatchEvent([this] { OnClick(this); });
}

TEdit::TEdit(TWinControl* AOwner) : Widget(new TEditWidget(AOwner->GetControlWidget())) {
    AOwner->AddControl(this);
}

void TEdit::ApplyDesign(const TControlDesign& Design) {
    ApplyGeometry(Widget, Design);
    Widget->setFrame(Design.BorderStyle != bsNone);
    Widget->setReadOnly(Design.ReadOnly);
    TabOrder = Design.TabOrder;
    if (!Design.ParentFont)
        ApplyFont(Widget, Design.Font);
    SetText(Design.Text);
}

QLineEdit* TEdit::GetWidget() const {
    return Widget;
}

QWidget* TEdit::GetControlWidget() const {
    return Widget;
}

void TEdit::SetLabelledBy(TEdit* Label) {
    Widget->SetLabel(Label->Widget);
}

std::string TEdit::GetText() const {
    return FromQString(Widget->text());
}

void TEdit::SetText(const std::string& Value) {
    Widget->setText(ToQString(Value));
    // Show the text from its start, as a label would.
    Widget->setCursorPosition(0);
}
