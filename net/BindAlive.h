// Reply handlers that hold a liveness reference instead of a bare pointer:
// a reply that arrives after its window (or other object) is gone is
// dropped, and reported handled, so the connection manager forgets it.
//
//   // a window: bound to the window's own token, revoked by DestroyWindow
//   service.RequestBS20(BindAlive(this, &CKivDesk_BS20::OnPacket), ...);
//
//   // any other object: bound to its Lifeline
//   service.RequestKLine(BindAlive(life_.Ref(), this, &KLineModel::OnPacket), ...);
//
//   // with values of the request kept in the handler: the member gets them
//   // after the three packet arguments, so a late reply for another stock
//   // can be told apart and dropped
//   //   bool OnPacket(KivNetPack&, const uint32_t&, const uint32_t&, StockId asked);
//   service.RequestQuote(BindAlive(this, &QuotePane::OnPacket, m_StockId), m_StockId);
//
// The bound values are copied into the handler when it is made (on the
// thread that asks), so the member reads what was asked, not what the
// object holds by the time the reply comes; the member takes them by value
// or const reference.
//
// The handler runs on the network service's I/O thread under the token's
// lock: it may read the object and post to windows, but must not
// SendMessage to the thread that destroys the window (see LivenessToken.h).
#pragma once

#include <cstdint>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "net/ConnectionManager.h"
#include "net/KivNetPack.h"
#include "platform/post/WindowRef.h"

namespace kiv {

// What BindAlive makes: a call that runs only while ref is alive, true
// (handled) without running otherwise. The connection manager looks for it
// in a request's handler (HandlerOwnerGone), so that a request whose object
// is gone does not refuse an equal one of a live object.
class AliveHandler {
 public:
  using Call = std::function<bool(KivNetPack& payload, const uint32_t& type, const uint32_t& extra)>;
  AliveHandler(WindowRef ref, Call call) : ref_(std::move(ref)), call_(std::move(call)) {}

  bool operator()(KivNetPack& payload, const uint32_t& type, const uint32_t& extra) const {
    bool result = true;
    ref_.RunIfAlive([&] { result = call_(payload, type, extra); });
    return result;
  }
  // True once the object is gone for good; takes no lock (WindowRef::Gone).
  bool OwnerGone() const { return ref_.Gone(); }

 private:
  WindowRef ref_;
  Call call_;
};

// True when handler was made by BindAlive and its object is gone, so that
// it will run nothing; false for any other handler. Any thread, no lock.
inline bool HandlerOwnerGone(const PacketHandler& handler) {
  const AliveHandler* alive = handler.target<AliveHandler>();
  return alive != nullptr && alive->OwnerGone();
}

// A PacketHandler calling (object->*member)(payload, type, extra, bound...)
// only while ref is alive; true (handled) without calling it otherwise.
template <class Object, class Owner, class... Bound, class... Values>
PacketHandler BindAlive(const WindowRef& ref, Object* object,
                        bool (Owner::*member)(KivNetPack&, const uint32_t&, const uint32_t&, Bound...),
                        Values&&... values) {
  static_assert(sizeof...(Bound) == sizeof...(Values), "BindAlive: one value for each parameter after the packet's");
  static_assert(((!std::is_lvalue_reference_v<Bound> || std::is_const_v<std::remove_reference_t<Bound>>)&&...),
                "BindAlive: a bound value is the handler's copy; take it by value or const reference");
  using Kept = std::tuple<std::decay_t<Bound>...>;
  return AliveHandler(ref, [object, member, kept = Kept(std::forward<Values>(values)...)](
                               KivNetPack& payload, const uint32_t& type, const uint32_t& extra) {
    return std::apply(
        [&](const std::decay_t<Bound>&... asked) { return (object->*member)(payload, type, extra, asked...); }, kept);
  });
}

// The same for a window object (anything with GetSafeHwnd): bound to the
// token of its window, which must exist already (after Create; in OnCreate
// it does). A handler bound to an object without a window never runs.
template <class Window, class Owner, class... Bound, class... Values>
PacketHandler BindAlive(Window* window, bool (Owner::*member)(KivNetPack&, const uint32_t&, const uint32_t&, Bound...),
                        Values&&... values) {
  return BindAlive(WindowRef::Of(window->GetSafeHwnd()), window, member, std::forward<Values>(values)...);
}

}  // namespace kiv
