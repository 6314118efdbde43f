/*
 * Adds the board's controls to the hall's canvas and keeps them current from one update a frame.
 * The update finds the canvas, builds the widgets once, then watches which records page is up:
 * turning from the player's own page to a board's page asks the client for fresh boards, and the
 * rows are refilled from the client's views while such a page shows. Downloads and name changes
 * answer through callbacks, with a flag holding off a second request until the first has answered.
 * The widget pointers belong to the hall's scene and are dropped when the hall is gone.
 */
#include "game/online/hall_pages.h"

#include <iostream>

#include "engine/input/input.h"
#include "engine/platform/engine.h"
#include "engine/platform/text_prompt.h"
#include "engine/scene/game_object.h"
#include "engine/ui/widgets.h"
#include "game/art/ui_sprites.h"
#include "game/online/board_client.h"
#include "game/online/daily.h"
#include "game/online/ghost_view.h"
#include "game/online/player_name.h"
#include "game/replay/run_recording.h"
#include "game/replay/run_replayer.h"
#include "game/scenes/canvas_builder.h"
#include "game/scenes/window_rows.h"
#include "game/ui/page_switch.h"
#include "game/ui/count_text.h"
#include "game/ui/text_wrap.h"
#include "game/ui/hall/ui_playing.h"

namespace online {

namespace {

using engine::GameObject;
using engine::Vec2;
namespace sp = ui_sprites;

// Index 0 is the classic board and 1 the daily one, here as in pages_, rows_ and each "which"
// parameter.
constexpr const char* kColumns[2] = {"ClassicColumn", "DailyColumn"};
constexpr const char* kWatchNames[2] = {"WorldWatchBtn", "DailyWatchBtn"};

// Gives null for a null root, a missing child or a child without a label, so setText can be called
// without checking first.
engine::Label* labelOf(GameObject* root, std::string_view name) {
  GameObject* o = root ? root->findDeep(name) : nullptr;
  return o ? o->getComponent<engine::Label>() : nullptr;
}

void setText(GameObject* root, std::string_view name, const std::string& text) {
  if (auto* l = labelOf(root, name)) l->text = text;
}

// Adds to the button's handlers rather than replacing them; without an object or a button the
// handler is dropped.
template <class Fn>
void onClick(GameObject* o, Fn fn) {
  if (auto* b = o ? o->getComponent<engine::Button>() : nullptr) b->onClick.push_back(std::move(fn));
}

// Names come from other players: the label draws them as plain text, and a long one is
// cut to what the column holds.
std::string shown(const std::string& name) {
  if (name.empty()) return "-";
  std::string out;
  int chars = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    // Only bytes that begin a UTF-8 character are counted, so the cut never splits one: ten
    // characters stay whole, and the eleventh ends the text with dots.
    if ((c & 0xC0) != 0x80 && ++chars > 10) return out + "...";
    // Control bytes, line breaks among them, become spaces, so a name stays on its one line.
    out += static_cast<char>(c < 0x20 || c == 0x7F ? ' ' : c);
  }
  return out;
}

}  // namespace

