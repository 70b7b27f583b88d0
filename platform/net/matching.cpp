// Ad-hoc matching: parents advertise themselves with hellos, children ask to join, the parent
// accepts or refuses, and established links are kept alive until one side leaves, says bye or
// falls silent. Messages travel on the context's matching port; events go to the context's
// handler on its own event thread.
#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/kernel/log.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/scheduler.h"
#include "platform/net/net.h"
#include "platform/net/station.h"

namespace platform::net {
namespace {

using Mac = std::array<uint8_t, 6>;

// Matching messages: the first body byte.
enum Msg : uint8_t { kHello = 1, kJoin, kAccept, kEstablish, kDeny, kCancel, kLeave, kKeepAlive, kBye };

// A child's link goes None, Requested, Established; a parent's goes None, Requesting, Accepted,
// Established. A peer in state None normally has no entry in the map at all.
enum class Link { None, Requested, Requesting, Accepted, Established };
// Requested: we asked the other side to join (child). Requesting: the other side asked us
// (parent). Accepted: we accepted its request and wait for its confirmation.

struct Peer {
  Link link = Link::None;
  // Refreshed by every well-formed message from a known peer, whatever its kind; tickContext
  // measures the silence of an established link from here.
  int64_t lastHeard = 0;
  int64_t keepAliveUs = 0;  // the peer's own keep-alive interval, as its keep-alives say
  // Used with resends just while the link is Requested or Accepted, the two states that wait for
  // an answer.
  int64_t nextResend = 0;
  int resends = 0;
  std::vector<uint8_t> opt;  // the option to resend with a request or an acceptance
  // The peers map is sorted by address, so the order of joining has to be kept here.
  uint64_t order = 0;        // when it became established, for the member list
};

// Holds its own copy of the option, because the handler runs later on another thread, when the
// received body may be gone.
struct Event {
  int event;
  Mac mac;
  std::vector<uint8_t> opt;
  bool hasOpt;
};

// Made by Create and kept until Delete or Term. Start and Stop can alternate on it: the settings
// survive a stop, while peers and parentList are cleared.
struct Context {
  int id = 0;
  int mode = 0, maxnum = 0;
  uint16_t port = 0;
  // The longest option accepted from the network; a message with a longer one is ignored whole.
  int rxbuflen = 0;
  // A helloUs of 0 sends no hellos; keepAliveUs and resendUs have lower bounds applied where they
  // are used.
  int64_t helloUs = 0, keepAliveUs = 0, resendUs = 0;
  int retry = 0;
  SceNetAdhocMatchingHandler handler = nullptr;
  bool running = false;
  std::vector<uint8_t> hello;
  std::map<Mac, Peer> peers;
  std::vector<Mac> parentList;  // a child's copy of its parent's member list
  int64_t nextHello = 0, nextKeepAlive = 0;
  // Counts up with each established link and does not go down when one ends, so a newcomer sorts
  // behind those already there.
  uint64_t established = 0;
  // Negative while no event thread belongs to the context.
  SceUID thread = -1;
  bool stopThread = false;
  std::deque<Event> events;
};

struct Matching {
  bool init = false;
  std::map<int, Context> contexts;
  // Not set back by Term, so an event thread still holding an old id finds no context rather than
  // a newer one.
  int nextId = 1;
};

// Never freed, so the state stays valid for threads still running while static objects are
// destroyed at exit.
Matching& mt() {
  static Matching* m = new Matching;
  return *m;
}

// Shared by the event threads of all contexts: a wake-up reaches each of them, and each checks its
// own context again.
kernel::WaitQueue& eventWait() {
  static kernel::WaitQueue* q = new kernel::WaitQueue;
  return *q;
}

// Returns null for an id that was deleted. Code that has waited or called a handler must look the
// context up again instead of keeping the pointer.
Context* contextOf(int id) {
  auto it = mt().contexts.find(id);
  return it == mt().contexts.end() ? nullptr : &it->second;
}

Mac toMac(const uint8_t* p) {
  Mac m;
  std::memcpy(m.data(), p, 6);
  return m;
}

// A mode that is neither parent nor child passes both this test and the next, so such a station
// can accept requests and make them.
bool sends(const Context& c) { return c.mode != SCE_NET_ADHOC_MATCHING_MODE_CHILD; }    // hellos, accepts
bool asks(const Context& c) { return c.mode != SCE_NET_ADHOC_MATCHING_MODE_PARENT; }    // join requests

// Only queues the event and wakes the threads; the handler is not called from here, so callers can
// go on using their context and peers afterwards. An empty option counts as none.
void post(Context& c, int event, const Mac& mac, const uint8_t* opt = nullptr, size_t len = 0) {
  c.events.push_back({event, mac, std::vector<uint8_t>(opt, opt + len), opt != nullptr && len > 0});
  eventWait().wakeAll();
}

// A station's keep-alive interval: a context given 0 keeps its links alive every 0.1 s.
int64_t keepAliveOf(const Context& c) { return std::max<int64_t>(c.keepAliveUs, 100000); }

// Body layout: message byte, option length in 2 bytes, option, then the member list if a parent
// sends a keep-alive. With two established peers that is 1 + 2 + 4 bytes, a count byte of 3 and 18
// bytes of addresses, 26 in all.
void send(Context& c, Msg msg, const Mac& mac, const uint8_t* opt = nullptr, size_t len = 0) {
  // A keep-alive tells its interval, so that a station whose own interval is shorter does not
  // give the link up between two of them.
  uint8_t interval[4];
  if (msg == kKeepAlive) {
    Writer(interval, sizeof interval).u32(uint32_t(keepAliveOf(c)));
    opt = interval, len = sizeof interval;
  }
  uint8_t body[kMaxPayload];
  Writer w(body, sizeof body);
  w.u8(msg);
  w.u16(uint16_t(len));
  w.bytes(opt, len);
  if (msg == kKeepAlive && c.mode == SCE_NET_ADHOC_MATCHING_MODE_PARENT) {
    // The parent's keep-alive carries its member list (itself first).
    std::vector<std::pair<uint64_t, Mac>> members;
    for (auto& [m, p] : c.peers)
      if (p.link == Link::Established) members.push_back({p.order, m});
    // Pairs compare by their first part, so this puts the members in the order they were
    // established.
    std::sort(members.begin(), members.end());
    w.u8(uint8_t(members.size() + 1));
    w.bytes(localMac(), 6);
    for (auto& [o, m] : members) w.bytes(m.data(), 6);
  }
  // The context's port is both source and destination, so two stations can match only when their
  // contexts use the same port number.
  if (w.ok()) sendFrom(c.port, Kind::Matching, mac.data(), c.port, body, w.size());
}

// An accepted peer counts too, since its place is already promised. This station is not counted,
// so callers add 1: with maxnum 4, three peers fill the room.
int establishedCount(const Context& c) {
  int n = 0;
  for (auto& [m, p] : c.peers) n += p.link == Link::Established || p.link == Link::Accepted;
  return n;
}

void keepAliveAll(Context& c) {
  for (auto& [m, p] : c.peers)
    if (p.link == Link::Established) send(c, kKeepAlive, m);
}

// Event 0 ends the link without telling the handler. The address is used after the erase, so it
// must not be a reference to the map's own key, and no caller may be iterating over peers.
void drop(Context& c, const Mac& mac, int event) {
  Link was = c.peers[mac].link;
  c.peers.erase(mac);
  if (event) post(c, event, mac);
  if (was == Link::Established) {
    if (c.mode == SCE_NET_ADHOC_MATCHING_MODE_PARENT) keepAliveAll(c);  // the new member list
    else c.parentList.clear();
  }
}

// The link is set before the keep-alives go out, so that the member list they carry already
// includes the new peer.
void establish(Context& c, const Mac& mac, Peer& p) {
  p.link = Link::Established;
  p.order = ++c.established;
  p.opt.clear();
  post(c, SCE_NET_ADHOC_MATCHING_EVENT_ESTABLISHED, mac);
  if (c.mode == SCE_NET_ADHOC_MATCHING_MODE_PARENT) keepAliveAll(c);
}

void onMessage(Context& c, const Header& h, const uint8_t* body, size_t len) {
  Reader r(body, len);
  uint8_t msg = r.u8();
  size_t optLen = r.u16();
  // Malformed messages end here, before they can refresh lastHeard or change a link.
  if (!r.ok() || optLen > r.left() || int(optLen) > c.rxbuflen) return;
  const uint8_t* opt = r.rest();
  // What follows the option; only a parent's keep-alive puts something there.
  Reader rest(opt + optLen, r.left() - optLen);
  Mac mac = toMac(h.mac);
  auto found = c.peers.find(mac);
  Peer* p = found == c.peers.end() ? nullptr : &found->second;
  if (p) p->lastHeard = steadyUs();
  // A null p always gives None, so the cases below that require another state can use p without a
  // check.
  Link link = p ? p->link : Link::None;
  switch (msg) {
    case kHello:
      // Hearing a hello creates no peer; that happens when the handler or the program selects the
      // sender as target.
      if (asks(c) && link != Link::Established) post(c, SCE_NET_ADHOC_MATCHING_EVENT_HELLO, mac, opt, optLen);
      break;
    case kJoin:
      // A join repeated after acceptance means the other side has not seen the answer, so the
      // answer is sent again with its saved option.
      if (!sends(c) || link == Link::Established || link == Link::Accepted) {
        if (link == Link::Accepted) send(c, kAccept, mac, p->opt.data(), p->opt.size());
        break;
      }
      if (link == Link::Requesting) break;  // a resent request
      if (establishedCount(c) + 1 >= c.maxnum) {
        send(c, kDeny, mac);  // the room is full
        break;
      }
      // The request now waits for SelectTarget to accept it or CancelTarget to refuse it;
      // tickContext sets no time limit on this state.
      c.peers[mac].link = Link::Requesting;
      c.peers[mac].lastHeard = steadyUs();
      post(c, SCE_NET_ADHOC_MATCHING_EVENT_REQUEST, mac, opt, optLen);
      break;
    case kAccept:
      if (link == Link::Established) {
        send(c, kEstablish, mac);  // our confirmation was lost
      } else if (link == Link::Requested) {
        // Queued before establish queues its own event, so the handler sees the acceptance first
        // and the established link second.
        post(c, SCE_NET_ADHOC_MATCHING_EVENT_ACCEPT, mac, opt, optLen);
        send(c, kEstablish, mac);
        establish(c, mac, *p);
      }
      break;
    case kEstablish:
      if (link == Link::Accepted) establish(c, mac, *p);
      break;
    case kDeny:
      if (link == Link::Requested) {
        // The option points into the message body, not into the peer, so it is still valid after
        // the erase.
        c.peers.erase(mac);
        post(c, SCE_NET_ADHOC_MATCHING_EVENT_DENY, mac, opt, optLen);
      }
      break;
    case kCancel:
      if (link == Link::Requesting || link == Link::Accepted) drop(c, mac, SCE_NET_ADHOC_MATCHING_EVENT_CANCEL);
      break;
    case kLeave:
      if (link == Link::Established) drop(c, mac, SCE_NET_ADHOC_MATCHING_EVENT_LEAVE);
      break;
    case kKeepAlive:
      // Kept for the time-out in tickContext, which allows for the slower of the two stations.
      if (link == Link::Established && optLen == 4) p->keepAliveUs = Reader(opt, optLen).u32();
      if (link == Link::Established && c.mode == SCE_NET_ADHOC_MATCHING_MODE_CHILD) {
        unsigned n = rest.u8();
        std::vector<Mac> list;
        for (unsigned i = 0; i < n && i < 16; ++i) {
          Mac m;
          rest.bytes(m.data(), 6);
          list.push_back(m);
        }
        // The list replaces the old one only if it was read completely, has 1 to 16 entries and
        // begins with the sender, as a parent writes it. Otherwise the previous copy stays.
        if (rest.ok() && n >= 1 && n <= 16 && list[0] == mac) c.parentList = list;
      }
      break;
    case kBye:
      if (link != Link::None) drop(c, mac, SCE_NET_ADHOC_MATCHING_EVENT_BYE);
      break;
    default: break;
  }
}

// Timers of one context: hellos, keep-alives, resends and time-outs.
void tickContext(Context& c) {
  if (!c.running) return;
  int64_t t = steadyUs();
  static const uint8_t kAll[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  // Hellos pause while the room is full, when a join would be denied anyway, and resume once a
  // place is free.
  if (sends(c) && c.helloUs > 0 && t >= c.nextHello && establishedCount(c) + 1 < c.maxnum) {
    c.nextHello = t + c.helloUs;
    send(c, kHello, toMac(kAll), c.hello.data(), c.hello.size());
  }
  // Decided once for the whole pass, so that every established peer gets its keep-alive in the
  // same tick.
  bool keepAlive = t >= c.nextKeepAlive;
  if (keepAlive) c.nextKeepAlive = t + keepAliveOf(c);
  // Lost peers are collected first, because drop erases from the map this loop walks.
  std::vector<Mac> lost;
  for (auto& [m, p] : c.peers) {
    if (p.link == Link::Established) {
      if (keepAlive) send(c, kKeepAlive, m);
      // With an own interval of 0.1 s, a peer's of 1 s and 3 retries, the link ends after 3 s of
      // silence; going by the own interval alone would end it after 0.3 s, between two
      // keep-alives.
      const int64_t heardEvery = std::max(keepAliveOf(c), p.keepAliveUs);
      if (t - p.lastHeard > heardEvery * std::max(c.retry, 1)) lost.push_back(m);
    } else if (p.link == Link::Requested || p.link == Link::Accepted) {
      if (t < p.nextResend) continue;
      // With 3 retries and 100 ms between them, the message is repeated at about 100, 200 and 300
      // ms, and the peer is given up at about 400 ms.
      if (p.resends++ >= std::max(c.retry, 1)) {
        lost.push_back(m);
        continue;
      }
      // At least 10 ms apart, so that an interval of 0 does not use up the retries in successive
      // ticks.
      p.nextResend = t + std::max<int64_t>(c.resendUs, 10000);
      send(c, p.link == Link::Requested ? kJoin : kAccept, m, p.opt.data(), p.opt.size());
    }
  }
  for (auto& m : lost) {
    logf("net: matching link to %02x:%02x:%02x:%02x:%02x:%02x timed out", m[0], m[1], m[2], m[3], m[4], m[5]);
    drop(c, m, SCE_NET_ADHOC_MATCHING_EVENT_TIMEOUT);
  }
}

// The event thread of a context: calls the handler for each event, in order; events that came
// before the context stopped are still delivered.
int eventThread(SceSize, void* argp) {
  int id = *static_cast<int*>(argp);
  for (;;) {
    eventWait().wait([id] {
      Context* c = contextOf(id);
      return !c || c->stopThread || !c->events.empty();
    });
    Context* c = contextOf(id);
    // The queue is tested rather than stopThread, which is why events queued before a stop are
    // still handed over.
    if (!c || c->events.empty()) return 0;
    // Taken out of the queue before the call, because the handler may stop or delete this very
    // context; c is not used after it returns.
    Event e = std::move(c->events.front());
    c->events.pop_front();
    SceNetAdhocMatchingHandler handler = c->handler;
    if (handler) handler(id, e.event, e.mac.data(), e.hasOpt ? int(e.opt.size()) : 0, e.hasOpt ? e.opt.data() : nullptr);
  }
}

void stopThread(Context& c) {
  if (c.thread < 0) return;
  c.stopThread = true;
  eventWait().wakeAll();
  // The field is cleared before the wait, so a second stop during it finds no thread to wait for.
  SceUID thread = c.thread;
  c.thread = -1;
  if (sceKernelGetThreadId() == thread) return;  // the handler stops its own context: it ends on return
  sceKernelWaitThreadEnd(thread, nullptr);
  sceKernelDeleteThread(thread);
}

// The byes need the peers and the open port, so they go first. running is cleared before the wait
// for the event thread, so handlers that run meanwhile get the not-running error from calls that
// need a running context.
int stop(Context& c) {
  if (!c.running) return sce::net::kErrorMatchingNotRunning;
  for (auto& [m, p] : c.peers)
    if (p.link != Link::None) send(c, kBye, m);
  c.running = false;
  c.peers.clear();
  c.parentList.clear();
  closePort(c.port);
  stopThread(c);
  return 0;
}

// Keeps 64 bytes of the payload free for the fields around the option. A null option is fine when
// its length is 0.
int checkOpt(int optLen, const void* opt) {
  if (optLen < 0 || optLen > int(kMaxPayload - 64) || (optLen > 0 && !opt)) return sce::net::kErrorMatchingInvalidOptlen;
  return 0;
}

}  // namespace

void matchingTick() {
  for (auto& [id, c] : mt().contexts) tickContext(c);
}

// Unlike Term, this keeps the contexts and the initialized state.
void matchingShutdown() {
  for (auto& [id, c] : mt().contexts)
    if (c.running) stop(c);
}

}  // namespace platform::net

namespace pn = platform::net;
using namespace sce::net;

// The pool size only has to be positive; it is not stored.
int sceNetAdhocMatchingInit(int poolSize) {
  if (pn::mt().init) return kErrorAlreadyInitialized;
  if (poolSize <= 0) return kErrorMatchingInvalidArg;
  pn::mt().init = true;
  return 0;
}

int sceNetAdhocMatchingTerm() {
  if (!pn::mt().init) return kErrorMatchingNotInitialized;
  for (auto& [id, c] : pn::mt().contexts)
    if (c.running) pn::stop(c);
  pn::mt().contexts.clear();
  pn::mt().init = false;
  return 0;
}

int sceNetAdhocMatchingCreate(int mode, int maxnum, uint16_t port, int rxbuflen, unsigned helloIntervalUs,
                              unsigned keepAliveIntervalUs, int retryCount, unsigned resendIntervalUs,
                              SceNetAdhocMatchingHandler handler) {
  if (!pn::mt().init) return kErrorMatchingNotInitialized;
  if (mode < SCE_NET_ADHOC_MATCHING_MODE_PARENT || mode > SCE_NET_ADHOC_MATCHING_MODE_P2P) return kErrorMatchingInvalidMode;
  // The number includes this station, so 2 allows a single peer; 16 is also the longest member
  // list a child accepts.
  if (maxnum < 2 || maxnum > 16) return kErrorMatchingInvalidMaxnum;
  if (port == 0) return kErrorMatchingInvalidPort;
  if (rxbuflen < 1) return kErrorMatchingRxbufTooShort;
  // A stopped context still holds its port number; only Delete or Term gives it up.
  for (auto& [id, c] : pn::mt().contexts)
    if (c.port == port) return kErrorMatchingPortInUse;
  int id = pn::mt().nextId++;
  pn::Context& c = pn::mt().contexts[id];
  c.id = id;
  c.mode = mode;
  c.maxnum = maxnum;
  c.port = port;
  c.rxbuflen = rxbuflen;
  c.helloUs = helloIntervalUs;
  c.keepAliveUs = keepAliveIntervalUs;
  c.resendUs = resendIntervalUs;
  c.retry = retryCount;
  c.handler = handler;
  return id;
}

int sceNetAdhocMatchingStart(int id, int eventPriority, int eventStack, int, int, int optLen, const void* opt) {
  platform::kernel::checkpoint();
  pn::Context* c = pn::contextOf(id);
  if (!c) return kErrorMatchingInvalidId;
  if (c->running) return kErrorMatchingIsRunning;
  if (int r = pn::checkOpt(optLen, opt)) return r;
  // Captures the id, not the pointer, so a message that arrives after a delete finds no context.
  // Until running is set below, messages are ignored.
  int r = pn::openPort(c->port, [id](const pn::Header& h, const uint8_t* body, size_t len) {
    pn::Context* ctx = pn::contextOf(id);
    if (ctx && ctx->running && h.kind == pn::Kind::Matching) pn::onMessage(*ctx, h, body, len);
  });
  if (r < 0) return kErrorMatchingPortInUse;
  c->hello.assign(static_cast<const uint8_t*>(opt), static_cast<const uint8_t*>(opt) + optLen);
  c->stopThread = false;
  c->thread = sceKernelCreateThread("SceNetAdhocMatchingEvent", pn::eventThread, eventPriority,
                                    std::max(eventStack, 16 * 1024), 0, nullptr);
  if (c->thread < 0) {
    pn::closePort(c->port);
    return c->thread;
  }
  sceKernelStartThread(c->thread, sizeof id, &id);
  c->running = true;
  // Zero makes the first tick send a hello at once instead of after a full interval.
  c->nextHello = c->nextKeepAlive = 0;
  return 0;
}

int sceNetAdhocMatchingStop(int id) {
  platform::kernel::checkpoint();
  pn::Context* c = pn::contextOf(id);
  if (!c) return kErrorMatchingInvalidId;
  return pn::stop(*c);
}

int sceNetAdhocMatchingDelete(int id) {
  pn::Context* c = pn::contextOf(id);
  if (!c) return kErrorMatchingInvalidId;
  if (c->running) pn::stop(*c);
  pn::mt().contexts.erase(id);
  return 0;
}

// Does two jobs, depending on the link: it accepts a peer that has asked to join, or else sends a
// join request to one with no link yet.
int sceNetAdhocMatchingSelectTarget(int id, const uint8_t* mac, int optLen, const void* opt) {
  platform::kernel::checkpoint();
  pn::Context* c = pn::contextOf(id);
  if (!c) return kErrorMatchingInvalidId;
  if (!c->running) return kErrorMatchingNotRunning;
  if (!mac || pn::consoleOfMac(mac) < 0) return kErrorMatchingUnknownTarget;
  if (int r = pn::checkOpt(optLen, opt)) return r;
  pn::Mac m = pn::toMac(mac);
  auto it = c->peers.find(m);
  pn::Link link = it == c->peers.end() ? pn::Link::None : it->second.link;
  const uint8_t* o = static_cast<const uint8_t*>(opt);
  if (link == pn::Link::Established) return kErrorMatchingAlreadyEstablished;
  if (link == pn::Link::Requesting && pn::sends(*c)) {  // accept its request
    // Checked again here, as other requests may have been accepted since this one arrived. The
    // peer itself is still Requesting and not in the count.
    if (pn::establishedCount(*c) + 1 >= c->maxnum) return kErrorMatchingExceedMaxnum;
    pn::Peer& p = it->second;
    p.link = pn::Link::Accepted;
    p.opt.assign(o, o + optLen);
    p.resends = 0;
    p.nextResend = pn::steadyUs() + std::max<int64_t>(c->resendUs, 10000);
    pn::send(*c, pn::kAccept, m, o, size_t(optLen));
    return 0;
  }
  if (link != pn::Link::None) return kErrorMatchingRequestInProgress;
  if (!pn::asks(*c)) return kErrorMatchingTargetNotReady;
  // In the other asking mode, established links do not block a new request; only one still
  // unanswered does.
  for (auto& [pm, p] : c->peers)
    if (p.link == pn::Link::Requested || (c->mode == SCE_NET_ADHOC_MATCHING_MODE_CHILD && p.link == pn::Link::Established))
      return kErrorMatchingRequestInProgress;  // one parent at a time
  pn::Peer p;
  p.link = pn::Link::Requested;
  p.lastHeard = pn::steadyUs();
  p.opt.assign(o, o + optLen);
  p.nextResend = pn::steadyUs() + std::max<int64_t>(c->resendUs, 10000);
  c->peers[m] = p;
  pn::send(*c, pn::kJoin, m, o, size_t(optLen));
  return 0;
}

// The link decides the message: a request of ours is cancelled, a request of theirs is denied even
// if already accepted, and an established link is left, without the option.
int sceNetAdhocMatchingCancelTargetWithOpt(int id, const uint8_t* mac, int optLen, const void* opt) {
  platform::kernel::checkpoint();
  pn::Context* c = pn::contextOf(id);
  if (!c) return kErrorMatchingInvalidId;
  if (!c->running) return kErrorMatchingNotRunning;
  if (!mac) return kErrorMatchingUnknownTarget;
  if (int r = pn::checkOpt(optLen, opt)) return r;
  pn::Mac m = pn::toMac(mac);
  auto it = c->peers.find(m);
  if (it == c->peers.end()) return kErrorMatchingUnknownTarget;
  const uint8_t* o = static_cast<const uint8_t*>(opt);
  switch (it->second.link) {
    case pn::Link::Requesting: pn::send(*c, pn::kDeny, m, o, size_t(optLen)); break;
    case pn::Link::Requested:
    case pn::Link::Accepted: pn::send(*c, it->second.link == pn::Link::Accepted ? pn::kDeny : pn::kCancel, m, o, size_t(optLen)); break;
    case pn::Link::Established: pn::send(*c, pn::kLeave, m); break;
    case pn::Link::None: break;
  }
  // Event 0, since the caller ended the link itself; a parent still sends its remaining peers the
  // new list.
  pn::drop(*c, m, 0);
  return 0;
}

int sceNetAdhocMatchingCancelTarget(int id, const uint8_t* mac) {
  return sceNetAdhocMatchingCancelTargetWithOpt(id, mac, 0, nullptr);
}

int sceNetAdhocMatchingSetHelloOpt(int id, int optLen, const void* opt) {
  platform::kernel::checkpoint();
  pn::Context* c = pn::contextOf(id);
  if (!c) return kErrorMatchingInvalidId;
  if (!pn::sends(*c)) return kErrorMatchingInvalidMode;
  if (int r = pn::checkOpt(optLen, opt)) return r;
  // Goes out with the next hello. Start overwrites it with its own option, so set it after
  // starting.
  c->hello.assign(static_cast<const uint8_t*>(opt), static_cast<const uint8_t*>(opt) + optLen);
  return 0;
}

// With a null buf only the needed size is returned, so a caller can ask first and allocate then.
int sceNetAdhocMatchingGetMembers(int id, int* bufLen, SceNetAdhocMatchingMember* buf) {
  platform::kernel::checkpoint();
  pn::Context* c = pn::contextOf(id);
  if (!c) return kErrorMatchingInvalidId;
  if (!c->running) return kErrorMatchingNotRunning;
  if (!bufLen || *bufLen < 0) return kErrorMatchingInvalidArg;
  std::vector<pn::Mac> list;
  // Until the parent's first list arrives, a child builds its own below: the parent, then itself.
  if (c->mode == SCE_NET_ADHOC_MATCHING_MODE_CHILD && !c->parentList.empty()) {
    list = c->parentList;
  } else {
    std::vector<std::pair<uint64_t, pn::Mac>> members;
    for (auto& [m, p] : c->peers)
      if (p.link == pn::Link::Established) members.push_back({p.order, m});
    std::sort(members.begin(), members.end());
    // The parent first: this station when it hosts, else the one it is linked with.
    if (c->mode == SCE_NET_ADHOC_MATCHING_MODE_PARENT || members.empty()) list.push_back(pn::toMac(pn::localMac()));
    for (auto& [o, m] : members) list.push_back(m);
    if (c->mode != SCE_NET_ADHOC_MATCHING_MODE_PARENT && !members.empty()) list.push_back(pn::toMac(pn::localMac()));
  }
  int need = int(list.size() * sizeof(SceNetAdhocMatchingMember));
  if (!buf) {
    *bufLen = need;
    return 0;
  }
  // A short buffer gets as many whole entries as fit, and bufLen then tells the bytes written.
  size_t n = std::min(list.size(), size_t(*bufLen) / sizeof(SceNetAdhocMatchingMember));
  for (size_t i = 0; i < n; ++i) {
    std::memset(&buf[i], 0, sizeof buf[i]);
    std::memcpy(buf[i].mac, list[i].data(), 6);
    // Entries are chained by console addresses, not host pointers; the last one written ends the
    // chain with 0.
    buf[i].next = i + 1 < n ? platform::memory::toConsole(&buf[i + 1]) : 0;
  }
  *bufLen = int(n * sizeof(SceNetAdhocMatchingMember));
  return 0;
}
