// Each test starts from a freshly constructed engine, as after a load.
#pragma once

#include <gtest/gtest.h>

namespace shatest {

// Destroys the engine and builds it again in its static storage.
void RebuildEngine();

class FreshEngine : public ::testing::Test {
 protected:
  void SetUp() override { RebuildEngine(); }
  void TearDown() override { RebuildEngine(); }
};

}  // namespace shatest
