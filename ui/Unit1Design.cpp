/*
 * Holds the switch window's design as one constant built from small helpers: a stay-on-top form
 * with a dialog border, centred on the screen, a default button, and two read-only, borderless
 * edits that act as labels on the top row, all sharing one control font.
 */
#include "ui/Unit1Design.h"

namespace {

const TFontDesign ControlFont{"MS Sans Serif", -13, clWindowText};

// Every label sits at top 8 and is 17 pixels high, so Label(164, 45, ...) spans 164 to 209, inside
// the 246-pixel client width.
TControlDesign Label(int Left, int Width, const char* Text, int TabOrder) {
    TControlDesign Design;
    Design.Left = Left;
    Design.Top = 8;
    Design.Width = Width;
    Design.Height = 17;
    Design.Text = Text;
    Design.TabOrder = TabOrder;
    Design.BorderStyle = bsNone;
    Design.ReadOnly = true;
    Design.ParentFont = false;
    Design.Font = ControlFont;
    return Design;
}

TControlDesign Button(int Left, int Top, int Width, int Height, const char* Caption) {
    TControlDesign Design;
    Design.Left = Left;
    Design.Top = Top;
    Design.Width = Width;
    Design.Height = Height;
    Design.Text = Caption;
    Design.TabOrder = 0;
    Design.Default = true;
    Design.ParentFont = false;
    Design.Font = ControlFont;
    return Design;
}

TFormDesign Form() {
    TFormDesign Design;
    Design.Caption = "Freshlane Protocol";
    Design.BorderStyle = bsDialog;
    Design.FormStyle = fsStayOnTop;
    Design.Position = poScreenCenter;
    // The designed place, kept with the design but not used: the window is
    // centred on the screen, and poScreenCenter ignores Left and Top.
    Design.Left = 363;
    Design.Top = 311;
    Design.ClientWidth = 246;
    Design.ClientHeight = 101;
    Design.Color = clBtnFace;
    Design.Font = {"MS Sans Serif", -11, clWindowText};
    return Design;
}

} // namespace

const TFormChangeProtocolDesign FormChangeProtocolDesign{
    Form(),
    Button(92, 48, 125, 33, "Change to "),
    Label(20, 137, "The current protocol:", 1),
    Label(164, 45, "FTP", 2),
};
