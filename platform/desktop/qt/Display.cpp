/*
 * Tells from the environment and a trial connection whether an X or Wayland display is up, and
 * sets Qt's platform variables for a Wayland session before Qt starts.
 */
#include "platform/desktop/qt/Display.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool ConnectUnix(const std::string& Path, bool Abstract) {
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    size_t Offset = Abstract ? 1 : 0;
    // An abstract name is preceded by a zero byte, hence Offset; the path must stay shorter than
    // sun_path.
    if (Path.size() + Offset >= sizeof Address.sun_path)
        return false;
    std::memcpy(Address.sun_path + Offset, Path.data(), Path.size());
    int Fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Fd < 0)
        return false;
    socklen_t Length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + Offset + Path.size());
    bool Ok = connect(Fd, reinterpret_cast<sockaddr*>(&Address), Length) == 0;
    close(Fd);
    return Ok;
}

bool XReachable() {
    const char* Display = std::getenv("DISPLAY");
    if (!Display || !*Display)
        return false;
    std::string Name = Display;
    size_t Colon = Name.rfind(':');
    if (Colon == std::string::npos)
        return false;
    std::string Host = Name.substr(0, Colon);
    // A host other than unix means a display over the network, which is not tried and counts as
    // reachable.
    if (!Host.empty() && Host != "unix")
        return true;
    // From the colon to the first dot after it: ":0.0" gives "0"; with no dot, find returns npos
    // and the rest of the string is taken.
    std::string Number = Name.substr(Colon + 1, Name.find('.', Colon) - Colon - 1);
    std::string Socket = "/tmp/.X11-unix/X" + Number;
    return ConnectUnix(Socket, true) || ConnectUnix(Socket, false);
}

bool WaylandReachable() {
    const char* Display = std::getenv("WAYLAND_DISPLAY");
    if (!Display || !*Display)
        return false;
    if (Display[0] == '/')
        return ConnectUnix(Display, false);
    const char* RuntimeDir = std::getenv("XDG_RUNTIME_DIR");
    return RuntimeDir && ConnectUnix(std::string(RuntimeDir) + "/" + Display, false);
}

} // namespace

void ChoosePlatform() {
    const char* Forced = std::getenv("QT_QPA_PLATFORM");
    // A forced platform, or no Wayland display at all, leaves Qt's own choice alone.
    if ((Forced && *Forced) || !WaylandReachable())
        return;
    if (XReachable()) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        return;
    }
    // Qt's own title bar is as wide as the fixed-size window, which cuts
    // the caption, and it has a maximise button all the same; a compositor
    // that decorates windows itself still does.
    setenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1", 0);
}

bool DisplayReachable() {
    const char* Forced = std::getenv("QT_QPA_PLATFORM");
    return (Forced && *Forced) || XReachable() || WaylandReachable();
}
