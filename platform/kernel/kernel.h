// The console's kernel services: threads, semaphores, event flags, message boxes, callbacks, memory
// pools, partition memory, system time, interrupts, caches and the end of the program. The names and
// argument conventions are the console's; the behaviour is ours (one console thread runs at a time,
// in priority order, over host threads; every address is a 32-bit console address).
#pragma once

#include "platform/kernel/types.h"

namespace sce {

// Thread attribute bits.
constexpr SceUInt kThreadAttrVfpu = 0x00004000;
constexpr SceUInt kThreadAttrClearStack = 0x00200000;
constexpr SceUInt kThreadAttrUser = 0x80000000;
// Wait-queue order of semaphores, event flags, pools and message boxes: FIFO unless this bit is set.
constexpr SceUInt kAttrThreadPriority = 0x100;
// Event flags: more than one thread may wait.
constexpr SceUInt kEventFlagAttrWaitMultiple = 0x200;
// Event flag wait modes.
constexpr int kEventWaitAnd = 0x00;
constexpr int kEventWaitOr = 0x01;
constexpr int kEventWaitClearPattern = 0x10;  // clear the waited bits when the wait is satisfied
constexpr int kEventWaitClearAll = 0x20;      // clear every bit when the wait is satisfied
// Thread status bits (SceKernelThreadInfo::status).
constexpr int kThreadStatusRunning = 1;
constexpr int kThreadStatusReady = 2;
constexpr int kThreadStatusWaiting = 4;
constexpr int kThreadStatusSuspended = 8;
constexpr int kThreadStatusDormant = 16;
constexpr int kThreadStatusDead = 32;
// Memory partitions and placement of partition blocks.
constexpr int kPartitionKernel = 1;
constexpr int kPartitionUser = 2;
constexpr int kPartitionVolatile = 5;
constexpr int kPartitionUserAlias = 6;
constexpr int kBlockLow = 0;
constexpr int kBlockHigh = 1;
constexpr int kBlockAddress = 2;
// Interrupt number of the vertical blank.
constexpr int kIntrVblank = 30;

}  // namespace sce

struct SceKernelThreadOptParam {
  SceSize size;
  SceUID stackPartition;
};

struct SceKernelThreadInfo {
  SceSize size;
  char name[32];
  SceUInt attr;
  int status;
  SceKernelThreadEntry entry;
  void* stack;  // lowest address of the stack
  int stackSize;
  void* gpReg;
  int initPriority;
  int currentPriority;
  int waitType;
  SceUID waitId;
  int wakeupCount;
  int exitStatus;
  SceKernelSysClock runClocks;
  SceUInt intrPreemptCount;
  SceUInt threadPreemptCount;
  SceUInt releaseCount;
};

// The thread profiler block: the enable word and 18 counters.
struct SceKernelThreadProfiler {
  SceUInt32 enable;
  SceUInt32 counters[18];
};

struct SceKernelSemaInfo {
  SceSize size;
  char name[32];
  SceUInt attr;
  int initCount;
  int currentCount;
  int maxCount;
  int numWaitThreads;
};

struct SceKernelEventFlagInfo {
  SceSize size;
  char name[32];
  SceUInt attr;
  SceUInt initPattern;
  SceUInt currentPattern;
  int numWaitThreads;
};

struct SceKernelVplInfo {
  SceSize size;
  char name[32];
  SceUInt attr;
  int poolSize;
  int freeSize;
  int numWaitThreads;
};

struct SceKernelFplInfo {
  SceSize size;
  char name[32];
  SceUInt attr;
  int blockSize;
  int numBlocks;
  int freeBlocks;
  int numWaitThreads;
};

// A message: the first word of every message is the kernel's link word.
struct SceKernelMsgPacket {
  SceKernelMsgPacket* next;
  SceUChar msgPriority;
  SceUChar dummy[3];
};

