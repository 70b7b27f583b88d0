// Result codes of the console's audio services: output channels, the SAS voice core and the ATRAC
// decoder. A bad pointer answers the kernel's illegal-address code, as every platform call does.
#pragma once

#include "platform/kernel/types.h"

namespace sce {

// Output channels.
constexpr int kErrorAudioChannelNotInit = static_cast<int>(0x80260001);
// Answered when a reserve names a channel that is already held. A reserve for any free channel
// does not meet it, as its search skips held ones.
constexpr int kErrorAudioChannelBusy = static_cast<int>(0x80260002);
// The index lies outside 0..7. Reserving lets kAudioNextChannel (-1) through, while the other
// channel calls refuse it with this code.
constexpr int kErrorAudioInvalidChannel = static_cast<int>(0x80260003);
// Comes only from the search for any free channel, once all eight are reserved.
constexpr int kErrorAudioNoChannelsAvailable = static_cast<int>(0x80260005);
// Concerns the sample count, not the buffer: it must be a multiple of 64 within 64..65472, so 0
// and 100 both get this code.
constexpr int kErrorAudioOutputSampleDataSizeNotAligned = static_cast<int>(0x80260006);
// The format is neither 0x00 (stereo) nor 0x10 (mono).
constexpr int kErrorAudioInvalidFormat = static_cast<int>(0x80260007);
constexpr int kErrorAudioChannelNotReserved = static_cast<int>(0x80260008);
// Either side lies outside 0..0xFFFF. The call then returns before it queues a block or changes
// the volume of queued ones.
constexpr int kErrorAudioInvalidVolume = static_cast<int>(0x8026000B);

// SAS voice core.
constexpr int kErrorSasInvalidGrain = static_cast<int>(0x80420001);
constexpr int kErrorSasInvalidMaxVoices = static_cast<int>(0x80420002);
constexpr int kErrorSasInvalidOutputMode = static_cast<int>(0x80420003);
constexpr int kErrorSasInvalidSampleRate = static_cast<int>(0x80420004);
constexpr int kErrorSasBadAddress = static_cast<int>(0x80420005);
constexpr int kErrorSasInvalidVoice = static_cast<int>(0x80420010);
constexpr int kErrorSasInvalidNoiseClock = static_cast<int>(0x80420011);
constexpr int kErrorSasInvalidParameter = static_cast<int>(0x80420014);
constexpr int kErrorSasInvalidVolume = static_cast<int>(0x80420018);
constexpr int kErrorSasInvalidSize = static_cast<int>(0x8042001A);
constexpr int kErrorSasRevInvalidType = static_cast<int>(0x80420020);
constexpr int kErrorSasRevInvalidFeedback = static_cast<int>(0x80420021);
constexpr int kErrorSasRevInvalidDelay = static_cast<int>(0x80420022);
constexpr int kErrorSasRevInvalidVolume = static_cast<int>(0x80420023);
constexpr int kErrorSasNotInit = static_cast<int>(0x80420100);
constexpr int kErrorSasAlreadyInit = static_cast<int>(0x80420101);

// ATRAC decoder.
constexpr int kErrorAtracParamFail = static_cast<int>(0x80630001);
constexpr int kErrorAtracApiFail = static_cast<int>(0x80630002);
// Calls that hand out an id return it in the same int as these codes. The codes have the top bit
// set and so are negative, which is how a caller tells a refusal from an id.
constexpr int kErrorAtracNoAtracId = static_cast<int>(0x80630003);
constexpr int kErrorAtracBadCodecType = static_cast<int>(0x80630004);
constexpr int kErrorAtracBadAtracId = static_cast<int>(0x80630005);
constexpr int kErrorAtracUnknownFormat = static_cast<int>(0x80630006);
constexpr int kErrorAtracWrongCodecType = static_cast<int>(0x80630007);
constexpr int kErrorAtracBadCodecParams = static_cast<int>(0x80630008);
constexpr int kErrorAtracNoData = static_cast<int>(0x80630010);
constexpr int kErrorAtracSizeTooSmall = static_cast<int>(0x80630011);
constexpr int kErrorAtracAddDataTooBig = static_cast<int>(0x80630018);
constexpr int kErrorAtracNoLoopInformation = static_cast<int>(0x80630021);
constexpr int kErrorAtracBufferIsEmpty = static_cast<int>(0x80630023);
constexpr int kErrorAtracAllDataDecoded = static_cast<int>(0x80630024);

}  // namespace sce
