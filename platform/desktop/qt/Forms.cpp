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
#include "platform/system/StandardError.h"
#include "platform/system/SysUtils.h"

#include <QApplication>
#include <QPushButton>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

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

// Once Qt is up: Qt's own lines ("QStandardPaths: XDG_RUNTIME_DIR not set,
// ...") are the program's on standard error, after its name as every other
// line there, each line of a message on its own. Qt aborts after a fatal one
// as it does with its own handler.
void ProgramMessage(QtMsgType, const QMessageLogContext&, const QString& Message) {
    for (const QString& Line : Message.split('\n'))
        PrintError(Line.toStdString());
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

void TForm::ApplyOwnFont() {
    ApplyFont(Widget, Font);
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

struct TApplication::TNativeState {
    int Argc = 1;
    char Name[16] = "flprotocol";
    char* Argv[2] = {Name, nullptr};
    std::unique_ptr<QApplication> App;
};

void TApplication::TNativeStateDeleter::operator()(TNativeState* State) const {
    delete State;
}

void TApplication::Initialize() {
    if (Native)
        return;
    if (!DisplayReachable())
        throw ENoDisplay(NoDisplayText);
    ChoosePlatform();
    qInstallMessageHandler(PlatformMessage);
    Native.reset(new TNativeState);
    Native->App = std::make_unique<QApplication>(Native->Argc, Native->Argv);
    qInstallMessageHandler(ProgramMessage);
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

void TApplication::RunLoop() {
    QApplication::exec();
}

void TApplication::QuitLoop() {
    QCoreApplication::exit(0);
}
