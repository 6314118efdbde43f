// Characters beyond the built-in ranges come from the fallback font file.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/ui/font.h"

namespace {

constexpr const char* kMain = HIGHWAY_FONT_DIR "/DejaVuSans-Bold.ttf";
constexpr const char* kCjk = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr uint32_t kXi = 0x559C;  // the first character of the rate dialog's Chinese text

class FontFallbackTest : public ::testing::Test {
 protected:
  // The fallback file and the required characters are set through static calls, not on a Font, so
  // they would carry over into the next test unless cleared here.
  void TearDown() override { engine::FontFallback::clear(); }
  static bool sameGlyph(const engine::Font::Glyph& a, const engine::Font::Glyph& b) {
    return a.uv0 == b.uv0 && a.uv1 == b.uv1;
  }
};

TEST_F(FontFallbackTest, RegisteredCharactersAreBakedFromTheFallbackFile) {
  if (!std::filesystem::exists(kCjk)) GTEST_SKIP() << "no CJK font installed";
  engine::FontFallback::setFile(kCjk);
  // The bytes E5 96 9C are UTF-8 for U+559C: 0x5000 + 0x580 + 0x1C. The space after \x9C also ends
  // the escape, which would otherwise take in the A as a hex digit.
  engine::FontFallback::require("\xE5\x96\x9C A \xE5\x96\x9C");  // repeats and Latin are not added
  EXPECT_EQ(engine::FontFallback::codepoints(), std::vector<uint32_t>{kXi});
  engine::Font font;
  // Registration comes before the load, since the count and version checked next describe what
  // this load picked up.
  ASSERT_TRUE(font.load(kMain));
  EXPECT_EQ(font.fallbackGlyphCount(), 1);
  EXPECT_EQ(font.fallbackVersion(), engine::FontFallback::version());
  const int size = font.pickSize(40.0f);
  EXPECT_FALSE(sameGlyph(font.glyph(size, kXi), font.glyph(size, '?')));
  EXPECT_GT(font.glyph(size, kXi).advance, 0.0f);
}

TEST_F(FontFallbackTest, WithoutTheFileTheCharactersShowAsQuestionMarks) {
  engine::FontFallback::setFile("/nonexistent/cjk.ttc");
  engine::FontFallback::require("\xE5\x96\x9C");
  engine::Font font;
  ASSERT_TRUE(font.load(kMain));
  // The character stays registered but adds no glyph, and the load above must still succeed on the
  // main font alone.
  EXPECT_EQ(font.fallbackGlyphCount(), 0);
  const int size = font.pickSize(40.0f);
  EXPECT_TRUE(sameGlyph(font.glyph(size, kXi), font.glyph(size, '?')));
}

}  // namespace
