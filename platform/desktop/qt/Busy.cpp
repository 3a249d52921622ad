#include "platform/desktop/Busy.h"

#include "platform/desktop/qt/X11Window.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>

namespace {

// Drops mouse and keyboard input for the program's windows.
class TInputDropper : public QObject {
protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        switch (Event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
            return true;
        default:
            return QObject::eventFilter(Watched, Event);
        }
    }
};

TInputDropper Dropper;

} // namespace

TBusyCursor::TBusyCursor() {
    if (!qApp)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    qApp->installEventFilter(&Dropper);
    // A box that closed just now uncovered the window beneath it: once the
    // server has said so, the window is drawn again, before the work holds
    // the message loop up, and the drawing reaches the server.
    SyncDisplay();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    SyncDisplay();
}

TBusyCursor::~TBusyCursor() {
    if (!qApp)
        return;
    // The input that came while the work ran is still queued: it is dropped
    // now, while the filter is still in place.
    SyncDisplay();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    qApp->removeEventFilter(&Dropper);
    QApplication::restoreOverrideCursor();
}
