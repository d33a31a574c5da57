#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "sha.h"
#include "sha_capture.h"

namespace {

// The version the build states once, in its project() line.
std::string ProjectVersion() { return SHA_PROJECT_VERSION; }

TEST(Version, IsTheProjectsVersionAndTheCaptureFormat) {
  const SHA_VERSION_INFO* v = sha_version();
  ASSERT_NE(v, nullptr);
  char text[64];
  std::snprintf(text, sizeof text, "%d.%d.%d", v->major, v->minor, v->patch);
  EXPECT_EQ(text, ProjectVersion());
  EXPECT_EQ(v->capture_format, static_cast<int32_t>(SHA_CAPTURE_VERSION));
  // A static record: the same pointer every time, so a host may keep it.
  EXPECT_EQ(sha_version(), v);
}

// The changelog's newest entry is this version's, so no version goes out
// without saying what it changed.
TEST(Version, ChangelogStartsWithThisVersion) {
  std::ifstream in(SHA_CHANGELOG);
  ASSERT_TRUE(in) << SHA_CHANGELOG;
  std::string line;
  while (std::getline(in, line) && line.rfind("## ", 0) != 0) {
  }
  EXPECT_EQ(line.substr(0, 3 + ProjectVersion().size() + 1),
            "## " + ProjectVersion() + " ")
      << line;
}

}  // namespace