// Runs once for each hall canvas. A window that is not found is skipped; the records part comes
// last because it returns early without its panel.
void HallPages::build(GameObject* canvas) {
  canvas_ = canvas;
  scenes::CanvasBuilder b(canvas->world());
  using scenes::kColumnWidth, scenes::kRowHeight, scenes::kMinTarget, scenes::kTargetGap;
  // DAILY: beside PLAY, at the same height, within the 72-unit margin at 4:3.
  if (GameObject* menu = canvas->findDeep("GameWindow_MainMenu")) {
    GameObject* d = b.button(menu, "DailyBtn", sp::kBtnPurple, Vec2(300, 262), Vec2(170, 124), {}, "DAILY", 40);
    b.pin(d, scenes::kBottomMid);
    onClick(d, [this] { daily(); });
  }
  // Settings, page 2: NAME with its EDIT button, the name under it, the ghost's switch.
  settings_ = canvas->findDeep("GameWindow_Set");
  if (GameObject* set = settings_ ? settings_->findDeep("Panel") : nullptr) {
    // The three numbers are page, column and row, counted from zero, as the records loop below
    // works them out.
    GameObject* row = scenes::listRow(b, set, "NameRow", {1, 1, 0});
    scenes::rowCaption(b, row, "NAME");
    // One button does both jobs: editing_ decides whether a press starts the typing or sends what
    // was typed.
    onClick(scenes::rowButton(b, row, "NameBtn", sp::kBtnBlue, {}, "EDIT", 150), [this] {
      if (editing_) confirmName();
      else editName();
    });
    GameObject* value = scenes::listRow(b, set, "NameValueRow", {1, 1, 1});
    b.label(value, "PlayerName", "-", Vec2(kColumnWidth * 0.5f, kRowHeight * 0.5f + 2), Vec2(kColumnWidth - 16, 44), 32, scenes::kGold);
    GameObject* ghost = scenes::listRow(b, set, "GhostRow", {1, 1, 2});
    scenes::rowCaption(b, ghost, "GHOST");
    scenes::rowToggle(b, ghost, "GhostBtn", "GhostEnableBtn", sp::kIconCar);
    GameObject* on = ghost->findDeep("GhostBtn");
    GameObject* off = ghost->findDeep("GhostEnableBtn");
    // Only one of the two buttons is visible, chosen by the saved setting. The pointers are
    // captured by value because the click handlers run long after build has returned.
    auto showGhost = [on, off] {
      if (on) on->setActive(ghostOn());
      if (off) off->setActive(!ghostOn());
    };
    onClick(on, [showGhost] {
      setGhostOn(false);
      showGhost();
    });
    onClick(off, [showGhost] {
      setGhostOn(true);
      showGhost();
    });
    showGhost();
  }
  // Records, pages 2 and 3: the top ten of classic and of today's daily board, five rows a
  // column as the player's own page has them; under them, which board and our rank.
  records_ = canvas->findDeep("GameWindow_Records");
  GameObject* panel = records_ ? records_->findDeep("Panel") : nullptr;
  if (!panel) return;
  for (int c = 0; c < 2; ++c) {
    // Page 0 is the player's own, so the boards take pages 1 and 2.
    GameObject* page = scenes::listPage(b, panel, c + 1);
    pages_[c] = page;
    GameObject* col = b.node(page, kColumns[c], Vec2(scenes::kListPanelWidth * 0.5f, scenes::kRecordsPanelHeight * 0.5f),
                             Vec2(scenes::kListPanelWidth, scenes::kRecordsPanelHeight), scenes::kBottomLeft);
    b.label(col, "You", c == 0 ? "WORLD   YOU: -" : "TODAY   YOU: -", Vec2(scenes::kListPanelWidth * 0.5f, scenes::kListInset + 28),
            Vec2(scenes::kListPanelWidth - 80, 48), 32, scenes::kGold);
    b.label(col, "Status", "", Vec2(scenes::kListPanelWidth * 0.5f, 330), Vec2(700, 120), 34);
    for (int i = 0; i < BoardClient::kTopRows; ++i) {
      // With five rows a column, i = 7 lands in column 1, row 2. The rows hang from the panel, not
      // from col, so fillColumn reaches them through rows_.
      GameObject* row = scenes::listRow(b, panel, std::string(kColumns[c]) + "Row" + std::to_string(i),
                                        {c + 1, i / scenes::kRowsPerColumn, i % scenes::kRowsPerColumn});
      if (i % 2 == 0) b.sprite(row, "", false, engine::Vec4(1.0f, 1.0f, 1.0f, 0.06f));
      const float mid = kRowHeight * 0.5f;
      b.label(row, "Rank", std::to_string(i + 1) + ".", Vec2(36, mid + 2), Vec2(56, 44), 30, scenes::kInk, engine::HAlign::Right);
      // The text runs from 76 units to one gap before the play button. Positions are centres,
      // hence the half widths added below.
      const float textX = 76.0f, textW = kColumnWidth - textX - kMinTarget - kTargetGap;
      b.label(row, "Coins", "", Vec2(textX + textW * 0.5f, 60), Vec2(textW, 40), 32, scenes::kGold, engine::HAlign::Left);
      b.label(row, "Name", "", Vec2(textX + textW * 0.5f, 22), Vec2(textW, 34), 26, scenes::kInk, engine::HAlign::Left);
      GameObject* play = b.button(row, kWatchNames[c], sp::kBtnGreen, Vec2(kColumnWidth - kMinTarget * 0.5f, mid), Vec2(kMinTarget),
                                  sp::kIconPlay);
      // Only the indexes are captured; watch looks up the entry when the button is pressed, since
      // the board's list can have changed since the build.
      onClick(play, [this, c, i] { watch(c, i); });
      row->setActive(false);
      rows_[c][i] = row;
    }
  }
}

