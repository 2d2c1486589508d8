/*
 * Checks that a Result carries either a value or an error message, using two small functions that
 * succeed or fail on demand.
 */
#include "platform/Result.h"

#include <gtest/gtest.h>

#include <string>

namespace fw {
namespace {

Result<int> Half(int n) {
  if (n % 2 != 0) return Fail("odd: " + std::to_string(n));
  return n / 2;
}

Result<void> Check(bool good) {
  if (!good) return Fail("not good");
  return {};
}

TEST(Result, CarriesAValueOrAMessage) {
  const Result<int> ok = Half(8);
  ASSERT_TRUE(ok);
  EXPECT_EQ(*ok, 4);
  EXPECT_EQ(ok.Error(), "");
  const Result<int> bad = Half(3);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.Error(), "odd: 3");
  EXPECT_EQ(bad.ValueOr(-1), -1);
}

TEST(Result, AStringValueIsNotTakenForAFailure) {
  // Value and error message are both text here; a plain string must still count as success, and
  // failure needs Fail.
  const Result<std::string> r = std::string("text");
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, "text");
}

TEST(Result, VoidSaysOnlyWhetherItWorked) {
  EXPECT_TRUE(Check(true));
  const Result<void> bad = Check(false);
  EXPECT_FALSE(bad);
  EXPECT_EQ(bad.Error(), "not good");
}

}  // namespace
}  // namespace fw
