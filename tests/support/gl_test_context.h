#pragma once
// Drawing tests: one offscreen GL 3.3 core context for a whole test suite, and the frame
// read back from its default framebuffer. Where no context can be made (no GL driver at
// all) the suite's tests skip, saying why.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/gl_context.h"
#include "engine/render/renderer.h"

namespace testsupport {

// A frame read back: RGBA8, rows from the top of the picture down.
struct Frame {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;

  bool empty() const { return rgba.empty(); }
  // The pixel at x, y counted from the top-left corner, as pictures count.
  const uint8_t* fromTop(int x, int y) const { return rgba.data() + (size_t(y) * width + x) * 4; }
  // The pixel at x, y counted from the bottom-left corner, as GL and screen points count.
  const uint8_t* fromBottom(int x, int y) const { return fromTop(x, height - 1 - y); }
};

// Reads the frame just drawn into the default framebuffer of the current context.
inline Frame readFrame(int width, int height) {
  return Frame{width, height, engine::readFramebuffer(width, height)};
}

// Saves the frame just drawn as `file` (PNG) in the folder the environment variable
// `dirVariable` names, so that a run can be looked at by eye; nothing when it is unset.
inline void keepFrame(const char* dirVariable, const std::string& file, int width, int height) {
  const char* dir = std::getenv(dirVariable);
  if (!dir) return;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::string why;
  EXPECT_TRUE(engine::saveScreenshot((std::filesystem::path(dir) / file).string(), width, height, &why)) << why;
}

// A fixture `Base` with the suite's context of W x H pixels. The fixture's SetUp starts
// with `if (!hasGl()) GTEST_SKIP() << noGlReason();`.
template <class Base, int W = 960, int H = 540>
class WithGlContext : public Base {
 public:
  static constexpr int kWidth = W, kHeight = H;

  static void SetUpTestSuite() {
    Base::SetUpTestSuite();
    std::string why;
    context_ = engine::GlContext::create(W, H, &why);
    reason_ = context_ ? "" : "no OpenGL context: " + why;
  }
  static void TearDownTestSuite() {
    context_.reset();
    Base::TearDownTestSuite();
  }

 protected:
  static bool hasGl() { return context_ != nullptr; }
  static const std::string& noGlReason() { return reason_; }

 private:
  static inline std::unique_ptr<engine::GlContext> context_;
  static inline std::string reason_;
};

}  // namespace testsupport
