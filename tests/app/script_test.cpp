#include <gtest/gtest.h>

#include "app/script.h"

namespace {

TEST(ScriptParse, AcceptsEveryVerbWithCommentsAndBlankLines) {
  std::optional<app::ScriptError> err;
  auto lines = app::parseScript(
      "# warm-up\n"
      "0.5 click Btn_Play   # the hall\n"
      "\n"
      "1 press Btn_Left\n1 release Btn_Left\n"
      "2 touch 100 200\n2.5 untouch\n"
      "3 tilt 0.3\n3 tilt 0.1 0.2 -0.9\n"
      "4 key Left down\n4.5 key Left up\n"
      "5 host onVedioResult 1\n5 host getLeaderboardScore\n"
      "6 ads close\n7 quit\n",
      err);
  ASSERT_FALSE(err) << err->message();
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[0].verb, app::Verb::Click);
  EXPECT_EQ(lines[0].name, "Btn_Play");
  EXPECT_EQ(lines[0].lineNo, 2);
  EXPECT_FLOAT_EQ(lines[3].x, 100);
  EXPECT_FLOAT_EQ(lines[3].y, 200);
  EXPECT_FLOAT_EQ(lines[5].x, 0.3f);
  EXPECT_FLOAT_EQ(lines[5].z, 0.0f);
  EXPECT_FLOAT_EQ(lines[6].z, -0.9f);
  EXPECT_TRUE(lines[7].down);
  EXPECT_FALSE(lines[8].down);
  EXPECT_EQ(lines[9].arg, "1");
  EXPECT_EQ(lines[10].arg, "");
  EXPECT_EQ(lines[12].verb, app::Verb::Quit);
}

TEST(ScriptParse, RejectsMalformedLinesWithTheirNumber) {
  struct Case { const char* text; int line; const char* reason; };
  const Case cases[] = {
      {"x click A\n", 1, "not a time"},
      {"-1 quit\n", 1, "not a time"},
      {"1 quit\n0.5 quit\n", 2, "goes back"},
      {"1\n", 1, "verb is missing"},
      {"# ok\n1 jump\n", 2, "unknown verb"},
      {"1 click\n", 1, "one button name"},
      {"1 click A B\n", 1, "one button name"},
      {"1 touch 3\n", 1, "two numbers"},
      {"1 touch a b\n", 1, "two numbers"},
      {"1 untouch 4\n", 1, "takes nothing"},
      {"1 tilt\n", 1, "tilt takes"},
      {"1 tilt 1 2 3 4\n", 1, "tilt takes"},
      {"1 tilt 0.1 up\n", 1, "not a number"},
      {"1 key Left\n", 1, "NAME down|up"},
      {"1 key Left sideways\n", 1, "NAME down|up"},
      {"1 key NoSuchKey down\n", 1, "unknown key name"},
      {"1 host\n", 1, "METHOD"},
      {"1 ads maybe\n", 1, "ok|close|fail"},
      {"1 quit now\n", 1, "takes nothing"},
      {"1e999 quit\n", 1, "not a time"},
  };
  for (const auto& c : cases) {
    std::optional<app::ScriptError> err;
    auto lines = app::parseScript(c.text, err);
    ASSERT_TRUE(err) << c.text;
    EXPECT_EQ(err->lineNo, c.line) << c.text;
    EXPECT_NE(err->reason.find(c.reason), std::string::npos) << c.text << " -> " << err->reason;
    EXPECT_TRUE(lines.empty());
  }
}

}  // namespace
