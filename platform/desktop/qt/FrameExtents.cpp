/*
 * Sends the EWMH frame extents request for an unmapped window and polls _NET_FRAME_EXTENTS until
 * the window manager sets it. Only the xcb platform is asked, and only after the request is found
 * interned and listed in the root's _NET_SUPPORTED.
 */
#include "platform/desktop/qt/FrameExtents.h"

#include <QGuiApplication>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <xcb/xcb.h>

namespace {

// xcb hands out replies allocated with malloc; free releases them when the pointer goes.
template <typename T> using TReply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* Connection, const char* Name) {
    // only_if_exists is 1, so a name no client has interned yields XCB_ATOM_NONE rather than a new
    // atom.
    TReply<xcb_intern_atom_reply_t> Reply(
        xcb_intern_atom_reply(
            Connection,
            xcb_intern_atom(Connection, 1, static_cast<uint16_t>(std::strlen(Name)), Name),
            nullptr),
        &std::free);
    return Reply ? Reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

TReply<xcb_get_property_reply_t> Property(xcb_connection_t* Connection, xcb_window_t Window,
                                          xcb_atom_t Name, xcb_atom_t Type, uint32_t Length) {
    // Length is in 32-bit units from offset zero; delete is 0, so the property stays.
    return {xcb_get_property_reply(Connection,
                                   xcb_get_property(Connection, 0, Window, Name, Type, 0, Length),
                                   nullptr),
            &std::free};
}

bool Supported(xcb_connection_t* Connection, xcb_window_t Root, xcb_atom_t Wanted) {
    auto Reply =
        Property(Connection, Root, Atom(Connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 4096);
    // Reads at most 4096 atoms; a list of another format counts as not supported.
    if (!Reply || Reply->format != 32)
        return false;
    auto* Atoms = static_cast<xcb_atom_t*>(xcb_get_property_value(Reply.get()));
    for (uint32_t I = 0; I < Reply->value_len; ++I)
        if (Atoms[I] == Wanted)
            return true;
    return false;
}

} // namespace

QMargins FrameExtents(QWidget* Window) {
    // Other platforms (offscreen among them) may still answer for X11.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    auto* X11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* Connection = X11 ? X11->connection() : nullptr;
    if (!Connection)
        return {};
    auto Id = static_cast<xcb_window_t>(Window->winId());
    TReply<xcb_get_geometry_reply_t> Geometry(
        xcb_get_geometry_reply(Connection, xcb_get_geometry(Connection, Id), nullptr), &std::free);
    xcb_atom_t Request = Atom(Connection, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_atom_t Extents = Atom(Connection, "_NET_FRAME_EXTENTS");
    if (!Geometry || Request == XCB_ATOM_NONE || Extents == XCB_ATOM_NONE ||
        !Supported(Connection, Geometry->root, Request))
        return {};

    xcb_client_message_event_t Event{};
    Event.response_type = XCB_CLIENT_MESSAGE;
    Event.format = 32;
    Event.window = Id;
    Event.type = Request;
    // Sent to the root with the substructure masks, as EWMH client messages to the window manager
    // are.
    xcb_send_event(Connection, 0, Geometry->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&Event));
    xcb_flush(Connection);
    // The window manager answers by setting the property; a window manager
    // that supports the request but does not answer costs a tenth of a second.
    for (int Try = 0; Try < 50; ++Try) {
        auto Reply = Property(Connection, Id, Extents, XCB_ATOM_CARDINAL, 4);
        // Only a full set of four 32-bit values is taken; a partial or absent property means
        // another try.
        if (Reply && Reply->format == 32 && Reply->value_len == 4) {
            // left, right, top, bottom
            auto* Value = static_cast<uint32_t*>(xcb_get_property_value(Reply.get()));
            // The property runs left, right, top, bottom and QMargins takes left, top, right,
            // bottom, hence indices 0, 2, 1, 3: extents 1, 1, 24, 1 give margins 1, 24, 1, 1.
            return QMargins(static_cast<int>(Value[0]), static_cast<int>(Value[2]),
                            static_cast<int>(Value[1]), static_cast<int>(Value[3]));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return {};
}
