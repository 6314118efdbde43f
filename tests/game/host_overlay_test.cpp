/*
 * Drives the desktop host and its overlay through a headless engine, one frame at a time. A test
 * calls the host to start a video, a dialog or a notice, runs frames so that the overlay picks the
 * change up, then reads the overlay's widgets; the host's answers arrive a frame later at a
 * recording component in the same world. Because the frame count stands for time at 60 frames a
 * second, the numbers passed to frames() are part of what is checked. Word wrapping is tested on
 * its own without an engine, and the last tests draw the panels offscreen and sample pixel
 * colours.
 */
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/platform/engine.h"
#include "engine/render/renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/store/leaderboard_store.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"
#include "game/host/recording_host.h"
#include "game/native/desktop_host.h"
#include "game/native/host_overlay.h"
#include "support/engine_fixture.h"
#include "support/gl_test_context.h"
#include "support/temp_store.h"

namespace {

using engine::GameObject;

// Stands in for the game's callback receiver "AndroidManager".
class Receiver : public engine::Component {
 public:
  // Registers one handler for each callback name. The handlers capture m by value, a pointer to a
  // string literal, so it stays valid after the loop and the constructor have ended.
  Receiver() {
    for (const char* m : {"receiveVedioAdsSuccess", "didVedioAdsClosed", "receiveAdsFailed", "quitApp"})
      onMessage(m, [this, m](std::string_view arg) { got.push_back({m, std::string(arg)}); });
  }
  // Answers in order of arrival. Tests compare the whole vector, so a repeated or unexpected
  // answer fails them just as a missing one does.
  std::vector<HostCall> got;
};

// A headless engine with a game canvas holding one screen-wide button, the receiver and
// the desktop host with its overlay, driven by the frame loop alone.
class HostOverlayTest : public ::testing::Test {
 protected:
  // Builds the world from the bottom up: the score store first because the host is constructed on
  // it, then the host because the overlay is built on it. The back key test calls this again by
  // hand for each of its cases, so every raw pointer has to be assigned anew here.
  void SetUp() override {
    dir_.make("hostui");
    ASSERT_TRUE(board_.open(dir_.prefsFile()));
    eng_ = testsupport::makeEngine();
    receiver_ = world().create(std::string(NativeHost::kReceiver))->addComponent<Receiver>();

    GameObject* game = world().create("GameCanvas");
    game->addComponent<engine::Canvas>();
    GameObject* btn = world().create("GameBtn", game);
    // Stretched over the whole canvas, the button takes a touch at the centre unless something
    // above it does. That makes it the probe for whether a panel blocks the game.
    btn->addComponent<engine::Widget>()->stretch();
    btn->addComponent<engine::Button>();

    host_ = std::make_unique<DesktopHost>(board_);
    NativeHost::setCurrent(host_.get());
    overlayObj_ = buildHostOverlay(world(), *host_);
    overlay_ = overlayObj_->getComponent<HostOverlay>();
  }
  // The order matters: the engine goes first, since its world holds the overlay that was built on
  // the host, and the host goes before the store it was given. Left to the member destructors, the
  // host would die before the engine, because it is declared after it. The time scale is static,
  // so a test that froze it would otherwise slow down the tests after it.
  void TearDown() override {
    engine::Time::timeScale = 1.0f;
    eng_.reset();
    host_.reset();
    board_.close();
    dir_.remove();
  }
  engine::World& world() { return eng_->world(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) eng_->frame();
  }
  // Presses keys or pad buttons for exactly the next frame.
  void pressNextFrame(bool escape, bool padBack) {
    // The hook replaces itself when it runs: the first run presses, and the one put in its place
    // releases. The release hook then stays installed, so later runs merely clear a key that is
    // already up.
    eng_->inputHook = [this, escape, padBack](engine::InputState& in) {
      if (escape) in.setKey(static_cast<int>(engine::Key::Escape), true);
      if (padBack) {
        // A pad button needs both bits here, held and newly pressed, since this bypasses whatever
        // would normally derive one from the other.
        in.padButtons.set(static_cast<size_t>(engine::PadButton::Back));
        in.padPressed.set(static_cast<size_t>(engine::PadButton::Back));
      }
      eng_->inputHook = [](engine::InputState& in2) {
        in2.setKey(static_cast<int>(engine::Key::Escape), false);
        in2.padButtons.reset(static_cast<size_t>(engine::PadButton::Back));
      };
    };
  }
  // Tests activeInHierarchy rather than the object's own flag, so a child of a hidden panel counts
  // as hidden. A name that is not found also gives false, which is why tests assert that a panel
  // is shown before they rely on it being hidden.
  bool shown(const char* name) {
    GameObject* o = world().find(name, true);
    return o && o->activeInHierarchy();
  }
  // Looks only below the overlay, so an equal name in the game's canvas cannot be picked up. Gives
  // null when either the object or the component is missing.
  template <class T>
  T* find(const char* name) {
    GameObject* o = overlayObj_->findDeep(name);
    return o ? o->getComponent<T>() : nullptr;
  }
  const std::vector<HostCall>& got() const { return receiver_->got; }
  // What a touch at the screen centre lands on.
  std::string touchedAtCentre() {
    // The point (270, 480) is the middle of the 540 x 960 screen passed along with it. A miss
    // gives "-", which matches no object name used in these tests.
    engine::HitResult hit = engine::hitTest(world(), {270.0f, 480.0f}, 540, 960);
    return hit.object ? hit.object->name : "-";
  }

