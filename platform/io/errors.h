// Result codes of the console's file, disc and module services. Errors of a file system carry the
// C error number in the low bits (0x8001xxxx); errors of the I/O manager itself are 0x800203xx.
#pragma once

#include "platform/kernel/types.h"

namespace sce {

// Results are handed back as plain int. A literal such as 0x80010002 does not fit a 32-bit int, so
// it starts as unsigned and the cast keeps its bits while making it negative (-2147418110 here).
// Callers rely on that sign: tests such as "r < 0" tell an error from a descriptor, a byte count
// or 0.
constexpr int kErrnoFileNotFound = static_cast<int>(0x80010002);
constexpr int kErrnoIo = static_cast<int>(0x80010005);
constexpr int kErrnoBadFile = static_cast<int>(0x80010009);
constexpr int kErrnoNoMemory = static_cast<int>(0x8001000C);
constexpr int kErrnoAccess = static_cast<int>(0x8001000D);
constexpr int kErrnoBusy = static_cast<int>(0x80010010);
constexpr int kErrnoFileExists = static_cast<int>(0x80010011);
constexpr int kErrnoCrossDevice = static_cast<int>(0x80010012);
constexpr int kErrnoNoDevice = static_cast<int>(0x80010013);
constexpr int kErrnoNotDirectory = static_cast<int>(0x80010014);
constexpr int kErrnoIsDirectory = static_cast<int>(0x80010015);
constexpr int kErrnoInvalid = static_cast<int>(0x80010016);
constexpr int kErrnoTooManyFiles = static_cast<int>(0x80010018);
constexpr int kErrnoFileTooBig = static_cast<int>(0x8001001B);
constexpr int kErrnoNoSpace = static_cast<int>(0x8001001C);
constexpr int kErrnoReadOnly = static_cast<int>(0x8001001E);
// The low digits are the console's own numbering, not the host's: 0x5A is 90, while Linux gives
// ENOTEMPTY the number 39. A host errno therefore has to be translated by hostError and cannot
// simply be added to 0x80010000.
constexpr int kErrnoNotEmpty = static_cast<int>(0x8001005A);
constexpr int kErrnoNameTooLong = static_cast<int>(0x8001005B);

// The descriptor calls answer with this group when the table is full or a descriptor is unknown. A
// known descriptor used against its access mode gets kErrnoBadFile instead.
constexpr int kErrorIoTooManyFiles = static_cast<int>(0x80020320);
constexpr int kErrorIoNoDevice = static_cast<int>(0x80020321);
constexpr int kErrorIoCrossDevice = static_cast<int>(0x80020322);
constexpr int kErrorIoBadFile = static_cast<int>(0x80020323);
constexpr int kErrorIoInvalid = static_cast<int>(0x80020324);
constexpr int kErrorIoUnsupported = static_cast<int>(0x80020325);
constexpr int kErrorIoAsyncBusy = static_cast<int>(0x80020329);
constexpr int kErrorIoNoAsync = static_cast<int>(0x8002032A);
constexpr int kErrorIoNoCwd = static_cast<int>(0x8002032C);
constexpr int kErrorIoNameTooLong = static_cast<int>(0x8002032D);

// Disc drive.
constexpr int kErrorUmdNotReady = static_cast<int>(0x80210001);
// Answered for disc files while the disc is out; a missing Memory Stick gives kErrorIoNoDevice.
constexpr int kErrorUmdNoMedium = static_cast<int>(0x80210003);

// Module manager.
constexpr int kErrorUnknownModule = static_cast<int>(0x8002012E);
constexpr int kErrorModuleAlreadyStarted = static_cast<int>(0x80020132);
constexpr int kErrorModuleNotStarted = static_cast<int>(0x80020133);
constexpr int kErrorModuleAlreadyStopped = static_cast<int>(0x80020134);
constexpr int kErrorModuleNotStopped = static_cast<int>(0x80020136);
constexpr int kErrorUnsupportedPrxType = static_cast<int>(0x80020148);

// Utility module loading.
constexpr int kErrorUtilityBadModule = static_cast<int>(0x80111101);
constexpr int kErrorUtilityModuleLoaded = static_cast<int>(0x80111102);
constexpr int kErrorUtilityModuleNotLoaded = static_cast<int>(0x80111103);

}  // namespace sce
