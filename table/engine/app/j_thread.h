// The table games' thread objects: `J_Thread`, a base whose subclasses are threads themselves, and
// `WorkThread`, a member object that runs a plain function or its own virtual body.
//
// A `J_Thread`'s kernel thread outlives each run of its body: it sleeps between runs and a restart
// wakes it, so an object restarted many times (a mahjong seat deciding every turn) starts its kernel
// thread only once.
#pragma once

#include <cstdint>

#include "platform/kernel/types.h"

class J_Thread {
 public:
  static constexpr unsigned kAttributes = 0x200000;  // the platform's clear-stack attribute
  enum State { kNone = 0, kCreated = 1, kRunning = 2, kFinished = 3 };

  J_Thread();
  virtual ~J_Thread();
  J_Thread(const J_Thread&) = delete;
  J_Thread& operator=(const J_Thread&) = delete;

  // The thread's body, run on the kernel thread.
  virtual void ThreadProc() = 0;

  // Creates the kernel thread, named after the most derived class, once: an object that has one
  // answers its id. The id, or the platform's negative error.
  int Create();
  // Starts the body in states 1 and 3, on the kernel thread that ran it before when that still
  // lives: the platform's result; -1 in other states.
  int Start();
  // Ends the body's run and the calling kernel thread, which must be this object's.
  void Exit(int status);
  // True in state 3; the first such answer after a start also waits for the run's end.
  bool IsFinished();
  // Waits for the end of the run that the last start began, running callbacks meanwhile.
  void WaitEnd();
  // Terminates and deletes the kernel thread; the id is cleared, so a second call does nothing.
  void TerminateDelete();

  int GetState() const { return state_; }
  SceUID GetThreadId() const { return threadId_; }
  void SetPriority(int priority) { priority_ = priority; }
  void SetStackSize(int bytes) { stackSize_ = bytes; }

 private:
  static int Entry(SceSize args, void* argp);
  // State 3 and the run's end made known to a waiting owner.
  void EndRun();

  J_Thread* self_;
  uint8_t waitPending_ = 0;  // 1 after a start until the end has been waited for
  uint8_t alive_ = 0;        // 1 while the kernel thread lives, running the body or asleep
  int stackSize_ = 1024;     // bytes
  int priority_ = 32;
  SceUID threadId_ = -1;
  SceUID runEnded_ = -1;     // semaphore signalled at the end of every run
  volatile int state_ = kNone;
};

class WorkThread {
 public:
  using Body = void (*)(void* arg);
  enum State { kNone = 0, kStopped = 1, kStarted = 2, kSuspended = 3 };

  WorkThread();
  virtual ~WorkThread();
  WorkThread(const WorkThread&) = delete;
  WorkThread& operator=(const WorkThread&) = delete;

  // The body run when no function was given; the default does nothing.
  virtual void Run(void* arg);

  // Replaces any thread by a new kernel thread of that name (priority, stack in bytes): its id.
  SceUID Create(const char* name, Body body, void* arg, int priority, int stackSize);
  void Start();
  // Stops the thread; it can be started again.
  void Terminate();
  void TerminateDelete();
  void WaitEnd();
  // Suspend acts only on a started thread, Resume only on a suspended one.
  void Suspend();
  void Resume();

  int GetState() const { return state_; }
  SceUID GetThreadId() const { return threadId_; }

 private:
  static int Entry(SceSize args, void* argp);

  SceUID threadId_ = -1;
  void* arg_ = nullptr;
  volatile int state_ = kNone;
  Body body_ = nullptr;
};
