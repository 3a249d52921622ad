/*
 * Keeps the parts of the application object that are the same on every backend: the owned forms,
 * which of them is the main form, the run and end flags, and where exceptions from handlers go.
 * CreateForm hands each new form to AdoptForm, which stores it, makes the first one the main form
 * and runs DoCreate. Run then shows the main form and stays in the backend's loop until Terminate
 * quits it.
 */
#include "platform/desktop/Forms.h"

#include "platform/desktop/Boxes.h"

TApplication* Application = nullptr;

namespace {

// A static instance, so Application points at it before main runs.
TApplication TheApplication;

} // namespace

void TForm::DoCreate() {
    // The form's font comes once the controls have their own: a control
    // that lays its text out again whenever its parent's font changes would
    // otherwise load that font's face in a size it never shows.
    ApplyOwnFont();
    OrderTabs();
    if (OnCreate)
        DispatchEvent([this] { OnCreate(this); });
}

TApplication::TApplication() {
    Application = this;
    SetApplicationHandleException([this](const std::exception& E) { HandleException(E); });
}

TApplication::~TApplication() {
    SetApplicationHandleException(nullptr);
}

void TApplication::AdoptForm(std::unique_ptr<TForm> Form) {
    TForm* Created = Form.get();
    Forms.push_back(std::move(Form));
    // Set before DoCreate, so an OnCreate handler already sees this form as the main form.
    if (!MainForm)
        MainForm = Created;
    Created->DoCreate();
}

TForm* TApplication::GetBoxOwner() const {
    // The search runs from the back, so the most recently created visible form is chosen.
    for (auto Form = Forms.rbegin(); Form != Forms.rend(); ++Form)
        if ((*Form)->GetVisible())
            return Form->get();
    return nullptr;
}

void TApplication::Run() {
    if (!MainForm || Terminated)
        return;
    MainForm->Show();
    Running = true;
    RunLoop();
    Running = false;
}

void TApplication::Terminate() {
    // A Terminate called before Run only sets the flag, and Run then returns without showing the
    // main form.
    Terminated = true;
    if (Running)
        QuitLoop();
}

void TApplication::HandleException(const std::exception& E) {
    if (OnException)
        OnException(E);
    else
        ShowException(E);
}

void TApplication::ShowException(const std::exception& E) {
    const auto* Known = dynamic_cast<const Exception*>(&E);
    std::string Message = Known ? Known->GetMessage() : E.what();
    ShowBox(ErrorBoxContent(Title, WithFinalPeriod(Message)));
}

void TApplication::Finalize() {
    // The forms are destroyed while the backend state still exists, since Native is reset only
    // after them.
    Forms.clear();
    MainForm = nullptr;
    Native.reset();
}

void TApplication::ResetForTest() {
    OnException = nullptr;
    Forms.clear();
    MainForm = nullptr;
    Running = false;
    Terminated = false;
}
