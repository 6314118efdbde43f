/*
 * Feeds script text to the parser and checks the two things it hands back, the list of parsed
 * lines and an optional error. Accepted text is checked field by field through the index of each
 * line. Refused text must give the right line number and reason, an empty list and a message fit
 * for a terminal. Nothing is launched here, the parser is called directly.
 */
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
  // A tilt may give one number or three. With one, x is 0.3 and z falls back to 0; the next line
  // gives all three, so its z is -0.9.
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
      {"1 untouch x\n", 1, "takes nothing"},
      {"1 touch 3 4 12\n", 1, "finger 0-9"},
      {"1 touch 1e39 4\n", 1, "two numbers"},  // finite as a double, infinite as the float it becomes
      {"1 frame\n", 1, "frame's time"},
      {"1 frame -0.1\n", 1, "frame's time"},
      {"1 pad 3 0 0\n", 1, "button mask and six axes"},
      {"1 pad 3 0 0 0 0 0 2\n", 1, "axis from -1 to 1"},
      {"1 tilt\n", 1, "tilt takes"},
      {"1 tilt 1 2 3 4\n", 1, "tilt takes"},
      {"1 tilt 0.1 up\n", 1, "not a number"},
      {"1 tilt 0.1 -1e39\n", 1, "not a number"},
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
    // One bad line refuses the whole script: in the "goes back" case the good first line is not
    // returned either.
    EXPECT_TRUE(lines.empty());
  }
}

TEST(ScriptParse, ErrorsQuoteAShortEscapedPieceOfTheLine) {
  struct Case { const char* name; std::string text; const char* shows; };
  // The NUL case passes its length, 8, because a string built from the bare literal would end at
  // the NUL. The long word is 10 << 20 = 10485760 bytes, the count its message must show.
  const Case cases[] = {
      {"a 10 MB word", "1 " + std::string(10u << 20, 'w') + "\n", "(10485760 bytes)"},
      {"terminal escapes", "1 jump\x1b[2J\x07\n", "\"jump\\x1b[2J\\x07\""},
      {"a NUL", std::string("1 ju\0mp\n", 8), "\"ju\\x00mp\""},
      {"bytes that are not UTF-8", "1 \xff\xfe\xc3\n", "\"\\xff\\xfe\\xc3\""},
      {"UTF-8 passes", "1 fahr\xc3\xa9n\n", "\"fahr\xc3\xa9n\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<app::ScriptError> err;
    app::parseScript(c.text, err);
    ASSERT_TRUE(err);
    const std::string msg = err->message();
    EXPECT_NE(msg.find(c.shows), std::string::npos) << msg;
    EXPECT_LT(msg.size(), 200u);
    // Read as unsigned char, so that the bytes of a UTF-8 letter, 0x80 and up, do not turn
    // negative and count as below 0x20.
    for (unsigned char ch : msg) EXPECT_FALSE(ch < 0x20 || ch == 0x7f) << "a control byte reached the message";
  }
}

TEST(ScriptParse, LeadingByteOrderMarkIsNoPartOfLineOne) {
  std::optional<app::ScriptError> err;
  // The literal is split after the mark because a hex escape takes in all hex digits that follow,
  // and the 0 of "0.5" is one.
  auto lines = app::parseScript("\xEF\xBB\xBF" "0.5 click PlayBtn\n1 quit\n", err);
  ASSERT_FALSE(err) << err->message();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].name, "PlayBtn");
  // Only at the very start: elsewhere it is a stray word.
  app::parseScript("0.5 click PlayBtn\n\xEF\xBB\xBF" "1 quit\n", err);
  ASSERT_TRUE(err);
  EXPECT_EQ(err->lineNo, 2);
}

}  // namespace