  testsupport::TempDir dir_;
  engine::LeaderboardStore board_;
  std::unique_ptr<engine::Engine> eng_;
  Receiver* receiver_ = nullptr;
  std::unique_ptr<DesktopHost> host_;
  GameObject* overlayObj_ = nullptr;
  HostOverlay* overlay_ = nullptr;
};

// Undoes wrapping at spaces so that a label can be compared with its message. It would not restore
// a word that was cut in the middle, because the break there replaced no space.
std::string unwrapped(std::string s) {
  std::replace(s.begin(), s.end(), '\n', ' ');
  return s;
}

}  // namespace

// ------------------------------------------------------------------------ the object

TEST_F(HostOverlayTest, OneLongLivedOverlayAboveEveryGameCanvas) {
  EXPECT_EQ(overlayObj_->name, "DesktopHostOverlay");
  EXPECT_TRUE(overlayObj_->dontDestroyOnLoad());
  auto* canvas = overlayObj_->getComponent<engine::Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_GT(canvas->sortOrder, 100);
  // Building again must hand back the existing object instead of creating another.
  EXPECT_EQ(buildHostOverlay(world(), *host_), overlayObj_);  // a second overlay would run the host twice

  frames(1);
  for (const char* panel : {"VideoOverlay", "DialogBox", "NoticeToast"}) EXPECT_FALSE(shown(panel)) << panel;
  EXPECT_EQ(touchedAtCentre(), "GameBtn");

  // Loading another scene removes what belongs to the old one. The overlay has to be the same
  // object afterwards, and the dialog below shows that it still follows the host.
  world().registerScene("Scene_Other", [](engine::SceneBuild& b) { b.step([](engine::World& w) { w.create("X"); }); });
  world().loadSceneNow("Scene_Other");
  frames(2);
  EXPECT_EQ(world().find("DesktopHostOverlay"), overlayObj_);
  host_->internalShowDialoge("still here");
  frames(1);
  EXPECT_TRUE(shown("DialogBox"));
}

// ------------------------------------------------------------------------ rewarded video

