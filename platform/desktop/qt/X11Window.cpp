#include "platform/desktop/qt/X11Window.h"

#include <QGuiApplication>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <xcb/xcb.h>

namespace {

template <typename T> using TReply = std::unique_ptr<T, decltype(&std::free)>;

// How often a wait looks again, and for how many looks at most.
const auto Pause = std::chrono::milliseconds(2);
const int ShortWait = 50;       // a tenth of a second
const int LongWait = 250;       // half a second
const int OffScreenWait = 2500; // five seconds

// Qt's connection to the X server; null on any other platform (offscreen
// among them, which may still answer for X11).
xcb_connection_t* Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* X11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return X11 ? X11->connection() : nullptr;
}

xcb_intern_atom_cookie_t AskAtom(xcb_connection_t* X, const char* Name) {
    return xcb_intern_atom(X, 0, static_cast<uint16_t>(std::strlen(Name)), Name);
}

xcb_atom_t AtomOf(xcb_connection_t* X, xcb_intern_atom_cookie_t Cookie) {
    TReply<xcb_intern_atom_reply_t> Reply(xcb_intern_atom_reply(X, Cookie, nullptr), &std::free);
    return Reply ? Reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_atom_t Atom(xcb_connection_t* X, const char* Name) {
    return AtomOf(X, AskAtom(X, Name));
}

TReply<xcb_get_property_reply_t> Property(xcb_connection_t* X, xcb_window_t Window, xcb_atom_t Name,
                                          xcb_atom_t Type, uint32_t Length) {
    return {
        xcb_get_property_reply(X, xcb_get_property(X, 0, Window, Name, Type, 0, Length), nullptr),
        &std::free};
}

xcb_window_t RootFrom(xcb_connection_t* X, xcb_get_geometry_cookie_t Cookie) {
    TReply<xcb_get_geometry_reply_t> Geometry(xcb_get_geometry_reply(X, Cookie, nullptr),
                                              &std::free);
    return Geometry ? Geometry->root : xcb_window_t(XCB_WINDOW_NONE);
}

// What the window manager of Window's screen says of one of its features.
struct TSupport {
    xcb_window_t Root = XCB_WINDOW_NONE;
    xcb_atom_t Feature = XCB_ATOM_NONE;
    bool Supported = false; // listed in the root's _NET_SUPPORTED
};

// Asks in two round trips, the requests of each sent together: the window
// is not mapped before this returns, so each round trip delays it.
TSupport AskSupport(xcb_connection_t* X, xcb_window_t Window, const char* Feature) {
    xcb_get_geometry_cookie_t Geometry = xcb_get_geometry(X, Window);
    xcb_intern_atom_cookie_t FeatureCookie = AskAtom(X, Feature);
    xcb_intern_atom_cookie_t ListCookie = AskAtom(X, "_NET_SUPPORTED");
    TSupport Result;
    Result.Root = RootFrom(X, Geometry);
    Result.Feature = AtomOf(X, FeatureCookie);
    xcb_atom_t List = AtomOf(X, ListCookie);
    if (Result.Root == XCB_WINDOW_NONE || Result.Feature == XCB_ATOM_NONE)
        return Result;
    auto Reply = Property(X, Result.Root, List, XCB_ATOM_ATOM, 4096);
    if (!Reply || Reply->format != 32)
        return Result;
    auto* Atoms = static_cast<xcb_atom_t*>(xcb_get_property_value(Reply.get()));
    for (uint32_t I = 0; I < Reply->value_len && !Result.Supported; ++I)
        Result.Supported = Atoms[I] == Result.Feature;
    return Result;
}

// The window's _NET_FRAME_EXTENTS (left, right, top, bottom) as margins, or
// nothing while the window manager has set none.
std::optional<QMargins> Extents(xcb_connection_t* X, xcb_window_t Window) {
    auto Reply = Property(X, Window, Atom(X, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 4);
    if (!Reply || Reply->format != 32 || Reply->value_len != 4)
        return std::nullopt;
    auto* Value = static_cast<uint32_t*>(xcb_get_property_value(Reply.get()));
    return QMargins(static_cast<int>(Value[0]), static_cast<int>(Value[2]),
                    static_cast<int>(Value[1]), static_cast<int>(Value[3]));
}

QMargins WaitForExtents(xcb_connection_t* X, xcb_window_t Window, int Looks) {
    for (int Look = 0; Look < Looks; ++Look) {
        if (auto Found = Extents(X, Window))
            return *Found;
        std::this_thread::sleep_for(Pause);
    }
    return {};
}

// Whether Window is mapped on the screen; not once it is destroyed.
bool OnScreen(xcb_connection_t* X, xcb_window_t Window) {
    xcb_generic_error_t* Error = nullptr; // a destroyed window's: not for Qt's log
    TReply<xcb_get_window_attributes_reply_t> Attributes(
        xcb_get_window_attributes_reply(X, xcb_get_window_attributes(X, Window), &Error),
        &std::free);
    std::free(Error);
    return Attributes && Attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

} // namespace

QMargins RequestFrameExtents(QWidget* Window) {
    xcb_connection_t* X = Connection();
    if (!X)
        return {};
    auto Id = static_cast<xcb_window_t>(Window->winId());
    TSupport Request = AskSupport(X, Id, "_NET_REQUEST_FRAME_EXTENTS");
    if (!Request.Supported)
        return {};
    xcb_client_message_event_t Event{};
    Event.response_type = XCB_CLIENT_MESSAGE;
    Event.format = 32;
    Event.window = Id;
    Event.type = Request.Feature;
    xcb_send_event(X, 0, Request.Root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&Event));
    xcb_flush(X);
    return WaitForExtents(X, Id, ShortWait);
}

QMargins MappedFrameExtents(QWidget* Window) {
    xcb_connection_t* X = Connection();
    if (!X)
        return {};
    auto Id = static_cast<xcb_window_t>(Window->winId());
    // No wait where no window manager says that it sets them.
    if (!AskSupport(X, Id, "_NET_FRAME_EXTENTS").Supported)
        return {};
    xcb_flush(X);
    return WaitForExtents(X, Id, LongWait);
}

void SkipTaskbar(QWidget* Window) {
    xcb_connection_t* X = Connection();
    if (!X)
        return;
    // Qt adds its own states to the property when it maps the window and
    // keeps those already there.
    xcb_atom_t Skip = Atom(X, "_NET_WM_STATE_SKIP_TASKBAR");
    xcb_change_property(X, XCB_PROP_MODE_APPEND, static_cast<xcb_window_t>(Window->winId()),
                        Atom(X, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1, &Skip);
}

unsigned ScreenWindowOf(QWidget* Window) {
    xcb_connection_t* X = Connection();
    if (!X || !Window->internalWinId())
        return 0;
    auto Id = static_cast<xcb_window_t>(Window->internalWinId());
    for (;;) {
        xcb_generic_error_t* Error = nullptr;
        TReply<xcb_query_tree_reply_t> Tree(xcb_query_tree_reply(X, xcb_query_tree(X, Id), &Error),
                                            &std::free);
        std::free(Error);
        if (!Tree)
            return 0;
        if (Tree->parent == Tree->root || Tree->parent == XCB_WINDOW_NONE)
            return Id;
        Id = Tree->parent;
    }
}

void WaitOffScreen(unsigned ScreenWindow) {
    xcb_connection_t* X = Connection();
    if (!X || !ScreenWindow)
        return;
    xcb_flush(X);
    for (int Look = 0; Look < OffScreenWait && OnScreen(X, ScreenWindow); ++Look)
        std::this_thread::sleep_for(Pause);
}

void SyncDisplay() {
    if (xcb_connection_t* X = Connection())
        std::free(xcb_get_input_focus_reply(X, xcb_get_input_focus(X), nullptr));
}
