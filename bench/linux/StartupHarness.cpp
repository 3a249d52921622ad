// Starts a program and times it until a top-level window with the given
// name is mapped, then closes that window through its frame (the window
// manager's WM_DELETE_WINDOW message) and waits for the program to end.
//   startup_harness NAME PROGRAM [ARGUMENT...]
// Prints the milliseconds to the mapping and the program's peak resident
// memory in KiB.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

extern char** environ;

namespace {

// Interns Name with only_if_exists set to 0, so the server creates the atom if it lacks one. A
// failed request yields XCB_ATOM_NONE. The reply is allocated by xcb and freed here.
xcb_atom_t Atom(xcb_connection_t* X, const char* Name) {
    xcb_intern_atom_reply_t* Reply = xcb_intern_atom_reply(
        X, xcb_intern_atom(X, 0, static_cast<uint16_t>(std::strlen(Name)), Name), nullptr);
    xcb_atom_t Result = Reply ? Reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(Reply);
    return Result;
}

// Reads at most 256 32-bit units of WM_NAME, of any type. A window without the property gives an
// empty name.
std::string WindowName(xcb_connection_t* X, xcb_window_t Window) {
    xcb_get_property_reply_t* Reply = xcb_get_property_reply(
        X, xcb_get_property(X, 0, Window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
        nullptr);
    std::string Name;
    if (Reply)
        Name.assign(static_cast<const char*>(xcb_get_property_value(Reply)),
                    static_cast<size_t>(xcb_get_property_value_length(Reply)));
    std::free(Reply);
    return Name;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_harness NAME PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    std::string Wanted = argv[1];
    xcb_connection_t* X = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(X)) {
        std::fprintf(stderr, "startup_harness: no X display\n");
        return 2;
    }
    xcb_window_t Root = xcb_setup_roots_iterator(xcb_get_setup(X)).data->root;
    // SubstructureNotify on the root is selected before the spawn, so a top-level window mapped
    // right after start-up still sends its MapNotify here.
    uint32_t Mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(X, Root, XCB_CW_EVENT_MASK, &Mask);
    // The atoms are interned before Start, so their round trips are not part of the timing.
    xcb_atom_t Protocols = Atom(X, "WM_PROTOCOLS");
    xcb_atom_t Delete = Atom(X, "WM_DELETE_WINDOW");
    xcb_flush(X);

    // Timing starts just before the spawn, so the milliseconds include the process start-up.
    auto Start = std::chrono::steady_clock::now();
    pid_t Child;
    if (posix_spawnp(&Child, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
        std::perror("startup_harness: spawn");
        return 2;
    }
    xcb_window_t Window = XCB_WINDOW_NONE;
    double Milliseconds = 0;
    while (Window == XCB_WINDOW_NONE) {
        pollfd Poll{xcb_get_file_descriptor(X), POLLIN, 0};
        // Waits at most 100 ms for X events, so the child's exit is checked at least that often
        // even when no events arrive.
        poll(&Poll, 1, 100);
        while (xcb_generic_event_t* Event = xcb_poll_for_event(X)) {
            // The high bit marks events sent through SendEvent; masking it off treats those like
            // ordinary ones.
            if ((Event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
                auto* Map = reinterpret_cast<xcb_map_notify_event_t*>(Event);
                // Only the first window whose name matches is kept, and later events are still
                // drained and freed. The name lookup is a round trip made before the clock is
                // read, so it is counted in the time.
                if (Window == XCB_WINDOW_NONE && WindowName(X, Map->window) == Wanted) {
                    Milliseconds = std::chrono::duration<double, std::milli>(
                                       std::chrono::steady_clock::now() - Start)
                                       .count();
                    Window = Map->window;
                }
            }
            std::free(Event);
        }
        // A child that ends before any matching window maps makes the harness exit with status 1
        // instead of waiting forever.
        if (Window == XCB_WINDOW_NONE && waitpid(Child, nullptr, WNOHANG) == Child) {
            std::fprintf(stderr, "startup_harness: %s ended without the window\n", argv[2]);
            return 1;
        }
    }
    // A WM_PROTOCOLS client message carrying WM_DELETE_WINDOW in data32[0] asks the program to
    // close the window as its frame's close button would. data32[1] is the timestamp.
    xcb_client_message_event_t Message{};
    Message.response_type = XCB_CLIENT_MESSAGE;
    Message.format = 32;
    Message.window = Window;
    Message.type = Protocols;
    Message.data.data32[0] = Delete;
    Message.data.data32[1] = XCB_CURRENT_TIME;
    // Propagation is off and the event mask is empty, so the X server delivers the message to the
    // client that created the window.
    xcb_send_event(X, 0, Window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&Message));
    xcb_flush(X);

    int Status = 0;
    rusage Usage{};
    // wait4 returns the ended child's rusage; on Linux, ru_maxrss is its peak resident set in KiB.
    wait4(Child, &Status, 0, &Usage);
    xcb_disconnect(X);
    std::printf("%.2f %ld\n", Milliseconds, Usage.ru_maxrss);
    // The result is printed first, but the exit status is 1 if the program was killed or exited
    // nonzero.
    return WIFEXITED(Status) && WEXITSTATUS(Status) == 0 ? 0 : 1;
}