TEST_F(HostOverlayTest, VideoPanelPlaysThreeSecondsThenTheHostAnswersSuccess) {
  // The game-over window may freeze the race: the video runs on unscaled time.
  for (float scale : {1.0f, 0.0f}) {
    SCOPED_TRACE(scale);
    // The receiver lives through both rounds, so the first round's answer is dropped before the
    // second is counted.
    receiver_->got.clear();
    engine::Time::timeScale = scale;
    host_->internalShowVedioAds();
    frames(1);
    ASSERT_TRUE(shown("VideoOverlay"));
    auto* fill = find<engine::Sprite>("VideoProgressFill");
    auto* left = find<engine::Label>("VideoTimeLeft");
    ASSERT_TRUE(fill && left);
    // Three seconds are 180 frames, so one frame fills 1/180 of the bar. The label rounds the
    // remaining time up: 2.98 s reads as 3, 1.5 s after 90 frames as 2, and 0.5 s after 150 frames
    // as 1.
    EXPECT_NEAR(fill->fillAmount, 1.0f / 180.0f, 1e-4);
    EXPECT_EQ(left->text, "Reward in 3 s");
    frames(89);  // 1.5 s
    EXPECT_NEAR(fill->fillAmount, 0.5f, 1e-3);
    EXPECT_EQ(left->text, "Reward in 2 s");
    frames(60);
    EXPECT_EQ(left->text, "Reward in 1 s");
    frames(29);  // 179 frames
    EXPECT_TRUE(shown("VideoOverlay"));
    EXPECT_TRUE(got().empty());
    frames(1);  // 3 s
    // The panel goes in the frame in which the time runs out, and the answer reaches the receiver
    // during the next one. The 120 frames after that would expose a second answer.
    EXPECT_FALSE(shown("VideoOverlay"));
    frames(1);
    EXPECT_EQ(got(), (std::vector<HostCall>{{"receiveVedioAdsSuccess", "1"}}));
    frames(120);
    EXPECT_EQ(got().size(), 1u);
  }
}

TEST_F(HostOverlayTest, CloseButtonEndsTheVideoEarlyWithNoReward) {
  host_->internalShowVedioAds();
  frames(60);
  ASSERT_TRUE(shown("VideoOverlay"));
  EXPECT_TRUE(engine::clickByName(world(), "VideoCloseBtn"));
  frames(1);
  EXPECT_FALSE(shown("VideoOverlay"));
  EXPECT_FALSE(engine::clickByName(world(), "VideoCloseBtn"));  // hidden with its panel
  // 240 frames are longer than the whole 180-frame video, so a timer still running after the close
  // would have added a success answer by now.
  frames(240);
  EXPECT_EQ(got(), (std::vector<HostCall>{{"didVedioAdsClosed", ""}}));

  // The next video starts from the beginning again.
  host_->internalShowVedioAds();
  frames(1);
  EXPECT_EQ(find<engine::Label>("VideoTimeLeft")->text, "Reward in 3 s");
  EXPECT_LT(find<engine::Sprite>("VideoProgressFill")->fillAmount, 0.01f);
}

