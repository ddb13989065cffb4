#include "reader/compose/windows/editor_window.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

#include "reader/compose/editor_processes.h"

namespace tavro {
namespace {

// The most windows read from the window manager's client list.
constexpr std::uint32_t kMostClients = 65536;
// _NET_ACTIVE_WINDOW's source: a pager, which window managers obey even
// when the asking program is not the active one.
constexpr std::uint32_t kSourcePager = 2;

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, FreeReply>;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const ReplyPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection,
      xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name),
      nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The 32-bit values of property `property` of `window`, up to `most`.
std::vector<std::uint32_t> Property(xcb_connection_t* connection, xcb_window_t window,
                                    xcb_atom_t property, xcb_atom_t type, std::uint32_t most) {
  const ReplyPointer<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, property, type, 0, most), nullptr));
  if (!reply || reply->format != 32 || reply->type != type) return {};
  const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  const int length = xcb_get_property_value_length(reply.get());
  if (length <= 0) return {};
  return std::vector<std::uint32_t>(values, values + length / 4);
}

}  // namespace

BringForwardResult BringEditorForward(pid_t editor) {
  const auto* x11 =
      qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return BringForwardResult::Unsupported;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const xcb_atom_t clientList = Atom(connection, "_NET_CLIENT_LIST");
  const xcb_atom_t windowPid = Atom(connection, "_NET_WM_PID");
  const xcb_atom_t activeWindow = Atom(connection, "_NET_ACTIVE_WINDOW");
  if (!screen || clientList == XCB_ATOM_NONE || windowPid == XCB_ATOM_NONE ||
      activeWindow == XCB_ATOM_NONE) {
    return BringForwardResult::Unsupported;
  }
  const std::vector<std::uint32_t> clients =
      Property(connection, screen->root, clientList, XCB_ATOM_WINDOW, kMostClients);
  if (clients.empty()) return BringForwardResult::Unsupported;  // no window manager that lists

  const std::vector<pid_t> tree = ProcessTree(editor);
  const std::unordered_set<pid_t> processes(tree.begin(), tree.end());
  for (const std::uint32_t window : clients) {
    const std::vector<std::uint32_t> pid =
        Property(connection, window, windowPid, XCB_ATOM_CARDINAL, 1);
    if (pid.empty() || !processes.count(static_cast<pid_t>(pid.front()))) continue;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = activeWindow;
    event.data.data32[0] = kSourcePager;
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
    return BringForwardResult::Asked;
  }
  return BringForwardResult::NoWindow;
}

std::string BringForwardFailure(BringForwardResult result) {
  switch (result) {
    case BringForwardResult::Asked:
      break;
    case BringForwardResult::NoWindow:
      return "none of its processes shows a window on this desktop";
    case BringForwardResult::Unsupported:
      return "this desktop gives no way to activate another program's window";
  }
  return {};
}

}  // namespace tavro
