// Basic types and result codes of the console's kernel services, as the system's code uses them.
// Results are 32-bit: 0 or a positive value for success, a negative code (top bit set) for failure.
#pragma once

#include <cstdint>

using SceUID = int32_t;
using SceSize = uint32_t;
using SceSSize = int32_t;
using SceUInt = uint32_t;
using SceInt32 = int32_t;
using SceUInt32 = uint32_t;
using SceInt64 = int64_t;
using SceUInt64 = uint64_t;
using SceUChar = uint8_t;
using SceUShort16 = uint16_t;
using SceBool = int32_t;

// Entry of a kernel thread: the argument block's size and its address on the thread's own stack.
using SceKernelThreadEntry = int (*)(SceSize args, void* argp);
// A callback: the notification count, the last notification argument and the creator's word.
using SceKernelCallbackFunction = int (*)(int count, int arg, void* common);
// A sub-interrupt handler: the sub-interrupt number and the registered argument.
using SceKernelSubIntrHandler = int (*)(int subIntr, void* arg);

// A 64-bit microsecond count split into two words.
struct SceKernelSysClock {
  SceUInt32 low;
  SceUInt32 hi;
};

namespace sce {

// Kernel result codes.
constexpr int kOk = 0;
constexpr int kErrorError = static_cast<int>(0x80020001);
constexpr int kErrorNotImplemented = static_cast<int>(0x80020002);
constexpr int kErrorIllegalContext = static_cast<int>(0x80020064);
constexpr int kErrorIllegalIntrCode = static_cast<int>(0x80020065);
constexpr int kErrorFoundHandler = static_cast<int>(0x80020067);
constexpr int kErrorNotFoundHandler = static_cast<int>(0x80020068);
constexpr int kErrorIllegalPermission = static_cast<int>(0x800200D1);
constexpr int kErrorIllegalArgument = static_cast<int>(0x800200D2);
constexpr int kErrorIllegalAddress = static_cast<int>(0x800200D3);
constexpr int kErrorIllegalPartition = static_cast<int>(0x800200D6);
constexpr int kErrorIllegalMemBlockType = static_cast<int>(0x800200D8);
constexpr int kErrorMemBlockAllocFailed = static_cast<int>(0x800200D9);
constexpr int kErrorUnknownUid = static_cast<int>(0x800200CB);
constexpr int kErrorNoMemory = static_cast<int>(0x80020190);
constexpr int kErrorIllegalAttr = static_cast<int>(0x80020191);
constexpr int kErrorIllegalEntry = static_cast<int>(0x80020192);
constexpr int kErrorIllegalPriority = static_cast<int>(0x80020193);
constexpr int kErrorIllegalStackSize = static_cast<int>(0x80020194);
constexpr int kErrorIllegalMode = static_cast<int>(0x80020195);
constexpr int kErrorIllegalMask = static_cast<int>(0x80020196);
constexpr int kErrorIllegalThreadId = static_cast<int>(0x80020197);
constexpr int kErrorUnknownThreadId = static_cast<int>(0x80020198);
constexpr int kErrorUnknownSemaId = static_cast<int>(0x80020199);
constexpr int kErrorUnknownEventFlagId = static_cast<int>(0x8002019A);
constexpr int kErrorUnknownMessageBoxId = static_cast<int>(0x8002019B);
constexpr int kErrorUnknownVplId = static_cast<int>(0x8002019C);
constexpr int kErrorUnknownFplId = static_cast<int>(0x8002019D);
constexpr int kErrorUnknownCallbackId = static_cast<int>(0x800201A1);
constexpr int kErrorDormant = static_cast<int>(0x800201A2);
constexpr int kErrorSuspend = static_cast<int>(0x800201A3);
constexpr int kErrorNotDormant = static_cast<int>(0x800201A4);
constexpr int kErrorNotSuspend = static_cast<int>(0x800201A5);
constexpr int kErrorNotWait = static_cast<int>(0x800201A6);
constexpr int kErrorCanNotWait = static_cast<int>(0x800201A7);
constexpr int kErrorWaitTimeout = static_cast<int>(0x800201A8);
constexpr int kErrorWaitCancel = static_cast<int>(0x800201A9);
constexpr int kErrorReleaseWait = static_cast<int>(0x800201AA);
constexpr int kErrorThreadTerminated = static_cast<int>(0x800201AC);
constexpr int kErrorSemaZero = static_cast<int>(0x800201AD);
constexpr int kErrorSemaOverflow = static_cast<int>(0x800201AE);
constexpr int kErrorEventFlagCondition = static_cast<int>(0x800201AF);
constexpr int kErrorEventFlagMulti = static_cast<int>(0x800201B0);
constexpr int kErrorEventFlagIllegalPattern = static_cast<int>(0x800201B1);
constexpr int kErrorMessageBoxNoMessage = static_cast<int>(0x800201B2);
constexpr int kErrorWaitDelete = static_cast<int>(0x800201B5);
constexpr int kErrorIllegalMemBlock = static_cast<int>(0x800201B6);
constexpr int kErrorIllegalMemSize = static_cast<int>(0x800201B7);
constexpr int kErrorIllegalCount = static_cast<int>(0x800201BD);
constexpr int kErrorVolatileMemInUse = static_cast<int>(0x802B0200);

// Display result codes.
constexpr int kErrorInvalidPointer = static_cast<int>(0x80000103);
constexpr int kErrorInvalidSize = static_cast<int>(0x80000104);
constexpr int kErrorInvalidFormat = static_cast<int>(0x80000106);
constexpr int kErrorInvalidValue = static_cast<int>(0x800001FE);
constexpr int kErrorInvalidMode = static_cast<int>(0x80000107);

}  // namespace sce