TEST_F(HostOverlayTest, ModalPanelsSwallowTouchesAndTheNoticeDoesNot) {
  struct Case { const char* name; std::function<void(DesktopHost&)> show; const char* panel; bool blocks; };
  const Case cases[] = {
      {"video", [](DesktopHost& h) { h.internalShowVedioAds(); }, "VideoOverlay", true},
      {"dialog", [](DesktopHost& h) { h.internalShowDialoge("Ads Load Failed! Try again later!"); }, "DialogBox", true},
      {"notice", [](DesktopHost& h) { h.internalShowApp(); }, "NoticeToast", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.show(*host_);
    frames(1);
    ASSERT_TRUE(shown(c.panel));
    const std::string hit = touchedAtCentre();
    if (c.blocks) {
      EXPECT_NE(hit, "GameBtn");
      // The hit must belong to the overlay: merely missing the game button would also be true of a
      // touch that lands on nothing.
      EXPECT_TRUE(world().find(hit)->isDescendantOf(overlayObj_));
      // Out in the letterbox bars of a wide window too.
      engine::HitResult bar = engine::hitTest(world(), {20.0f, 540.0f}, 1920, 1080);
      ASSERT_NE(bar.object, nullptr);
      EXPECT_TRUE(bar.object->isDescendantOf(overlayObj_));
    } else {
      EXPECT_EQ(hit, "GameBtn");
    }
    // Put it away again.
    if (host_->videoShowing()) host_->closeVideo();
    while (host_->dialogShowing()) host_->dismissDialog();
    // A notice is not dismissed by hand as the other two are, so the wait of 2.5 s outlasts its 2
    // s. Without it the toast would still be up in whatever came next.
    frames(150);
    EXPECT_EQ(touchedAtCentre(), "GameBtn");
  }
}

// ------------------------------------------------------------------------ message box

TEST_F(HostOverlayTest, MessageBoxShowsEachQueuedDialogUntilOk) {
  // Both messages are queued before a frame runs. The first one in is shown first, and OK moves on
  // to the next without the box closing in between.
  host_->internalShowDialoge("Ads Load Failed! Try again later!");
  host_->internalShowDialoge("Best: 1234");
  frames(1);
  ASSERT_TRUE(shown("DialogBox"));
  auto* text = find<engine::Label>("DialogText");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(unwrapped(text->text), "Ads Load Failed! Try again later!");

  EXPECT_TRUE(engine::clickByName(world(), "DialogOkBtn"));
  // The label changes only once the overlay has run a frame after the tap, so each tap is followed
  // by one.
  frames(1);
  EXPECT_TRUE(shown("DialogBox"));
  EXPECT_EQ(text->text, "Best: 1234");
  EXPECT_TRUE(engine::clickByName(world(), "DialogOkBtn"));
  frames(1);
  EXPECT_FALSE(shown("DialogBox"));
  EXPECT_FALSE(host_->dialogShowing());
}

TEST_F(HostOverlayTest, LongDialogsWrapAndShrinkToStayOnScreen) {
  const std::string words = "The leaderboard could not be reached, so your best score stays on this device for now. ";
  std::string longText;
  while (longText.size() + words.size() <= DesktopHost::kMaxDialogBytes) longText += words;
  // With no space to break at, this word forces a cut inside it, which the line width check below
  // would catch if it were left whole.
  longText += std::string(60, 'W');  // one word wider than the panel
  for (const std::string& message : {std::string("Short"), longText}) {
    host_->internalShowDialoge(message);
    frames(1);
    auto* text = find<engine::Label>("DialogText");
    GameObject* textObj = overlayObj_->findDeep("DialogText");
    GameObject* panel = overlayObj_->findDeep("DialogPanel");
    // At 1280x720 a canvas unit is a pixel.
    const engine::ScreenRect box = engine::screenBounds(*textObj, 1280, 720);
    const engine::ScreenRect body = engine::screenBounds(*panel, 1280, 720);
    const engine::ScreenRect ok = engine::screenBounds(*overlayObj_->findDeep("DialogOkBtn"), 1280, 720);
    size_t start = 0;
    int lines = 0;
    // The comparison is <= so that the last line, and an empty text, are counted too. For "ab\nc",
    // of size 4, the lines are 0 to 2 and 3 to 4; start then becomes 5 and the loop ends with two
    // lines.
    while (start <= text->text.size()) {
      const size_t end = std::min(text->text.find('\n', start), text->text.size());
      EXPECT_LE(estimateTextWidth(std::string_view(text->text).substr(start, end - start), text->fontSize), box.w + 0.5f);
      ++lines;
      start = end + 1;
    }
    // The box must be tall enough for all its lines at the chosen type size, with one pixel of
    // tolerance for rounding. Long messages can meet this only by using smaller type or a taller
    // box.
    EXPECT_GE(box.h + 1.0f, static_cast<float>(lines) * text->fontSize) << lines << " lines at " << text->fontSize;
    EXPECT_GE(body.y, 0.0f);
    EXPECT_LE(body.y + body.h, 720.0f);
    // Screen y grows upward here, so the button's top edge, y + h, has to be at or under the
    // text's bottom edge.
    EXPECT_LE(ok.y + ok.h, box.y + 1.0f);  // the button sits below the text
    // Wrapping may turn spaces into newlines and put newlines inside long words, so both are
    // removed from each side. What remains must be identical, which proves that no text was cut
    // off to make it fit.
    std::string letters = text->text, want = message;
    std::erase_if(letters, [](char c) { return c == ' ' || c == '\n'; });
    std::erase_if(want, [](char c) { return c == ' ' || c == '\n'; });
    EXPECT_EQ(letters, want);
    if (message.size() > 100) {
      EXPECT_LT(text->fontSize, 40.0f);
    }
    host_->dismissDialog();
  }
}

// ------------------------------------------------------------------------ notice

TEST_F(HostOverlayTest, NoticeToastShowsTheTextAndFadesOut) {
  host_->internalMoreApp();
  frames(1);
  ASSERT_TRUE(shown("NoticeToast"));
  auto* toast = find<engine::Widget>("NoticeToast");
  EXPECT_EQ(unwrapped(find<engine::Label>("NoticeText")->text), host_->noticeText());
  EXPECT_FLOAT_EQ(toast->alpha, 1.0f);
  // This makes 91 frames, or 1.52 s. With an even fade over the last half second alpha is about
  // 0.97 here, 0.47 after 106 frames and 0.03 after 119, which is what the bounds below allow for;
  // frame 120 hides the toast.
  frames(90);  // 1.5 s of 2: the fade begins
  EXPECT_NEAR(toast->alpha, 1.0f, 0.05f);
  frames(15);
  EXPECT_GT(toast->alpha, 0.3f);
  EXPECT_LT(toast->alpha, 0.7f);
  frames(13);  // 119 frames
  EXPECT_TRUE(shown("NoticeToast"));
  EXPECT_LT(toast->alpha, 0.05f);
  frames(1);
  EXPECT_FALSE(shown("NoticeToast"));
}

// ------------------------------------------------------------------------ back key

TEST_F(HostOverlayTest, BackKeyClosesWhatIsShownElseQuitsOnlyWhileTheFlagIsTrue) {
  enum class On { Nothing, Dialog, Video };
  // The flags are sent in order before the key press, so the last one recognised decides. The
  // table also fixes that no flag at all means no quitting, and that an unknown value such as
  // "maybe" leaves the earlier one in force.
  struct Case { std::vector<const char*> flags; bool escape, pad; On on; bool quits; std::vector<HostCall> answers; };
  const HostCall quit{"quitApp", ""}, closed{"didVedioAdsClosed", ""};
  const Case cases[] = {
      {{}, true, false, On::Nothing, false, {}},
      {{"True"}, true, false, On::Nothing, true, {quit}},
      {{"True"}, false, true, On::Nothing, true, {quit}},
      {{"True"}, true, true, On::Nothing, true, {quit}},  // one press, one answer
      {{"False"}, true, false, On::Nothing, false, {}},
      {{"True", "False"}, false, true, On::Nothing, false, {}},
      {{"False", "True"}, true, false, On::Nothing, true, {quit}},
      {{"True", "maybe"}, true, false, On::Nothing, true, {quit}},
      {{"True"}, true, false, On::Dialog, false, {}},
      {{"True"}, false, true, On::Dialog, false, {}},
      {{"True"}, true, false, On::Video, false, {closed}},
      {{"True"}, false, true, On::Video, false, {closed}},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(i++);
    // Run by hand so that each case starts with a host that has received no flag and with an empty
    // receiver. The framework's own TearDown then cleans up after the last case.
    TearDown();
    SetUp();
    for (const char* f : c.flags) host_->internalEscapseCanWork(f);
    if (c.on == On::Dialog) {
      host_->internalShowDialoge("one");
      host_->internalShowDialoge("two");
    }
    if (c.on == On::Video) host_->internalShowVedioAds();
    // Lets the overlay show the dialog or video before the key arrives, so the press meets a panel
    // that is already open.
    frames(2);
    pressNextFrame(c.escape, c.pad);
    frames(1);
    EXPECT_EQ(overlay_->quitRequested(), c.quits);
    EXPECT_FALSE(eng_->quitting());  // the answer is delivered first...
    frames(1);
    EXPECT_EQ(eng_->quitting(), c.quits);  // ...then the program ends
    EXPECT_EQ(got(), c.answers);
    if (c.on == On::Dialog) {
      // Two dialogs were queued and one press removes just one of them; the second is now on
      // screen and the game keeps running despite the "True" flag.
      EXPECT_EQ(host_->dialogCount(), 1u);
      EXPECT_EQ(find<engine::Label>("DialogText")->text, "two");
    }
    if (c.on == On::Video) {
      EXPECT_FALSE(shown("VideoOverlay"));
    }
  }
}

// ------------------------------------------------------------------------ word wrap

TEST(WordWrapTest, BreaksAtSpacesKeepsNewlinesAndCutsOverlongWords) {
  const float size = 40.0f;
  // Widths are given as multiples of a four-letter word, so the cases hold whatever the estimate's
  // scale is. 2.2 words leave room for two words and a space, 1.2 for one word, and 1.01 for
  // exactly four letters with a little slack against float rounding.
  const float word4 = estimateTextWidth("aaaa", size);
  struct Case { const char* text; float width; const char* want; };
  const Case cases[] = {
      {"", 500, ""},
      {"short", 500, "short"},
      {"aaaa bbbb cccc", 1000, "aaaa bbbb cccc"},
      {"aaaa bbbb cccc", word4 * 2.2f, "aaaa bbbb\ncccc"},
      {"aaaa bbbb cccc", word4 * 1.2f, "aaaa\nbbbb\ncccc"},
      {"  aaaa   bbbb  ", word4 * 1.2f, "aaaa\nbbbb"},
      {"aaaa\nbbbb", 1000, "aaaa\nbbbb"},
      {"aaaa\n\nbbbb", 1000, "aaaa\n\nbbbb"},
      {"aaaaaaaaaa", word4 * 1.01f, "aaaa\naaaa\naa"},
      {"ab aaaaaaaa", word4 * 1.01f, "ab\naaaa\naaaa"},
      {"abc", 0.0f, "a\nb\nc"},  // nothing fits: one character a line, and it ends
  };
  for (const Case& c : cases) EXPECT_EQ(wordWrap(c.text, c.width, size), c.want) << '"' << c.text << '"';
}

TEST(WordWrapTest, CutsOnlyBetweenUtf8Characters) {
  const std::string word = "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xe2\x80\x94\xe2\x80\x94";  // ééééé——
  // The width holds two of the accented letters. The seven characters are 16 bytes long, so a cut
  // made by counting bytes could split one; three newlines mean four lines.
  const std::string out = wordWrap(word, estimateTextWidth("\xc3\xa9\xc3\xa9", 40.0f) * 1.01f, 40.0f);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3);
  size_t start = 0;
  while (start < out.size()) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 gives 0x80 for exactly
    // those. A line that starts with one was cut inside a character.
    EXPECT_NE(static_cast<unsigned char>(out[start]) & 0xC0, 0x80) << "a line starts inside a character";
    start = out.find('\n', start);
    if (start == std::string::npos) break;
    ++start;
  }
  std::string joined = out;
  std::erase(joined, '\n');
  EXPECT_EQ(joined, word);
}