struct SceKernelMbxInfo {
  SceSize size;
  char name[32];
  SceUInt attr;
  int numWaitThreads;
  int numMessages;
  SceKernelMsgPacket* firstMessage;
};

struct SceKernelCallbackInfo {
  SceSize size;
  char name[32];
  SceUID threadId;
  SceKernelCallbackFunction callback;
  void* common;
  int notifyCount;
  int notifyArg;
};

// Threads. Threads exist only while the kernel runs (the process start or runConsole); objects
// such as semaphores may also be made and used before, by static constructors.
SceUID sceKernelCreateThread(const char* name, SceKernelThreadEntry entry, int initPriority, int stackSize,
                             SceUInt attr, SceKernelThreadOptParam* option);
int sceKernelDeleteThread(SceUID thid);
int sceKernelStartThread(SceUID thid, SceSize arglen, void* argp);
int sceKernelExitThread(int status);
int sceKernelExitDeleteThread(int status);
int sceKernelTerminateThread(SceUID thid);
int sceKernelTerminateDeleteThread(SceUID thid);
int sceKernelWaitThreadEnd(SceUID thid, SceUInt* timeout);
int sceKernelWaitThreadEndCB(SceUID thid, SceUInt* timeout);
int sceKernelChangeThreadPriority(SceUID thid, int priority);
int sceKernelChangeCurrentThreadAttr(SceUInt clearAttr, SceUInt setAttr);
int sceKernelGetThreadId();
int sceKernelGetThreadCurrentPriority();
int sceKernelReferThreadStatus(SceUID thid, SceKernelThreadInfo* info);
SceKernelThreadProfiler* sceKernelReferThreadProfiler();
int sceKernelSuspendThread(SceUID thid);
int sceKernelResumeThread(SceUID thid);
int sceKernelRotateThreadReadyQueue(int priority);
int sceKernelSleepThread();
int sceKernelSleepThreadCB();
int sceKernelWakeupThread(SceUID thid);
int sceKernelDelayThread(SceUInt delay);
int sceKernelDelayThreadCB(SceUInt delay);

// Semaphores.
SceUID sceKernelCreateSema(const char* name, SceUInt attr, int initCount, int maxCount, void* option);
int sceKernelDeleteSema(SceUID semaid);
int sceKernelSignalSema(SceUID semaid, int signal);
int sceKernelWaitSema(SceUID semaid, int signal, SceUInt* timeout);
int sceKernelWaitSemaCB(SceUID semaid, int signal, SceUInt* timeout);
int sceKernelPollSema(SceUID semaid, int signal);
int sceKernelCancelSema(SceUID semaid, int setCount, int* numWaitThreads);
int sceKernelReferSemaStatus(SceUID semaid, SceKernelSemaInfo* info);

// Event flags.
SceUID sceKernelCreateEventFlag(const char* name, SceUInt attr, SceUInt initPattern, void* option);
int sceKernelDeleteEventFlag(SceUID evid);
int sceKernelSetEventFlag(SceUID evid, SceUInt bits);
int sceKernelClearEventFlag(SceUID evid, SceUInt bits);  // keeps only these bits: pattern &= bits
int sceKernelWaitEventFlag(SceUID evid, SceUInt bits, int wait, SceUInt* outBits, SceUInt* timeout);
int sceKernelWaitEventFlagCB(SceUID evid, SceUInt bits, int wait, SceUInt* outBits, SceUInt* timeout);
int sceKernelPollEventFlag(SceUID evid, SceUInt bits, int wait, SceUInt* outBits);
int sceKernelReferEventFlagStatus(SceUID evid, SceKernelEventFlagInfo* info);

// Message boxes (messages are linked through their first word, in FIFO order).
SceUID sceKernelCreateMbx(const char* name, SceUInt attr, void* option);
int sceKernelDeleteMbx(SceUID mbxid);
int sceKernelSendMbx(SceUID mbxid, void* message);
int sceKernelReceiveMbx(SceUID mbxid, void** message, SceUInt* timeout);
int sceKernelReceiveMbxCB(SceUID mbxid, void** message, SceUInt* timeout);
int sceKernelPollMbx(SceUID mbxid, void** message);

