/*
 * Keeps a control's held controls, reorders them by tab order and runs button clicks through
 * DispatchEvent.
 */
#include "platform/desktop/Controls.h"

#include <algorithm>

void TWinControl::AddControl(TWinControl* Control) {
    Controls.emplace_back(Control);
}

void TWinControl::OrderTabs() {
    // A stable sort keeps the order built among equal tab orders. ChainTabs runs afterwards so the
    // Tab chain follows the sorted order.
    std::stable_sort(Controls.begin(), Controls.end(), [](const auto& A, const auto& B) {
        return A->GetTabOrder() < B->GetTabOrder();
    });
    ChainTabs();
}

void TWinControl::DestroyControls() {
    Controls.clear();
}

void TButton::Click() {
    if (OnClick)
        DispatchEvent([this] { OnClick(this); });
}
