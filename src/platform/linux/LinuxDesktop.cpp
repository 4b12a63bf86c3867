/*
 * Reads and drives an X11 desktop through xcb. Every public method first calls Connection, which
 * connects once and caches the connection and the root window of the chosen screen; since tried_
 * stays set, a failed attempt is never repeated and later calls fail at once. Atom and Title use
 * connection_ directly, so they may run only after Connection succeeded. TopLevelWindows gathers
 * ids and titles, Minimise asks the window manager to iconify, Viewable reads the map state, and
 * ScreenPicturesPossible rules out Wayland sessions.
 */
#include "platform/linux/LinuxDesktop.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "codec/CodePage.h"

namespace velmora {
namespace {

// Replies of xcb are the caller's to free.
template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// Ties the reply to std::free, so it is released on every return path; a null reply gives an empty
// pointer.
template <class Reply>
Owned<Reply> Own(Reply* reply) {
  return Owned<Reply>(reply, &std::free);
}

// ICCCM: the state a window manager is asked to put a window in.
constexpr uint32_t kIconicState = 3;
// Titles are read up to this many bytes; the search looks at 255 characters of them.
constexpr uint32_t kTitleWords = 1024 / 4;

// A variable that is set but empty counts as unset.
bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

}  // namespace

LinuxDesktop::LinuxDesktop(std::string display) : display_(std::move(display)) {}

LinuxDesktop::~LinuxDesktop() {
  if (connection_) xcb_disconnect(connection_);
}

xcb_connection_t* LinuxDesktop::Connection() {
  if (tried_) return connection_;
  tried_ = true;
  // With neither an explicit display nor DISPLAY there is nothing to connect to.
  if (display_.empty() && !Set("DISPLAY")) return nullptr;
  int screenNumber = 0;
  xcb_connection_t* connection =
      xcb_connect(display_.empty() ? nullptr : display_.c_str(), &screenNumber);
  // A failed connection is still an object that xcb_disconnect must release.
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return nullptr;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  // Steps to the screen named in the display; for ":0.1" screenNumber is 1, so one step. When the
  // setup lists fewer screens, rem reaches 0 and the connection is dropped.
  for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
  if (!screens.rem) {
    xcb_disconnect(connection);
    return nullptr;
  }
  root_ = screens.data->root;
  connection_ = connection;
  return connection_;
}

uint32_t LinuxDesktop::Atom(const char* name) {
  auto reply = Own(xcb_intern_atom_reply(
      connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name),
      nullptr));
  // A failed lookup yields XCB_ATOM_NONE, which matches no property.
  return reply ? reply->atom : static_cast<uint32_t>(XCB_ATOM_NONE);
}

// _NET_WM_NAME in UTF-8 where the window has one, else WM_NAME in Latin-1.
std::string LinuxDesktop::Title(uint32_t window) {
  const uint32_t utf8 = Atom("UTF8_STRING");
  auto named = Own(xcb_get_property_reply(
      connection_,
      xcb_get_property(connection_, 0, window, Atom("_NET_WM_NAME"), utf8, 0, kTitleWords),
      nullptr));
  // A property of another type comes back with no value, so both the type check and the length
  // check decide whether the fallback is used.
  if (named && named->type == utf8 && xcb_get_property_value_length(named.get()) > 0) {
    return std::string(static_cast<const char*>(xcb_get_property_value(named.get())),
                       static_cast<size_t>(xcb_get_property_value_length(named.get())));
  }
  auto plain = Own(xcb_get_property_reply(
      connection_,
      xcb_get_property(connection_, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, kTitleWords),
      nullptr));
  // Only 8-bit data is text; any other format, or a missing property, gives an empty title.
  if (!plain || plain->format != 8) return "";
  return CodePage::AnsiToUtf8(
      std::string(static_cast<const char*>(xcb_get_property_value(plain.get())),
                  static_cast<size_t>(xcb_get_property_value_length(plain.get()))));
}

std::vector<HostDesktop::Window> LinuxDesktop::TopLevelWindows() {
  std::vector<Window> windows;
  if (!Connection()) return windows;
  std::vector<uint32_t> ids;
  // The window manager's list runs from the bottom of the stack to its top.
  auto stacking = Own(xcb_get_property_reply(
      connection_,
      xcb_get_property(connection_, 0, root_, Atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 0,
                       1 << 16),
      nullptr));
  // The value length counts bytes of 32-bit ids: 12 bytes give three windows. Up to 65536 ids are
  // requested.
  if (stacking && stacking->format == 32 && xcb_get_property_value_length(stacking.get()) > 0) {
    const auto* first = static_cast<const uint32_t*>(xcb_get_property_value(stacking.get()));
    ids.assign(first, first + xcb_get_property_value_length(stacking.get()) / 4);
  } else {
    // Without a window manager the root's children, also from the bottom up.
    auto tree = Own(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!tree) return windows;
    const xcb_window_t* first = xcb_query_tree_children(tree.get());
    ids.assign(first, first + xcb_query_tree_children_length(tree.get()));
  }
  // Walked in reverse, so the result runs from the top of the stack down; each window costs
  // further round trips to the server for its title.
  for (auto id = ids.rbegin(); id != ids.rend(); ++id) windows.push_back({*id, Title(*id)});
  return windows;
}

bool LinuxDesktop::Minimise(uint32_t window) {
  if (!Connection()) return false;
  // Zero-initialised, so the unused data words and fields go out as 0.
  xcb_client_message_event_t request{};
  request.response_type = XCB_CLIENT_MESSAGE;
  request.format = 32;
  request.window = window;
  request.type = Atom("WM_CHANGE_STATE");
  request.data.data32[0] = kIconicState;
  // Sent to the root with the substructure masks so the window manager receives it; a checked
  // request lets an error, such as an unknown window, be reported. True means only that the server
  // accepted it, not that the window was iconified.
  const auto cookie = xcb_send_event_checked(
      connection_, 0, root_,
      XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
      reinterpret_cast<const char*>(&request));
  auto error = Own(xcb_request_check(connection_, cookie));
  return !error;
}

bool LinuxDesktop::Viewable(uint32_t window) {
  if (!Connection()) return false;
  auto attributes = Own(xcb_get_window_attributes_reply(
      connection_, xcb_get_window_attributes(connection_, window), nullptr));
  // A window that is gone gives no reply and so counts as not viewable.
  return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool LinuxDesktop::ScreenPicturesPossible() {
  // A Wayland session answers false whatever X connection might be made; only otherwise is a
  // connection attempted.
  if (Set("WAYLAND_DISPLAY")) return false;
  const char* session = std::getenv("XDG_SESSION_TYPE");
  if (session && std::strcmp(session, "wayland") == 0) return false;
  return Connection() != nullptr;
}

}  // namespace velmora