TEST(WordWrapTest, EstimateCoversRealGlyphWidths) {
  // Wide letters count wider than narrow ones, and the estimate grows with the type.
  EXPECT_GT(estimateTextWidth("WWWW", 40), estimateTextWidth("iiii", 40) * 2.0f);
  EXPECT_FLOAT_EQ(estimateTextWidth("Highway", 80), 2.0f * estimateTextWidth("Highway", 40));
  EXPECT_EQ(estimateTextWidth("", 40), 0.0f);
}

// ------------------------------------------------------------------------ drawing

namespace {

// Draws the overlay in an offscreen GL context. Set HIGHWAY_SHOTS to a directory to keep
// the pictures.
class HostOverlayDrawTest : public testsupport::WithGlContext<HostOverlayTest, 1920, 960> {
 protected:
  // The base SetUp comes first because the UI system is built on its world. Without GL the skip
  // returns early and leaves ui_ null, which the reset in TearDown accepts.
  void SetUp() override {
    HostOverlayTest::SetUp();
    if (!hasGl()) GTEST_SKIP() << noGlReason();
    ui_ = std::make_unique<engine::UiSystem>(world());
    ui_->enableDrawing(true);
  }
  // The UI system was built on the engine's world, so it is released before the base class
  // destroys the engine.
  void TearDown() override {
    ui_.reset();
    HostOverlayTest::TearDown();
  }
  // Draws a w x h frame over a bright green "game" and reads it back.
  void render(int w, int h, const char* shot) {
    // Sizes passed in must fit the 1920 x 960 context of this fixture. The assertion on the frame
    // size leaves only this function when it fails, so the calling test still carries on.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glClearColor(0.2f, 0.8f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ui_->draw(world(), w, h);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    frame_ = testsupport::readFrame(w, h);
    ASSERT_EQ(frame_.rgba.size(), size_t(w) * h * 4);
    testsupport::keepFrame("HIGHWAY_SHOTS", shot, w, h);
  }
  const uint8_t* pixel(int x, int y) const { return frame_.fromBottom(x, y); }
  // Colour of a point given in canvas units of a 960x540 frame (0.75 px a unit).
  engine::Vec4 at(float cx, float cy) const {
    // A 1280-unit canvas drawn 960 pixels wide gives 0.75 pixels a unit: at(20, 360) reads pixel
    // (15, 270), counted from the bottom left. It fits only frames of 960 x 540, so the wide
    // picture is sampled through pixel() instead.
    const int x = static_cast<int>(cx * 0.75f), y = static_cast<int>(cy * 0.75f);
    const uint8_t* p = pixel(x, y);
    return engine::Vec4(p[0], p[1], p[2], p[3]) / 255.0f;
  }
  // The thresholds enclose the clear colour used by render(), green 0.8 and red 0.2. Change them
  // together.
  bool greenGame(engine::Vec4 c) const { return c.g > 0.7f && c.r < 0.3f; }

