#include "platform/desktop/Forms.h"

#include "platform/desktop/qt/Accessible.h"
#include "platform/desktop/qt/AnsiText.h"
#include "platform/desktop/qt/Display.h"
#include "platform/desktop/qt/Faces.h"
#include "platform/desktop/qt/FormWidget.h"
#include "platform/desktop/qt/Icon.h"
#include "platform/desktop/qt/MessageBoxes.h"
#include "platform/desktop/qt/X11Window.h"
#include "platform/system/ProjectInfo.h"
#include "platform/system/SysUtils.h"

#include <QApplication>
#include <QPushButton>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

TApplication* Application = nullptr;

namespace {

TApplication TheApplication;

// The command line is the way on such a machine: it is named.
const char NoDisplayText[] =
    "flprotocol: the window needs a graphical display, but neither an X display (DISPLAY) nor a "
    "Wayland display (WAYLAND_DISPLAY) can be reached; the command line (flprotocol --help) "
    "needs none.";

[[noreturn]] void QtFoundNoDisplay() {
    std::fprintf(stderr, "%s\n", NoDisplayText);
    std::fflush(stderr);
    // Nothing has been read or written yet, and Qt is half built: no clean-up.
    _exit(1);
}

struct THeldMessage {
    QtMsgType Type;
    std::string Category;
    QString Message;
};

std::vector<THeldMessage> HeldMessages;

// While Qt opens the display: a fatal message means Qt found no display it
// could open, and it would abort next; anything else is held until Qt is up.
void PlatformMessage(QtMsgType Type, const QMessageLogContext& Context, const QString& Message) {
    if (Type == QtFatalMsg)
        QtFoundNoDisplay();
    HeldMessages.push_back({Type, Context.category ? Context.category : "", Message});
}

} // namespace

TForm::TForm() : Widget(new TFormWidget(this)) {}

TForm::~TForm() {
    // The controls go first, while the windows they were built on still exist.
    DestroyControls();
    delete Widget;
}

QWidget* TForm::GetWidget() const {
    return Widget;
}

QWidget* TForm::GetControlWidget() const {
    return Widget;
}

void TForm::ApplyDesign(const TFormDesign& Design) {
    Widget->setWindowTitle(ToQString(Design.Caption));
    Qt::WindowFlags Flags = Qt::Window;
    if (Design.BorderStyle == bsDialog)
        Flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                Qt::MSWindowsFixedSizeDialogHint;
    if (Design.FormStyle == fsStayOnTop)
        Flags |= Qt::WindowStaysOnTopHint;
    Widget->setWindowFlags(Flags);
    if (Design.BorderStyle == bsDialog)
        Widget->setFixedSize(Design.ClientWidth, Design.ClientHeight);
    else
        Widget->resize(Design.ClientWidth, Design.ClientHeight);
    Position = Design.Position;
    if (Position == poDesigned)
        Widget->move(Design.Left, Design.Top);
    Widget->setBackgroundRole(Design.Color == clBtnFace ? QPalette::Button : QPalette::Base);
    Widget->setAutoFillBackground(true);
    Font = Design.Font;
}

std::string TForm::GetCaption() const {
    return FromQString(Widget->windowTitle());
}

void TForm::DoCreate() {
    // The form's font comes once the controls have their own: a control
    // that lays its text out again whenever its parent's font changes would
    // otherwise load that font's face in a size it never shows.
    ApplyFont(Widget, Font);
    OrderTabs();
    if (OnCreate)
        DispatchEvent([this] { OnCreate(this); });
}

void TForm::Show() {
    // The frame is centred before the window is mapped where the window
    // manager tells what frame it will add; a move after mapping would race
    // with the window manager placing the window.
    // Where the window manager does not answer (kwin offers no request,
    // fluxbox never answers), the frame is centred from the extents it sets
    // once it has taken the window in, and so after its own placement.
    QMargins Frame;
    if (Position == poScreenCenter) {
        Frame = RequestFrameExtents(Widget);
        CenterOnScreen(Widget, Frame);
    }
    Widget->show();
    if (Position == poScreenCenter && Frame.isNull())
        if (QMargins Mapped = MappedFrameExtents(Widget); !Mapped.isNull())
            CenterOnScreen(Widget, Mapped);
    if (!GetControls().empty())
        GetControls().front()->GetControlWidget()->setFocus(Qt::ActiveWindowFocusReason);
    Widget->activateWindow();
    Widget->raise();
}

void TForm::Close() {
    Widget->close();
}

bool TForm::GetVisible() const {
    return Widget->isVisible();
}

struct TApplication::TQtState {
    int Argc = 1;
    char Name[16] = "flprotocol";
    char* Argv[2] = {Name, nullptr};
    std::unique_ptr<QApplication> App;
};

TApplication::TApplication() : Qt(std::make_unique<TQtState>()) {
    Application = this;
    SetApplicationHandleException([this](const std::exception& E) { HandleException(E); });
}

TApplication::~TApplication() {
    SetApplicationHandleException(nullptr);
}

void TApplication::Initialize() {
    if (Qt->App)
        return;
    if (!DisplayReachable())
        throw ENoDisplay(NoDisplayText);
    ChoosePlatform();
    QtMessageHandler Previous = qInstallMessageHandler(PlatformMessage);
    Qt->App = std::make_unique<QApplication>(Qt->Argc, Qt->Argv);
    qInstallMessageHandler(Previous);
    InstallAccessibility();
    for (const THeldMessage& Held : HeldMessages)
        qt_message_output(Held.Type, QMessageLogContext(nullptr, 0, nullptr, Held.Category.c_str()),
                          Held.Message);
    HeldMessages.clear();
    QApplication::setApplicationName(ProgramName);
    QApplication::setApplicationVersion(ProgramVersion);
    // The installed desktop entry's name, so that a Wayland compositor shows
    // the entry's icon for the window.
    QApplication::setDesktopFileName(ApplicationId);
    QApplication::setQuitOnLastWindowClosed(false);
    SetIconOnceShown();
    UseDesignFaceThroughout();
}

void TApplication::AdoptForm(std::unique_ptr<TForm> Form) {
    TForm* Created = Form.get();
    Forms.push_back(std::move(Form));
    if (!MainForm)
        MainForm = Created;
    Created->DoCreate();
}

TForm* TApplication::GetBoxOwner() const {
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
    QApplication::exec();
    Running = false;
}

void TApplication::Terminate() {
    Terminated = true;
    if (Running)
        QCoreApplication::exit(0);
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
    TScreenCenteredBox Box(QMessageBox::Critical, Title, WithFinalPeriod(Message));
    Box.addButton("OK", QMessageBox::AcceptRole);
    Box.exec();
}

void TApplication::Finalize() {
    Forms.clear();
    MainForm = nullptr;
    Qt->App.reset();
}

void TApplication::ResetForTest() {
    OnException = nullptr;
    Forms.clear();
    MainForm = nullptr;
    Running = false;
    Terminated = false;
}
