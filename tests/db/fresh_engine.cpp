// Linked into every test program of the database engine: each test starts on a
// fresh engine (engine.h), whatever ran before it and in whatever order.
#include <gtest/gtest.h>

#include "db/engine.h"

namespace {

class FreshEngine : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { db::ResetEngine(); }
};

// Appended before main runs the tests; the listener list owns it.
[[maybe_unused]] const bool kInstalled =
    (::testing::UnitTest::GetInstance()->listeners().Append(new FreshEngine), true);

}  // namespace
