// What screen readers are told, through Qt's accessibility interfaces: the
// application goes by its title, a form by its caption in the role of a
// dialog (bsDialog) or a window, and an edit labelled by another edit by
// that edit's text, with the two related as label and labelled; the edit
// that labels is named by its own text.
#pragma once

// Installs the interfaces; called once Qt's application object exists.
void InstallAccessibility();
