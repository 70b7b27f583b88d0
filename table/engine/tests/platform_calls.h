// What the reader, the module loader and the media lock ask of the platform, recorded by linker
// wrappers around the platform calls (platform_calls.cpp), with failures to inject.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/kernel/types.h"

namespace calls {

struct LoadedModule {
  std::string path;
  SceUID partition;  // text partition of the load option, -1 without one
  SceSize optionSize;
  int access;
};

struct Semaphore {
  std::string name;
  SceUInt attr;
  int initCount, maxCount;
  SceUID id;
};

struct Record {
  std::vector<std::string> opens;
  std::vector<SceSize> reads;  // bytes asked for
  std::vector<int> lockStateInCalls;  // the media semaphore's poll result inside each open and read
  std::vector<LoadedModule> loads;
  std::map<SceUID, std::string> moduleIds;
  std::vector<std::string> stops, unloads;  // module paths
  std::vector<Semaphore> semaphores;

  // Failures to inject: the next `openFailures` opens answer openError, the next `loadFailures`
  // loads answer an error, the start of startFailPath answers kErrorModuleAlreadyStarted, reads
  // answer 0 bytes while zeroReads is set, and the first read waits readDelayUs before it is made
  // (a slow medium, during which an input script can take the disc out).
  int openFailures = 0;
  int openError = 0;
  int loadFailures = 0;
  std::string startFailPath;
  bool zeroReads = false;
  SceUInt readDelayUs = 0;
};

// Cleared by each test.
Record& recorded();

}  // namespace calls
