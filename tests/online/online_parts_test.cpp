// The small rules the board client lives by: base64 both ways, the display-name rule (the
// board's own), the UTC day and its seed, what a board address may be.
#include <gtest/gtest.h>

#include <string>

#include "game/online/base64.h"
#include "game/online/daily.h"
#include "game/online/online.h"
#include "game/online/player_name.h"

namespace {

// Lengths 0 to 299 pass through every remainder modulo 3, so unpadded text and both paddings come
// up. A refusal turns into "?", which never equals the bytes built here, so it fails the
// comparison.
TEST(Base64, RoundTripsEveryLengthAndRefusesWhatIsNotBase64) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(online::fromBase64(online::toBase64(bytes)).value_or("?"), bytes) << i;
    // 37 is odd, so the cast to char wraps through all 256 byte values before one repeats.
    bytes.push_back(static_cast<char>(i * 37));
  }
  struct Case {
    const char* text;
    // A null pointer keeps "refused" apart from the empty string, which is a valid result for
    // empty text.
    const char* bytes;  // null: refused
  } cases[] = {{"", ""},         {"TWFu", "Man"},  {"TWE=", "Ma"},  {"TQ==", "M"},   {"TQ=", nullptr},
               {"T===", nullptr}, {"TQ=A", nullptr}, {"TW\nE=", nullptr}, {"TW-_", nullptr}, {"=QQQ", nullptr}};
  for (const auto& c : cases) {
    auto got = online::fromBase64(c.text);
    if (c.bytes) EXPECT_EQ(got.value_or("?"), c.bytes) << c.text;
    else EXPECT_FALSE(got) << c.text;
  }
}

// The length limit falls between the 16 and the 17 character names. The byte escapes are malformed
// UTF-8: a lead byte with nothing after it, a two-byte form of "/", and U+D800.
TEST(PlayerName, FollowsTheBoardsRule) {
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {
      {"Ana", true},
      {"a", true},
      {"sixteen chars ok", true},
      {"seventeen chars x", false},
      {"Zoë_Ünal-3", true},
      {"東京タワー", true},
      {"Алексей", true},
      {"0123456789012345", true},
      {"", false},
      {"   ", false},
      {"tab\there", false},
      {"<b>bold</b>", false},
      {"a.b", false},
      {"zero\xE2\x80\x8Bwidth", false},   // U+200B
      {"rtl\xE2\x80\xAEmark", false},     // U+202E
      {"\xC3", false},                   // cut
      {"\xC0\xAF", false},               // overlong
      {"\xED\xA0\x80", false},           // surrogate
      {"emoji\xF0\x9F\x98\x80", false},
  };
  // An empty problem text means the name is accepted; otherwise the text is printed with a
  // failure.
  for (const auto& c : cases) EXPECT_EQ(online::nameProblem(c.name).empty(), c.ok) << c.name << ": " << online::nameProblem(c.name);
}

TEST(DailyRoad, TheDayItsSeedAndItsMidnight) {
  struct Case {
    // Seconds since 1970-01-01 UTC. 86399 is the last second of the first day and 86400 the first
    // of the next.
    int64_t seconds;
    const char* day;
    // The date's digits read as one number, so 2026-12-27 gives 20261227.
    int32_t seed;
  } cases[] = {{0, "1970-01-01", 19700101},          {86399, "1970-01-01", 19700101},
               {86400, "1970-01-02", 19700102},      {1798329600 + 86399, "2026-12-27", 20261227},
               {1830297600, "2028-01-01", 20280101}, {1835395200, "2028-02-29", 20280229}};
  for (const auto& c : cases) {
    EXPECT_EQ(online::utcDay(c.seconds), c.day) << c.seconds;
    EXPECT_EQ(online::daySeed(c.day), c.seed);
    EXPECT_TRUE(online::validDay(c.day));
  }
  // Midnight of 1970-01-01 in date-time ticks since 0001-01-01.
  EXPECT_EQ(online::dayTicks("1970-01-01"), 621355968000000000LL);
  // A tick is 100 ns: 86400 s times 10,000,000 ticks is 864,000,000,000.
  EXPECT_EQ(online::dayTicks("1970-01-02") - online::dayTicks("1970-01-01"), 864000000000LL);
  // Fields must keep their width and dashes, the date must exist (2027 is no leap year), and days
  // before 1970 are refused.
  for (const char* bad : {"2027-02-29", "2027-13-01", "2027-00-10", "2027-1-01", "27-01-01", "2027/01/01", "1969-12-31", "", "2027-01-32"})
    EXPECT_FALSE(online::validDay(bad)) << bad;
  EXPECT_EQ(online::dailyBoard("2027-01-04"), "daily-2027-01-04");
}

// The scheme is required, so a bare host and port fails, and a port alone does not count as a
// host.
TEST(BoardAddress, OnlyHttpAddressesWithAHost) {
  struct Case {
    const char* url;
    bool ok;
  } cases[] = {{"http://127.0.0.1:8080", true}, {"https://board.example", true}, {"http://[::1]:8080/", true},
               {"http://host/board", true},     {"ftp://host", false},           {"http://", false},
               {"http://:80", false},           {"127.0.0.1:8080", false},       {"http://a b", false},
               {"", false},                     {"off", false}};
  for (const auto& c : cases) EXPECT_EQ(online::validBoardUrl(c.url), c.ok) << c.url;
}

}  // namespace
