// TForm, a top-level window that holds controls, and TApplication, the
// application object that owns the forms and runs the message loop.
//
// Event handlers never let an exception into the backend's event loop: each runs
// through DispatchEvent (Classes.h), whose exception hook the application
// object points at Application->HandleException, which shows the error box
// and lets the loop go on.
//
// What the application object keeps (its forms, the main form, the title, the
// exception's way, the end of the run) is the same on every platform
// (Forms.cpp); the windows and the loop are the backend's (qt/, win32/).
#pragma once

#include "platform/desktop/Controls.h"
#include "platform/desktop/Design.h"
#include "platform/desktop/Native.h"
#include "platform/system/SysUtils.h"

#include <memory>
#include <string>
#include <vector>

class TForm : public TWinControl {
public:
    TForm();
    ~TForm() override;
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    void ApplyDesign(const TFormDesign& Design);
    std::string GetCaption() const;
    void SetOnCreate(TNotifyEvent Handler) { OnCreate = std::move(Handler); }
    // Gives the form its design's font, puts the controls in tab order and
    // runs OnCreate through DispatchEvent; the application object calls it
    // once the form is built.
    void DoCreate();

    // Shows the window (centred on the screen for poScreenCenter) with the
    // first control in tab order focused.
    void Show();
    // Closes the window; closing the main form ends the application.
    void Close();
    bool GetVisible() const;

    // The form's window, which the form owns and which is never null.
    TNativeWindow* GetWidget() const;
    TNativeWindow* GetControlWidget() const override;

private:
    // Gives the form's window the design's font; the backend's own.
    void ApplyOwnFont();

    TNativeWindow* Widget;
    TPosition Position = poDesigned;
    TFontDesign Font;
    TNotifyEvent OnCreate;
};

// Raised by TApplication::Initialize when no display can be reached; the
// message is the sentence for standard error, without its line break.
class ENoDisplay : public Exception {
public:
    using Exception::Exception;
    std::string GetClassName() const override { return "ENoDisplay"; }
};

class TApplication {
public:
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Makes the application object ready; the backend's own. Raises
    // ENoDisplay when no display can be reached (Linux). When Qt cannot open
    // the display it is given (a forced platform, a remote host, a screen the
    // server lacks) it says the same sentence on standard error and ends the
    // process with exit code 1 at once, since Qt is half built and would
    // abort next.
    void Initialize();
    const std::string& GetTitle() const { return Title; }
    void SetTitle(const std::string& Value) { Title = Value; }

    // Builds a form of class T, which the application object owns, runs its
    // OnCreate, and stores it in Reference. The first form created is the main form.
    template <typename T> void CreateForm(T*& Reference) {
        auto Form = std::make_unique<T>();
        Reference = Form.get();
        AdoptForm(std::move(Form));
    }
    TForm* GetMainForm() const { return MainForm; }
    // The form a message box belongs to: the last created of the forms that
    // are shown, or null when none is.
    TForm* GetBoxOwner() const;

    // With no main form returns at once; otherwise shows it and dispatches
    // events until the application is told to end.
    void Run();
    void Terminate();
    bool GetTerminated() const { return Terminated; }

    // The exception hook's handling, set when the application object is
    // built: hands E to OnException when one is set, otherwise ShowException.
    void HandleException(const std::exception& E);
    // The error box: caption the title, the message with a final period added
    // when its last character sorts after '.', an error icon.
    void ShowException(const std::exception& E);
    // What the message loop does with an exception that escaped a handler in
    // place of the error box; an empty Handler goes back to the box.
    void SetOnException(TExceptionEvent Handler) { OnException = std::move(Handler); }

    // Destroys the forms and the backend's state.
    void Finalize();
    // For tests, which start many times in one process: destroys the forms
    // and clears the main form and the end of the run, keeping the backend
    // and the title, as Initialize leaves the object.
    void ResetForTest();

private:
    void AdoptForm(std::unique_ptr<TForm> Form);
    // The backend's part of Run and Terminate: dispatches events until
    // QuitLoop; ends that.
    void RunLoop();
    void QuitLoop();

    std::string Title;
    TExceptionEvent OnException;
    TForm* MainForm = nullptr;
    std::vector<std::unique_ptr<TForm>> Forms;
    bool Running = false;
    bool Terminated = false;
    // The backend's state, made by Initialize.
    struct TNativeState;
    struct TNativeStateDeleter {
        void operator()(TNativeState* State) const;
    };
    std::unique_ptr<TNativeState, TNativeStateDeleter> Native;
};

extern TApplication* Application;
