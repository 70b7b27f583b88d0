// Entry of every GoogleTest program: each test process gets a temporary folder of its own, so the
// tests CTest runs side by side, and the test runs of several build trees on one machine, never
// write to the same files. TMPDIR (std::filesystem::temp_directory_path, mkstemp) and TEST_TMPDIR
// (testing::TempDir) point into it, also for the modules a test starts; it is removed at the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  std::string pattern = std::filesystem::temp_directory_path() / "collection-test-XXXXXX";
  if (!mkdtemp(pattern.data())) return 2;
  setenv("TMPDIR", pattern.c_str(), 1);
  setenv("TEST_TMPDIR", (pattern + "/").c_str(), 1);
  const int status = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(pattern, ignored);
  return status;
}
