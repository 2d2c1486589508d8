// The JSON written straight into a string must be the library's compact dump, byte for byte:
// the game's files and report lines were always written that way.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/JsonText.h"

namespace fw {
namespace {

std::string Library(const std::string& s) {
  return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

TEST(JsonText, AStringIsTheLibrarysDump) {
  const std::string cases[] = {
      "",
      "Level12",
      "a \"quoted\" word",
      "back\\slash",
      "tab\tnew\nline\rfeed\f\b",
      std::string("nul\0inside", 10),
      "\x01\x1f controls",
      "\x7f delete",
      "caf\xc3\xa9 \xe2\x80\x99 \xc2\xa0",
      "cut \xc3",
      "not utf-8 \xff\xfe",
      "/slash/",
  };
  for (const std::string& s : cases) {
    SCOPED_TRACE(s);
    std::string out = "x";
    json_text::AppendString(out, s);
    EXPECT_EQ(out, "x" + Library(s));
  }
}

TEST(JsonText, AnIntIsTheLibrarysDump) {
  for (long long n : {0LL, 7LL, -1LL, 2147483647LL, -2147483648LL, -9223372036854775807LL - 1}) {
    std::string out;
    json_text::AppendInt(out, n);
    EXPECT_EQ(out, nlohmann::json(n).dump());
  }
}

TEST(JsonText, AScratchStringComesBackEmptyWithItsRoom) {
  std::string& a = json_text::Scratch(json_text::kLogLine, 300);
  a.assign("left over");
  const char* room = a.data();
  std::string& b = json_text::Scratch(json_text::kLogLine, 300);
  EXPECT_EQ(&a, &b);
  EXPECT_TRUE(b.empty());
  EXPECT_GE(b.capacity(), 300u);
  EXPECT_EQ(b.data(), room);  // the same room, not a new one
  EXPECT_NE(&json_text::Scratch(json_text::kRecord), &b);
}

}  // namespace
}  // namespace fw
