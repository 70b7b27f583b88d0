// The module's contact sheet: a headless run's screenshot is kept under a name of its own beside
// the others, and the sheet is drawn again from every screenshot kept so far, so that it shows
// every mode's screens whichever of the tests ran last.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tools/contact_sheet/contact_sheet.h"

namespace dicer_test {

inline void KeepForSheet(const std::string& shot, const std::string& name) {
  const std::filesystem::path folder = DICER_SHEET_SHOTS;
  if (!std::filesystem::exists(shot)) return;  // the run broke off; its own checks say so
  EXPECT_TRUE(tools::contact_sheet::KeepShot(shot, folder.string(), name));
  EXPECT_TRUE(tools::contact_sheet::WriteModuleSheet("dicer", folder.string()));
}

}  // namespace dicer_test