  std::unique_ptr<engine::UiSystem> ui_;
  testsupport::Frame frame_;
};

}  // namespace

TEST_F(HostOverlayDrawTest, EachPanelDrawsOverTheGame) {
  host_->internalShowVedioAds();
  // 75 of 180 frames fill about 42% of the bar, so the sample 200 units left of the centre is
  // filled and the one 200 units right of it is not.
  frames(75);
  render(960, 540, "host_video.png");
  ASSERT_TRUE(ui_->fontLoaded());
  engine::Vec4 corner = at(20, 360);
  EXPECT_LT(corner.r + corner.g + corner.b, 0.3f);  // the dark backdrop hides the game
  // The middle of the close button, a margin in from the top right.
  engine::Vec4 cross = at(1280 - static_cast<int>(engine::Canvas::kSafeMargin) - 48, 720 - 24 - 48);
  EXPECT_GT(cross.r + cross.g + cross.b, 2.4f);     // the white cross of the close button
  engine::Vec4 filled = at(640 - 200, 360 - 198), empty = at(640 + 200, 360 - 198);
  EXPECT_GT(filled.g, 0.5f);                        // the bar is green where it has filled...
  EXPECT_LT(filled.r, 0.6f);
  EXPECT_LT(empty.g, 0.3f);                         // ...and dark beyond
  render(1920, 540, "host_video_wide.png");         // the bars beside 21:9 are covered too
  const uint8_t* bar = pixel(20, 270);
  // This is a raw byte from 0 to 255, unlike the values from at(). The uncovered background would
  // read about 204.
  EXPECT_LT(bar[1], 40);
  host_->closeVideo();

  host_->internalShowDialoge("Ads Load Failed! Try again later!");
  // Raised here although its picture comes last: only three frames pass until then, far short of
  // its two seconds, so the toast is still fully opaque.
  host_->internalShowApp();
  frames(1);
  render(960, 540, "host_dialog.png");
  engine::Vec4 dim = at(20, 360);
  EXPECT_FALSE(greenGame(dim));                     // dimmed
  EXPECT_GT(dim.g, 0.1f);                           // ...but still seen
  engine::Vec4 ok = at(640 - 100, 360 - 160 + 34 + 48);
  EXPECT_GT(ok.r, 0.8f);                            // the orange OK button
  EXPECT_LT(ok.b, 0.4f);
  engine::Vec4 body = at(640 - 310, 360 + 110);
  EXPECT_GT(body.r + body.g + body.b, 2.4f);        // the light panel
  host_->dismissDialog();

  // A message as long as the host takes still fits the screen.
  std::string longText;
  while (longText.size() < DesktopHost::kMaxDialogBytes) longText += "The leaderboard could not be reached right now. ";
  // The loop ends once the length reaches kMaxDialogBytes or passes it, so this is at least as
  // long as that limit.
  host_->internalShowDialoge(longText);
  frames(1);
  render(960, 540, "host_dialog_long.png");
  EXPECT_GT(at(290, 620).b, 0.8f);  // the panel reaches up near the top...
  engine::Vec4 lowOk = at(560, 150);
  EXPECT_GT(lowOk.r, 0.8f);          // ...and its OK button down near the bottom
  EXPECT_LT(lowOk.b, 0.4f);
  host_->dismissDialog();

  frames(1);
  render(960, 540, "host_notice.png");
  EXPECT_TRUE(greenGame(at(20, 360)));              // the game shows around the toast
  engine::Vec4 toast = at(640 - 250, 410 + 20);
  EXPECT_LT(toast.r + toast.g + toast.b, 0.8f);     // the dark toast
}
