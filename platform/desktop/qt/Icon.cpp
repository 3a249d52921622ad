#include "platform/desktop/qt/Icon.h"

#include "platform/desktop/qt/BuiltInIcon.h"
#include "platform/system/ProjectInfo.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QEvent>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTimer>
#include <QWindow>

namespace {

// A PNG image read by Qt's own reader alone: given a format, Qt otherwise
// asks every image plugin first whether it reads it, loading each (and
// libjpeg with one) at start.
QPixmap BuiltInPixmap(const unsigned char* Bytes, std::size_t Size) {
    QByteArray Data =
        QByteArray::fromRawData(reinterpret_cast<const char*>(Bytes), static_cast<qsizetype>(Size));
    QBuffer Buffer(&Data);
    QImageReader Reader(&Buffer, "png");
    Reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(Reader.read());
}

// Waits for the first window to be exposed, then sets the icon, once.
class TIconOnceShown : public QObject {
public:
    // Owned by the application: it goes with it when no window is shown.
    explicit TIconOnceShown(QObject* Application) : QObject(Application) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::Expose && Watched->isWindowType() &&
            static_cast<QWindow*>(Watched)->isExposed()) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, qApp, [] { QApplication::setWindowIcon(ApplicationIcon()); });
            deleteLater();
        }
        return false;
    }
};

} // namespace

QIcon ApplicationIcon() {
    QIcon BuiltIn;
    for (std::size_t I = 0; I < BuiltInIconCount; ++I) {
        QPixmap Pixmap = BuiltInPixmap(BuiltInIcon[I].Bytes, BuiltInIcon[I].Size);
        if (!Pixmap.isNull())
            BuiltIn.addPixmap(Pixmap);
    }
    return QIcon::fromTheme(QString::fromLatin1(ApplicationId), BuiltIn);
}

void SetIconOnceShown() {
    qApp->installEventFilter(new TIconOnceShown(qApp));
}
