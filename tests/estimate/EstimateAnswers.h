// Every queue estimate of a session after every call, so that two ways of
// reaching them can be compared byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sha.h"
#include "support/OwnOrderWorld.h"

namespace shatest::est {

struct Session {
  std::vector<SHA_QUEUE_ESTIMATE> answers;  // after every call, every order
  int located = 0;
};

// The estimates of account kAcctA's orders 1 to `orders`, appended to s.
inline void ReadAll(int orders, Session* s) {
  for (int ord_no = 1; ord_no <= orders; ++ord_no) {
    SHA_QUEUE_ESTIMATE out;
    std::memset(&out, 0, sizeof out);
    out.size = sizeof out;
    s->located += sha_get_queue_estimate(own::kAcctA, ord_no, &out) == 1;
    s->answers.push_back(out);
  }
}

// Every answer of the session byte for byte, with more than `located` of
// them located (so the comparison is not of empty answers).
inline void ExpectSameAnswers(const Session& ref, const Session& other,
                              int located, unsigned seed) {
  ASSERT_EQ(ref.answers.size(), other.answers.size());
  EXPECT_GT(ref.located, located) << "seed " << seed;
  EXPECT_EQ(ref.located, other.located) << "seed " << seed;
  size_t differing = 0, first = ref.answers.size();
  for (size_t i = 0; i < ref.answers.size(); ++i)
    if (std::memcmp(&ref.answers[i], &other.answers[i],
                    sizeof(SHA_QUEUE_ESTIMATE)) != 0) {
      ++differing;
      if (first == ref.answers.size()) first = i;
    }
  EXPECT_EQ(differing, 0u) << "seed " << seed << ", first at " << first;
}

}  // namespace shatest::est
