#include <gtest/gtest.h>

#include <cstdio>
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

}  // namespace
