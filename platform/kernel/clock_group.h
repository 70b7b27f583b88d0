// A clock group: consoles started together (one process each, on loopback) that share one virtual
// clock, so a run of several consoles is as deterministic and as fast as a run of one. The group's
// state lives in a small file every member maps (--clock-group COUNT:FILE).
//
// An epoch of the group ends only when every member is idle (no console thread can run, none waits
// on the host) and no datagram between members is in flight. If datagrams went between members in
// it, the next epoch begins at the same time (they arrive at once, as on loopback); otherwise the
// group's clock jumps to the earliest deadline any member published; the members it reaches wake,
// and the others follow it when they next wake. A
// datagram is in flight from its send until the receiver's host thread has taken it off its
// socket; the taking records the group's epoch, which is always the epoch of the send, so a
// receiver that hands on only datagrams of earlier epochs sees the same ones in every run.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace platform::kernel::group {

// True once this process has joined a group (it stays in it until it exits).
bool active();

// Joins the group named by the option value "COUNT:FILE" as console number `console`, and waits
// until COUNT members have joined. consoleNs is this console's clock now, in
// nanoseconds. A process that joins
// again (the next module after a hand-over, same process id) keeps its place. A file whose
// members are all gone starts a new group. False with a
// message on a bad value or file.
bool join(const std::string& option, int console, int64_t consoleNs, std::string* error);
// Leaves the group (the process ends).
void leave();
// Whether the process of a member still runs; a member found gone leaves the group, and a group
// whose members are all gone is set up afresh by the next console that joins.
bool memberAlive(int32_t pid);

// ---- The kernel's idle driver --------------------------------------------------------------------

// Publishes that this console is idle until deadlineNs (console nanoseconds) and waits until an
// epoch reaches that deadline or hands on datagrams this console took, or wake() is called. Called with `held` locked; unlocks it while waiting and
// locks it again before returning. Returns the group's clock in console nanoseconds.
int64_t idle(int64_t deadlineNs, std::unique_lock<std::mutex>& held);
// Runs the epoch hook if a new epoch began since it last ran. The idle driver calls it, without
// the kernel's lock, once the console's clock has followed the group's (so timers that fell due
// act first, as they do at the same time in every run).
void afterIdle();
// Ends this console's idle wait (a console thread became ready, a host task came). Called with
// the kernel's lock held.
void wake();

// ---- The network's counting of datagrams --------------------------------------------------------

// Binds a UDP port of this console (bindFn does the host's bind and says whether it worked) and
// counts datagrams sent to it from then on. Whether a datagram of the epoch of the bind came
// before it or after is the host's timing: the receiver drops them all.
bool bindPort(uint16_t udpPort, const std::function<bool()>& bindFn);
// Stops counting datagrams to the port: those in flight to it are no longer waited for.
void unbindPort(uint16_t udpPort);
// Sends a datagram to a console's port (sendFn does the host's send); it counts as in flight when
// the receiver is a member with the port bound.
void send(int console, uint16_t udpPort, const std::function<void()>& sendFn);
// Records that this console's host thread took `count` datagrams off the port; returns the
// epoch they were sent in.
uint64_t taken(uint16_t udpPort, unsigned count);
// The count of epochs so far.
uint64_t epoch();
// Runs hook on the kernel's idle driver (see afterIdle) each time a new epoch begins: the network wakes its control thread there to
// hand on the datagrams of the epoch that ended.
void setEpochHook(std::function<void()> hook);

}  // namespace platform::kernel::group
