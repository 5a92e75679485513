/*
 * Reads the title the window manager has set for a Qt widget's X11 window, straight from the X
 * server over the application's xcb connection. The atom names are interned first, then the
 * property is fetched as UTF-8 text and decoded. No application, a non-X11 platform, no widget or
 * no reply all give an empty string.
 */
#include "WindowManagerTitle.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <memory>

namespace qel::test {

namespace {

// The reply of an xcb request, freed with free() as xcb wants.
template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// Waits for the reply at once. only_if_exists is 0, so the server creates the atom if it has none
// yet. A failed request gives XCB_ATOM_NONE.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const ReplyPtr<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(qstrlen(name)), name),
                            nullptr),
      &std::free);
  return reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

}  // namespace

QString TitleShownByWindowManager(QWidget* window) {
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr || window == nullptr) {
    return {};
  }
  const xcb_atom_t name = Atom(connection, "_NET_WM_VISIBLE_NAME");
  const xcb_atom_t text = Atom(connection, "UTF8_STRING");
  // Reads from offset 0, at most 1024 four-byte units, without deleting the property. A missing
  // property, or one of another type, returns no value bytes, so the result decodes as empty.
  const ReplyPtr<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, static_cast<xcb_window_t>(window->winId()), name, text, 0, 1024),
          nullptr),
      &std::free);
  if (reply == nullptr) {
    return {};
  }
  return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
}

}  // namespace qel::test
