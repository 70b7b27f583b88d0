// How each character's motions play: looping from the start with a blend, once to an end frame,
// or looping a section. The data writer gives every motion file at least the frames named here.
#pragma once

#include <string>
#include <vector>

constexpr int kBtlMotions = 16;        // motions 0..15 of every character
constexpr float kBtlMotionFps = 60.0f; // frames a second of the motion files

enum BtlMotionWay { kMotionLoop, kMotionOnce, kMotionSection };

struct BtlMotionPlay {
  BtlMotionWay way;
  float endFrame;   // frames; the end of a once or a section
  float blend;      // seconds
};

BtlMotionPlay BtlMotionOf(int chara, int motion);
// Frames a motion file of the character lasts at least.
float BtlMotionFrames(int chara, int motion);

// The motion files of a character's model ("man_white_wait.qms.qmm"), in the order of the motion
// slots the control plays: the heroes' ten, the monsters' ten, the custom forms' and other rival
// heroes' thirteen, the bosses' nine (eleven for character 28). The data writer writes them and
// the battle loads them into the character's model.
std::vector<std::string> BtlMotionFiles(int chara);
