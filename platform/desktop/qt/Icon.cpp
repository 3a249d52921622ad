#include "platform/desktop/qt/Icon.h"

#include "platform/desktop/qt/BuiltInIcon.h"
#include "platform/system/ProjectInfo.h"

#include <QPixmap>

QIcon ApplicationIcon() {
    QIcon BuiltIn;
    for (std::size_t I = 0; I < BuiltInIconCount; ++I) {
        QPixmap Pixmap;
        if (Pixmap.loadFromData(BuiltInIcon[I].Bytes, static_cast<unsigned>(BuiltInIcon[I].Size),
                                "PNG"))
            BuiltIn.addPixmap(Pixmap);
    }
    return QIcon::fromTheme(QString::fromLatin1(ApplicationId), BuiltIn);
}