// The load check comes before begin, or a second press would seed the generator and swap the clock
// under a load already started. Begin comes before the play button's handler, so the race loads
// with the day's seed and clock.
void HallPages::daily() {
  UI_playing* hall = UI_playing::instance;
  if (!hall || !hall->sceneLoadOnce) return;  // a load is already under way
  DailySession::shared().begin();
  hall->MainMenuPlayBtn();
}

// Counts from zero; a missing panel or page switch also gives 0, which callers treat as the
// player's own page.
int HallPages::shownPage() const {
  GameObject* panel = records_ ? records_->findDeep("Panel") : nullptr;
  auto* pages = panel ? panel->getComponent<PageSwitch>() : nullptr;
  return pages ? pages->current() : 0;
}

void HallPages::showPage(int page) {
  GameObject* panel = records_ ? records_->findDeep("Panel") : nullptr;
  if (auto* pages = panel ? panel->getComponent<PageSwitch>() : nullptr) pages->show(page);
}

// The board's own state comes first; only a ready board shows the last download's problem or the
// empty-board line. An empty answer leaves the column free for its rows.
std::string HallPages::columnText(int which) const {
  const BoardView& v = which == 0 ? client_.classic() : client_.daily();
  switch (v.state) {
    case BoardView::State::Idle:
      return "";
    case BoardView::State::Loading:
      return "Loading...";
    case BoardView::State::Offline:
      return "Offline: " + v.problem;
    case BoardView::State::Ready:
      break;
  }
  if (!notice_.empty()) return notice_;
  if (downloading_) return "";
  return v.top.empty() ? "No proven runs yet." : "";
}

void HallPages::fillColumn(int which) {
  GameObject* col = pages_[which] ? pages_[which]->findDeep(kColumns[which]) : nullptr;
  if (!col) return;
  const BoardView& v = which == 0 ? client_.classic() : client_.daily();
  const bool ready = v.state == BoardView::State::Ready;
  const std::string title = which == 0 ? "WORLD" : "TODAY";
  setText(col, "You", title + (v.myRank ? "   YOU: #" + std::to_string(*v.myRank) : std::string("   YOU: -")));
  std::string status = columnText(which);
  // Replaces whatever columnText gave, in both columns, so the rows are hidden until the download
  // has answered.
  if (downloading_) status = "Downloading the run...";
  // A problem's words can be long: the status keeps to its rectangle, in lines.
  if (auto* l = labelOf(col, "Status")) {
    const float width = l->gameObject().getComponent<engine::Widget>()->rect.sizeDelta.x;
    l->text = wrapToWidth(*l, status, width);
  }
  if (GameObject* s = col->findDeep("Status")) s->setActive(!status.empty());
  for (int i = 0; i < BoardClient::kTopRows; ++i) {
    GameObject* row = rows_[which][i];
    if (!row) continue;
    // Rows and status take turns: any status text hides all ten rows, and a short list hides the
    // rows past its end.
    const bool has = ready && status.empty() && i < static_cast<int>(v.top.size());
    if (row->activeSelf() != has) row->setActive(has);
    if (!has) continue;
    const BoardEntry& e = v.top[static_cast<size_t>(i)];
    // An entry without a positive rank shows its place in the list: i = 3 reads "4.".
    setText(row, "Rank", std::to_string(e.rank > 0 ? e.rank : i + 1) + ".");
    setText(row, "Name", shown(e.name));
    setText(row, "Coins", count_text::compact(e.coins));
    // An entry with no run id has nothing to download, so its play button is hidden.
    if (GameObject* play = row->findDeep(kWatchNames[which])) play->setActive(!e.run.empty());
  }
}

