#include "platform/desktop/qt/Faces.h"

#include "platform/desktop/qt/AnsiText.h"

#include <QApplication>
#include <QFont>

namespace {

const char DesignFace[] = "MS Sans Serif";
const char StandIn[] = "Liberation Sans";

} // namespace

QStringList Families(const std::string& Name) {
    QStringList Result{ToQString(Name)};
    if (Name == DesignFace)
        Result << StandIn;
    return Result;
}

void UseDesignFaceThroughout() {
    QFont Font = QApplication::font();
    Font.setFamilies(Families(DesignFace));
    Font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(Font);
}
