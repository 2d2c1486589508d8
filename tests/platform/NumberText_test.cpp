// The portable reader of decimal numbers takes what std::from_chars takes, and nothing more.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>

#include "platform/NumberText.h"

namespace fw {
namespace {

// Checks both halves of ParseDouble's answer: whether the whole text was taken as a number, and
// which value came out. Each Case row runs as its own parameterized test, and where ok is false
// the value is only a filler that is not compared. A second test, built only where the library
// offers std::from_chars for doubles, takes its expectations from that function instead of from
// written values.
struct Case {
  const char* text;
  bool ok;
  double value;
};

class ParseDoubleCase : public ::testing::TestWithParam<Case> {};

TEST_P(ParseDoubleCase, ReadsLikeTheStandardForm) {
  const Case& c = GetParam();
  const std::optional<double> got = ParseDouble(c.text);
  ASSERT_EQ(got.has_value(), c.ok) << '"' << c.text << '"';
  // A refused text has no value, and dereferencing the empty optional below would be undefined.
  if (!c.ok) return;
  // NaN compares unequal to itself, so EXPECT_EQ would fail on the right answer.
  if (std::isnan(c.value)) {
    EXPECT_TRUE(std::isnan(*got)) << '"' << c.text << '"';
  } else {
    EXPECT_EQ(*got, c.value) << '"' << c.text << '"';
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseDoubleCase,
                         ::testing::Values(Case{"12", true, 12}, Case{"0.5", true, 0.5},
                                           Case{"-3.25", true, -3.25}, Case{"1e3", true, 1000},
                                           Case{".5", true, 0.5}, Case{"5.", true, 5},
                                           Case{"2E-2", true, 0.02}, Case{"inf", true, INFINITY},
                                           Case{"-Infinity", true, -INFINITY}, Case{"nan", true, NAN},
                                           Case{"1e999", false, 0}, Case{"", false, 0}, Case{" 5", false, 0},
                                           Case{"5 ", false, 0}, Case{"+5", false, 0}, Case{"0x10", false, 0},
                                           Case{"1e", false, 0}, Case{"1.2.3", false, 0},
                                           Case{"abc", false, 0}, Case{"-", false, 0}, Case{"3s", false, 0}));

#if defined(__cpp_lib_to_chars) || (defined(__GLIBCXX__) && __GNUC__ >= 11)
// On the desktop the standard reader is there to compare against, case by case.
TEST(ParseDouble, AgreesWithFromChars) {
  for (const char* text :
       {"12", "0.5", "-3.25", "1e3",  ".5", "5.",    "2E-2", "inf", "-Infinity", "1e999", "",
        " 5", "5 ",  "+5",    "0x10", "1e", "1.2.3", "abc",  "-",   "3s",        "1e-5",  "720.0"}) {
    const std::string s(text);
    double want = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), want);
    // from_chars reports success for a number followed by other text: 3s gives 3 with ptr left on
    // the s. Comparing ptr with the end turns that into a refusal.
    const bool standard = ec == std::errc() && ptr == s.data() + s.size() && !s.empty();
    const std::optional<double> got = ParseDouble(s);
    ASSERT_EQ(got.has_value(), standard) << '"' << text << '"';
    if (standard && !std::isnan(want)) {
      EXPECT_EQ(*got, want) << '"' << text << '"';
    }
  }
}
#endif

}  // namespace
}  // namespace fw