// Callbacks.
SceUID sceKernelCreateCallback(const char* name, SceKernelCallbackFunction func, void* common);
int sceKernelDeleteCallback(SceUID cbid);
int sceKernelNotifyCallback(SceUID cbid, int arg);
int sceKernelCheckCallback();
int sceKernelReferCallbackStatus(SceUID cbid, SceKernelCallbackInfo* info);
int sceKernelRegisterExitCallback(SceUID cbid);

// Variable-size pools.
SceUID sceKernelCreateVpl(const char* name, int partition, SceUInt attr, SceSize size, void* option);
int sceKernelDeleteVpl(SceUID vplid);
int sceKernelAllocateVpl(SceUID vplid, SceSize size, void** data, SceUInt* timeout);
int sceKernelAllocateVplCB(SceUID vplid, SceSize size, void** data, SceUInt* timeout);
int sceKernelTryAllocateVpl(SceUID vplid, SceSize size, void** data);
int sceKernelFreeVpl(SceUID vplid, void* data);
int sceKernelReferVplStatus(SceUID vplid, SceKernelVplInfo* info);

// Fixed-size pools.
SceUID sceKernelCreateFpl(const char* name, int partition, SceUInt attr, SceSize blockSize, SceSize numBlocks,
                          void* option);
int sceKernelDeleteFpl(SceUID fplid);
int sceKernelAllocateFpl(SceUID fplid, void** data, SceUInt* timeout);
int sceKernelAllocateFplCB(SceUID fplid, void** data, SceUInt* timeout);
int sceKernelTryAllocateFpl(SceUID fplid, void** data);
int sceKernelFreeFpl(SceUID fplid, void* data);
int sceKernelReferFplStatus(SceUID fplid, SceKernelFplInfo* info);

// Partition memory.
SceUID sceKernelAllocPartitionMemory(int partition, const char* name, int type, SceSize size, void* addr);
int sceKernelFreePartitionMemory(SceUID blockid);
void* sceKernelGetBlockHeadAddr(SceUID blockid);
SceSize sceKernelMaxFreeMemSize();
SceSize sceKernelTotalFreeMemSize();
int sceKernelVolatileMemLock(int unknown, void** ptr, int* size);
int sceKernelVolatileMemTryLock(int unknown, void** ptr, int* size);
int sceKernelVolatileMemUnlock(int unknown);

// System time (microseconds since start).
SceUInt32 sceKernelGetSystemTimeLow();
SceInt64 sceKernelGetSystemTimeWide();
int sceKernelGetSystemTime(SceKernelSysClock* clock);

// Interrupts: disabling is a global critical section; the vertical blank has sub-interrupts 0..15.
int sceKernelCpuSuspendIntr();
void sceKernelCpuResumeIntr(int flags);
int sceKernelRegisterSubIntrHandler(int intrNo, int subIntrNo, void* handler, void* arg);
int sceKernelReleaseSubIntrHandler(int intrNo, int subIntrNo);
int sceKernelEnableSubIntr(int intrNo, int subIntrNo);
int sceKernelDisableSubIntr(int intrNo, int subIntrNo);

// Data cache: memory is coherent on the host, so these do nothing.
void sceKernelDcacheWritebackAll();
void sceKernelDcacheWritebackInvalidateAll();
void sceKernelDcacheWritebackRange(const void* p, SceSize size);
void sceKernelDcacheWritebackInvalidateRange(const void* p, SceSize size);
void sceKernelDcacheInvalidateRange(const void* p, SceSize size);

// Development hardware: no switches are on, the LEDs go nowhere.
SceUInt32 sceKernelGetGPI();
void sceKernelSetGPO(SceUInt32 value);

// Ends the program (exit status 0) after the at-exit hooks have run. Does not return.
[[noreturn]] void sceKernelExitGame();
