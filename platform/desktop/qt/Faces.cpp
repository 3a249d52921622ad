#include "platform/desktop/qt/Faces.h"

#include "platform/desktop/qt/AnsiText.h"
#include "platform/desktop/qt/DesignFaces.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

QStringList Families(const std::string& Name) {
    // Read once per process, on the first call.
    static const QStringList Installed = QFontDatabase::families();
    QStringList Result;
    for (const std::string& Family :
         FamiliesToAsk(Name, Installed.contains(ToQString(Name), Qt::CaseInsensitive)))
        Result << ToQString(Family);
    return Result;
}

void UseDesignFaceThroughout() {
    QFont Font = QApplication::font();
    Font.setFamilies(Families(DesignFace));
    Font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(Font);
}