void HallPages::fill() {
  fillColumn(0);
  fillColumn(1);
}

void HallPages::watch(int which, int row) {
  if (downloading_) return;
  const BoardView& v = which == 0 ? client_.classic() : client_.daily();
  if (row >= static_cast<int>(v.top.size())) return;
  // Copied, because v refers to the client's own list, which may be another by the time the
  // callback needs the id.
  const std::string id = v.top[static_cast<size_t>(row)].run;
  // Set before the request goes out, so the callback's clearing of it is always the later step.
  downloading_ = true;
  notice_.clear();
  client_.downloadRun(id, [this, id](std::optional<std::string> bytes, std::string why) {
    // Cleared ahead of every early return below; left set, it would make watch ignore all later
    // presses.
    downloading_ = false;
    UI_playing* hall = UI_playing::instance;
    if (!hall || !records_ || !records_->activeSelf()) return;  // the window was left meanwhile
    std::optional<replay::RunRecording> run;
    if (bytes) run = replay::decode(*bytes, replay::kVersion, why);
    if (!run) {
      notice_ = "This run cannot be watched: " + why;
      std::cerr << "highway: the board's run " << id << " cannot be watched: " << why << "\n";
      return;
    }
    // Another race may have begun loading during the download; the recording is then dropped.
    if (!hall->sceneLoadOnce) return;
    replay::RunReplayer::shared().prepare(std::move(*run), true);
    // Noted while the window is still there; update turns back to this page when the records
    // window next opens.
    backToPage_ = shownPage();
    // The race loads as from the play button; the records window comes back at the end.
    hall->MainMenuPlayBtn();
    UI_playing::currentScene = CurrentSceneName::Records;
  });
}

// A passing notice is held for three seconds, during which updateName leaves it alone. Otherwise
// the empty time point is already past, so the text may be replaced on the next frame.
void HallPages::showName(const std::string& text, bool forAWhile) {
  setText(settings_, "PlayerName", text);
  nameNoticeUntil_ = forAWhile ? std::chrono::steady_clock::now() + std::chrono::seconds(3) : std::chrono::steady_clock::time_point{};
}

// Two ways in: a platform with its own text box answers at once and goes straight to confirmName,
// while elsewhere editing_ is set and updateName gathers the keys frame by frame. A cancelled box
// changes nothing.
void HallPages::editName() {
  if (sendingName_) return;
  if (!client_.hasPlayer()) {
    showName("Not on the board yet", true);
    return;
  }
  if (engine::platformAsksText()) {
    // The page's own box: its answer is the name to send.
    auto answer = engine::askText("Your name on the board (1 to 16 letters, digits, spaces, - and _)", client_.playerName());
    if (!answer) return;
    typedName_ = *answer;
    confirmName();
    return;
  }
  editing_ = true;
  typedName_ = client_.playerName();
  if (GameObject* btn = settings_ ? settings_->findDeep("NameBtn") : nullptr) setText(btn, "Text", "OK");
}

// Editing ends before the name is checked, so after a refusal the player presses EDIT again and
// starts from the client's name.
void HallPages::confirmName() {
  editing_ = false;
  if (GameObject* btn = settings_ ? settings_->findDeep("NameBtn") : nullptr) setText(btn, "Text", "EDIT");
  // Spaces at the ends are a slip of the thumb, not part of a name.
  const size_t first = typedName_.find_first_not_of(' ');
  // "  Ann B " has its first letter at 2 and its last at 6, so five characters are kept, the inner
  // space among them. Only spaces gives an empty name, which goes through the same check.
  const std::string name = first == std::string::npos ? std::string() : typedName_.substr(first, typedName_.find_last_not_of(' ') - first + 1);
  if (std::string why = nameProblem(name); !why.empty()) {
    showName(why, true);
    return;
  }
  // While this is set, updateName leaves "Saving..." standing and editName refuses to start.
  sendingName_ = true;
  showName("Saving...");
  client_.setName(name, [this](bool ok, std::string why) {
    sendingName_ = false;
    if (ok) showName("Saved", true);
    else showName(why, true);
  });
}

