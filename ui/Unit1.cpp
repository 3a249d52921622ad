/*
 * Builds the protocol switch window from its design data and wires its handlers. On creation it
 * shows the stored protocol in Edit2 and in the button's caption. A click asks to switch to the
 * other protocol, and after a Yes writes the change under a busy cursor, reports it and closes the
 * window.
 */
#include "ui/Unit1.h"

#include "host/HostProduct.h"
#include "host/HostSwitch.h"
#include "platform/desktop/Busy.h"
#include "platform/desktop/Dialogs.h"
#include "ui/Unit1Design.h"

TFormChangeProtocol* FormChangeProtocol = nullptr;

TFormChangeProtocol::TFormChangeProtocol()
    : Button1(new TButton(this)), Edit1(new TEdit(this)), Edit2(new TEdit(this)) {
    const TFormChangeProtocolDesign& Design = FormChangeProtocolDesign;
    ApplyDesign(Design.Form);
    Button1->ApplyDesign(Design.Button1);
    Edit1->ApplyDesign(Design.Edit1);
    Edit2->ApplyDesign(Design.Edit2);
    Edit2->SetLabelledBy(Edit1); // for screen readers: "ftp" is the current protocol
    SetOnCreate([this](TObject* Sender) { FormCreate(Sender); });
    Button1->SetOnClick([this](TObject* Sender) { Button1Click(Sender); });
}

// The value read here is not kept: the form's only state is what ShowProtocol puts in Edit2 and
// the button.
void TFormChangeProtocol::FormCreate(TObject*) {
    std::string Protocol;
    ReadProtocol(Protocol);
}

void TFormChangeProtocol::ReadProtocol(std::string& Value) {
    Value = ReadStoredProtocol();
    ShowProtocol(Value);
}

void TFormChangeProtocol::ShowProtocol(const std::string& Value) {
    const std::string Shown = ProtocolShown(Value);
    Edit2->SetText(Shown);
    Button1->SetCaption("Change to use " + OtherProtocol(Shown));
}

void TFormChangeProtocol::Button1Click(TObject*) {
    // The target comes from the shown text, so it depends on ShowProtocol having run first; any
    // answer but Yes leaves the file untouched.
    std::string Target = OtherProtocol(Edit2->GetText());
    if (MessageDlg("Are you sure to change to use " + Target + "?", mtConfirmation, {mbYes, mbNo},
                   0) != mrYes)
        return;
    {
        TBusyCursor Busy; // the write may take a while on a slow disk
        ChangeProtocol(Target);
    }
    ShowMessage("The protocol is sucessfully changed");
    Close();
}

void TFormChangeProtocol::ChangeProtocol(const std::string& Target) {
    // The fresh read sets the display again, as ReadProtocol does.
    const std::string File = HostConfigFileName();
    const std::string Stored = ReadStoredProtocol(File);
    ShowProtocol(Stored);
    ChangeStoredProtocol(File, Stored, Target);
}
