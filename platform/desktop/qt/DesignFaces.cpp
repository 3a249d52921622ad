#include "platform/desktop/qt/DesignFaces.h"

const char DesignFace[] = "MS Sans Serif";

namespace {

const char StandIn[] = "Liberation Sans";

} // namespace

std::vector<std::string> FamiliesToAsk(const std::string& Name, bool Installed) {
    if (Name != DesignFace)
        return {Name};
    if (!Installed)
        return {StandIn};
    return {Name, StandIn};
}