void HallPages::updateName() {
  if (!settings_) return;
  if (!settings_->activeSelf()) {
    if (editing_) {  // the window was left: the name stays as it was
      editing_ = false;
      if (GameObject* btn = settings_->findDeep("NameBtn")) setText(btn, "Text", "EDIT");
    }
    return;
  }
  if (editing_) {
    if (auto* eng = engine::Engine::current()) {
      const engine::InputState& in = eng->input();
      // Bytes of 0x80 and above pass, so letters of several bytes arrive whole.
      for (char c : in.typed())
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) typedName_ += c;
      if (in.keyDown(engine::Key::Backspace) && !typedName_.empty()) {
        // One whole character off the end.
        size_t n = typedName_.size() - 1;
        while (n > 0 && (static_cast<unsigned char>(typedName_[n]) & 0xC0) == 0x80) --n;
        // The loop has stepped back over continuation bytes to the lead byte, so a two-byte letter
        // loses both bytes.
        typedName_.resize(n);
      }
      // Room for the longest name and a little over, so a slip shows before it is refused.
      if (typedName_.size() > 4 * kMaxNameCharacters + 8) typedName_.resize(4 * kMaxNameCharacters + 8);
      if (in.keyDown(engine::Key::Return)) {
        // Returns at once, so the typed text below does not overwrite the message confirmName has
        // just shown.
        confirmName();
        return;
      }
    }
    // The underscore is a cursor for the eye and never enters typedName_.
    showName(typedName_ + "_");
    return;
  }
  if (sendingName_ || std::chrono::steady_clock::now() < nameNoticeUntil_) return;
  showName(client_.playerName().empty() ? std::string("-") : shown(client_.playerName()));
}

void HallPages::update() {
  auto* eng = engine::Engine::current();
  UI_playing* hall = UI_playing::instance;
  if (!eng || !hall) {
    // These pointed into a scene that is gone. downloading_, sendingName_ and backToPage_ are
    // kept: the callbacks clear the first two, and the last is needed when the hall returns.
    canvas_ = records_ = settings_ = nullptr;
    pages_[0] = pages_[1] = nullptr;
    for (auto& column : rows_) column.fill(nullptr);
    recordsWereOpen_ = editing_ = false;
    pageShown_ = 0;
    return;
  }
  // Tried again each frame until the canvas exists; once set, it also keeps build from running
  // twice.
  if (!canvas_) {
    GameObject* canvas = eng->world().find("HallCanvas", true);
    if (!canvas) return;
    build(canvas);
  }
  const bool open = records_ && records_->activeSelf();
  if (open && !recordsWereOpen_ && backToPage_ > 0) {
    // Back from a watched world run: its page again.
    showPage(backToPage_);
    backToPage_ = 0;
  }
  recordsWereOpen_ = open;
  const int page = open ? shownPage() : 0;
  // Only the step from page 0 to a board's page asks the client. Turning from WORLD to TODAY does
  // not, while closing the window counts as page 0, so reopening on a board's page asks again.
  if (page > 0 && pageShown_ == 0) {
    // A board's page came up: what the board holds now.
    client_.refreshBoards(dailyBoard(DailySession::shared().dayToRace()));
    notice_.clear();
  }
  pageShown_ = page;
  // The best coin count is the player's own page's read-out; a board's page has its own.
  if (GameObject* best = open ? records_->findDeep("Best") : nullptr; best && best->activeSelf() != (page == 0)) best->setActive(page == 0);
  // Refilled every frame, so an answer from the client appears without any signal to this class.
  if (page > 0) fill();
  updateName();
}

}  // namespace online
