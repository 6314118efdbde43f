// What the board reads from outside before anything is stored: base64, names, board names
// and the body of a submitted run.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "server/board/boards.h"
#include "server/board/names.h"
#include "server/board/submission.h"
#include "server/board/text_codec.h"

namespace {

using namespace board;

// The loop proves that encode and decode undo each other. The table then pins down which texts
// decode refuses, something a round trip can't show because encode writes only well-formed text.
TEST(BoardBase64, RoundTripsEveryLengthAndRefusesMalformedText) {
  std::string bytes;
  // One byte is added per pass, so lengths 1 to 70 cover all three remainders by 3 and with them
  // every form of padding. The factor 37 is odd, so the 70 byte values all differ, and many lie
  // above 127.
  for (int i = 0; i < 70; ++i) {
    bytes.push_back(static_cast<char>(i * 37 + 11));
    const std::string enc = base64Encode(bytes);
    auto back = base64Decode(enc);
    ASSERT_TRUE(back) << enc;
    EXPECT_EQ(*back, bytes);
  }
  struct Case {
    const char* text;
    bool ok;
  };
  // "TQ==" is the one accepted spelling of "M". In "TR==" the R is 17, binary 010001, whose last
  // four bits belong to no byte and must be zero, so it is refused. '-' and '_' come from the
  // URL-safe alphabet, while '/' is a normal digit here. Padding may stand only at the very end.
  const Case cases[] = {
      {"", true},      {"TWFu", true},  {"TWE=", true},  {"TQ==", true},   {"TWF", false},  {"TW=u", false},
      {"T===", false}, {"TR==", false}, {"TWE/", true},  {"TWE-", false},  {"TWE_", false}, {"TW E", false},
      {"TWFu\n", false}, {"=TWF", false}, {"TWFuTQ==TWFu", false},
  };
  // Only success is compared. Empty text is a success that holds no bytes, which differs from the
  // empty optional of a refusal.
  for (const Case& c : cases) EXPECT_EQ(base64Decode(c.text).has_value(), c.ok) << '"' << c.text << '"';
}

TEST(BoardNames, LettersAndDigitsOfAnyScriptSpacesDashesAndUnderscores) {
  struct Case {
    std::string name;
    bool ok;
  };
  // The limit of 16 counts characters, not bytes: 16 characters of 3 bytes each pass, while 17
  // ASCII letters fail. The name with a NUL is built with an explicit length, because a plain
  // literal would stop at the NUL and become the valid name "a".
  const Case cases[] = {
      {"Ann", true},
      {"road_runner-7", true},
      {"Zoë Ω", true},
      {"速い車", true},
      {"Лиса", true},
      {"سائق", true},
      {"चालक", true},  // with its vowel sign
      {"١٢٣", true},  // Arabic-Indic digits
      {"abcdefghijklmnop", true},  // 16
      {"abcdefghijklmnopq", false},  // 17
      {"速速速速速速速速速速速速速速速速", true},  // 16 characters, 48 bytes
      {"", false},
      {"   ", false},
      {"a\tb", false},
      {"a\nb", false},
      {std::string("a\0b", 3), false},
      {"a\u200Bb", false},  // zero-width space
      {"a\u200Db", false},  // zero-width joiner
      {"a\u202Eb", false},  // right-to-left override
      {"a\u00ADb", false},  // soft hyphen
      {"\uFEFFab", false},
      {"<b>x</b>", false},
      {"a&b", false},
      {"O'Brien", false},
      {"😀", false},
      {"\xC3", false},          // cut UTF-8
      {"\xC0\xAF", false},      // overlong '/'
      {"\xED\xA0\x80", false},  // a surrogate
  };
  // nameProblem answers with a text that is empty for a good name, so emptiness is the result and
  // the text itself is only printed.
  for (const Case& c : cases) EXPECT_EQ(nameProblem(c.name).empty(), c.ok) << c.name << ": " << nameProblem(c.name);
}

TEST(BoardNamesOfBoards, ClassicAndRealDays) {
  struct Case {
    const char* name;
    bool ok;
    // Compared for daily boards only; the 0 of "classic" and of the refused names is a filler.
    int32_t seed;
  };
  // The seed is the date read as one number: 2027 * 10000 + 1 * 100 + 4 = 20270104. February 29
  // passes in 2024 but not in 2023, so days are checked against the calendar. 1999-12-31 is a real
  // day and still refused: the first allowed day lies after it.
  const Case cases[] = {
      {"classic", true, 0},
      {"daily-2027-01-04", true, 20270104},
      {"daily-2024-02-29", true, 20240229},
      {"daily-2023-02-29", false, 0},
      {"daily-2027-13-01", false, 0},
      {"daily-2027-00-10", false, 0},
      {"daily-2027-1-04", false, 0},
      {"daily-27-01-04", false, 0},
      {"daily-2027-01-04x", false, 0},
      {"Classic", false, 0},
      {"", false, 0},
      {"daily-", false, 0},
      {"daily-1999-12-31", false, 0},
  };
  for (const Case& c : cases) {
    auto b = parseBoard(c.name);
    ASSERT_EQ(b.has_value(), c.ok) << c.name;
    if (b && b->daily) {
      EXPECT_EQ(dailySeed(*b), c.seed) << c.name;
    }
  }
  EXPECT_EQ(isoTime(0), "1970-01-01T00:00:00Z");
  EXPECT_EQ(isoTime(1799083155), "2027-01-04T17:19:15Z");
  // A day taken from a board name and one taken from a clock must use the same count, since a
  // submission's board is compared with today's number. The 17:19:15 within the day must not
  // matter.
  EXPECT_EQ(parseBoard("daily-2027-01-04")->dayNumber, utcDayNumber(1799083155));
}

// Nothing is escaped, so the text must hold no quote, backslash or control character. Base64 text
// meets that.
std::string quoted(const std::string& s) {
  std::string q;
  q.reserve(s.size() + 2);
  q += '"';
  q += s;
  q += '"';
  return q;
}

TEST(BoardSubmission, BodiesAreCheckedFieldByField) {
  // A fixed day keeps the daily cases independent of the date on which the test runs.
  const int64_t today = parseBoard("daily-2027-01-04")->dayNumber;
  const std::string rec = base64Encode("HWRN-bytes");
  // Each argument is pasted in as raw JSON, so strings must bring their own quotes. That lets a
  // case put a number, a fraction or a string where another type belongs.
  auto body = [&](std::string board, std::string coins, std::string score, std::string recording, std::string version = "\"highway 0.1.0\"") {
    return "{\"board\":" + board + ",\"version\":" + version + ",\"coins\":" + coins + ",\"score\":" + score + ",\"recording\":" + recording + "}";
  };
  const std::string good = quoted(rec);
  struct Case {
    const char* what;
    std::string body;
    int status;  // 0: accepted
    const char* code;
  };
  // Spaces alone are not JSON either, so the expected body_too_large also shows that size is
  // judged before parsing.
  const std::string huge(kMaxBodyBytes + 1, ' ');
  // The recording limit applies to the decoded bytes. Base64 turns 1 MiB into about 1.33 MiB of
  // text, which still fits a 2 MiB body, so this case reaches the recording's own limit and not
  // the body's.
  const std::string bigRecording = quoted(base64Encode(std::string(kMaxRecordingBytes + 1, 'x')));
  const std::string fullRecording = quoted(base64Encode(std::string(kMaxRecordingBytes, 'x')));
  // Daily boards are open up to one day past today: January 5 passes and January 6 does not. The
  // 20-digit coin count doesn't fit 64 bits and must be refused, not wrapped into range.
  const Case cases[] = {
      {"good", body("\"classic\"", "12", "345", good), 0, ""},
      {"today's daily", body("\"daily-2027-01-04\"", "1", "2", good), 0, ""},
      {"tomorrow's daily (a clock ahead)", body("\"daily-2027-01-05\"", "1", "2", good), 0, ""},
      {"a later day", body("\"daily-2027-01-06\"", "1", "2", good), 400, "bad_board"},
      {"an unknown board", body("\"weekly\"", "1", "2", good), 400, "bad_board"},
      {"a board that is a number", body("7", "1", "2", good), 400, "bad_board"},
      {"not JSON", "{\"board\":", 400, "bad_json"},
      {"an array", "[1,2]", 400, "bad_json"},
      {"negative coins", body("\"classic\"", "-1", "2", good), 400, "bad_coins"},
      {"fractional coins", body("\"classic\"", "1.5", "2", good), 400, "bad_coins"},
      {"coins as text", body("\"classic\"", "\"3\"", "2", good), 400, "bad_coins"},
      {"coins past the limit", body("\"classic\"", "1000000001", "2", good), 400, "bad_coins"},
      {"coins far past 64 bits", body("\"classic\"", "99999999999999999999", "2", good), 400, "bad_coins"},
      {"no score", "{\"board\":\"classic\",\"version\":\"v\",\"coins\":1,\"recording\":" + good + "}", 400, "bad_score"},
      {"no version", "{\"board\":\"classic\",\"coins\":1,\"score\":1,\"recording\":" + good + "}", 400, "bad_version"},
      {"an empty version", body("\"classic\"", "1", "2", good, "\"\""), 400, "bad_version"},
      {"a recording that is not base64", body("\"classic\"", "1", "2", "\"@@@@\""), 400, "bad_recording"},
      {"an empty recording", body("\"classic\"", "1", "2", "\"\""), 400, "bad_recording"},
      {"a recording of 1 MiB", body("\"classic\"", "1", "2", fullRecording), 0, ""},
      {"a recording over 1 MiB", body("\"classic\"", "1", "2", bigRecording), 413, "recording_too_large"},
      {"a body over 2 MiB", huge, 413, "body_too_large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = parseSubmission(c.body, today);
    if (c.status == 0) {
      // The streamed part is evaluated only when the assertion fails, so std::get doesn't throw
      // for an accepted body.
      ASSERT_TRUE(std::holds_alternative<Submission>(r)) << std::get<ApiError>(r).code;
    } else {
      // This has to be an ASSERT: std::get<ApiError> below would throw if the body had been
      // accepted.
      ASSERT_TRUE(std::holds_alternative<ApiError>(r));
      EXPECT_EQ(std::get<ApiError>(r).status, c.status);
      EXPECT_EQ(std::get<ApiError>(r).code, c.code);
    }
  }
  // Acceptance alone doesn't show what was stored in the result: the recording must come back
  // decoded, and the figures must land in their own fields.
  auto ok = std::get<Submission>(parseSubmission(body("\"classic\"", "12", "345", good), today));
  EXPECT_EQ(ok.recording, "HWRN-bytes");
  EXPECT_EQ(ok.coins, 12);
  EXPECT_EQ(ok.score, 345);
}

}  // namespace
