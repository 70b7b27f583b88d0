// The table games' ad-hoc layer object. Only its lifetime is used so far: the frame functions
// create it for network play and delete it when the match or the configuration ends.
#pragma once

class AdhocManager {
 public:
  AdhocManager();
  virtual ~AdhocManager();
  AdhocManager(const AdhocManager&) = delete;
  AdhocManager& operator=(const AdhocManager&) = delete;
};
