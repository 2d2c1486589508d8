// The strict JSON reader: repeated members are faults with their path, syntax faults keep their
// line and column, and strings quoted back in messages stay short.
#include "platform/Json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fw {
namespace {

TEST(Json, RepeatedMembersAreFoundWithTheirPath) {
  struct Case {
    const char* text;
    const char* where;  // empty: the text is accepted
  };
  const std::vector<Case> cases = {
      {R"({"a": 1, "b": 2})", ""},
      {R"({"a": {"x": 1}, "b": {"x": 2}})", ""},  // the same key in two objects is fine
      {R"({"a": 1, "a": 2})", "a"},
      {R"({"a": [1, {"b": 2, "b": 3}]})", "a[1].b"},
      {R"({"a": [[1], [2, {"x": 1}], {"c": 1, "d": {"e": 1, "e": 2}}]})", "a[2].d.e"},
      {R"([{"k": 1}, {"k": 1, "k": 1}])", "[1].k"},
      {R"({"k": {"a": 1}, "k": 2})", "k"},
      {R"({"\u0041": 1, "A": 2})", "A"},  // one key, however it is written
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JsonFault fault;
    const Result<nlohmann::json> plain = ParseJsonStrict<nlohmann::json>(c.text, &fault);
    const Result<nlohmann::ordered_json> ordered = ParseJsonStrict<nlohmann::ordered_json>(c.text);
    EXPECT_EQ(ordered.Ok(), plain.Ok());
    if (std::string(c.where).empty()) {
      EXPECT_TRUE(plain.Ok()) << plain.Error();
      continue;
    }
    ASSERT_FALSE(plain.Ok());
    EXPECT_EQ(fault.where, c.where);
    EXPECT_NE(fault.what.find("repeats the member"), std::string::npos) << fault.what;
    EXPECT_EQ(plain.Error(), fault.where + ": " + fault.what);
  }
}

TEST(Json, SyntaxFaultsSayLineAndColumn) {
  JsonFault fault;
  EXPECT_FALSE(ParseJsonStrict<>("{\n  \"a\": [1, 2\n}", &fault).Ok());
  EXPECT_EQ(fault.where, "line 3, column 1");
  EXPECT_NE(fault.what.find("not valid JSON"), std::string::npos);
  EXPECT_FALSE(ParseJsonStrict<>("", &fault).Ok());
  EXPECT_EQ(fault.where, "line 1, column 1");
}

TEST(Json, QuotedStringsAreCutOnACharacterAndSayTheirLength) {
  EXPECT_EQ(QuoteText("basin"), "\"basin\"");
  EXPECT_EQ(ClipText(std::string(41, 'x')), std::string(40, 'x') + "... (41 bytes)");
  // A two-byte character across the cut is left out whole, never halved.
  const std::string text = std::string(39, 'x') + "\xC3\xA9" + "tail";
  EXPECT_EQ(ClipText(text), std::string(39, 'x') + "... (45 bytes)");
  const std::string huge(1000000, 'z');
  EXPECT_LT(QuoteText(huge).size(), 70u);
  EXPECT_NE(QuoteText(huge).find("(1000002 bytes)"), std::string::npos);
}

}  // namespace
}  // namespace fw
