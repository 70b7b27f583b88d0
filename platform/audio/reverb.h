// The SAS effect: a stereo reverb on the voices' wet sends. Types 0..8 are room, small, medium and
// large studio, hall, space, echo, delay and pipe; -1 is off. The room types are damped comb
// filters followed by all-pass filters, echo and delay one feedback delay line set by the delay
// and feedback parameters. Integer arithmetic with every feedback gain below one, so the output
// always decays once the input stops.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::audio {

class Reverb {
 public:
  static constexpr int kOff = -1;
  static constexpr int kMaxType = 8;

  Reverb();
  void setType(int type);
  // delay and feedback 0..127 (echo and delay types).
  void setParam(int delay, int feedback);
  // Adds the reverb of `input` (stereo, wet sends) into `output` (stereo) at volume 0..4096.
  void process(const int32_t* input, int32_t* output, int frames, int volumeLeft, int volumeRight);
  void clear();

 private:
  struct Line {
    std::vector<int32_t> buffer;
    int length = 1;
    int index = 0;
    int32_t lowpass = 0;
  };
  static constexpr int kCombs = 4;
  static constexpr int kAllpasses = 2;

  int32_t channel(int side, int32_t in);
  void configure();

  int type_ = kOff;
  int delay_ = 0;
  int feedback_ = 0;
  int32_t combGain_ = 0;   // of 32768
  int32_t damping_ = 0;    // of 32768
  Line combs_[2][kCombs];
  Line allpasses_[2][kAllpasses];
  Line echo_[2];
};

}  // namespace platform::audio
