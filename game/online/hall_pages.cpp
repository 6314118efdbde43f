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
#include "game/ui/count_text.h"
#include "game/ui/text_wrap.h"
#include "game/ui/hall/ui_playing.h"

namespace online {

namespace {

using engine::GameObject;
using engine::Vec2;
namespace sp = ui_sprites;

constexpr const char* kColumns[2] = {"ClassicColumn", "DailyColumn"};
constexpr const char* kWatchNames[2] = {"WorldWatchBtn", "DailyWatchBtn"};
// The WORLD page's height: from the panel's bottom to under its band.
constexpr float kPanelH = 560.0f;
constexpr float kRowTop = 356.0f, kRowStep = 32.0f, kColumnW = scenes::kColumnWidth;

engine::Label* labelOf(GameObject* root, std::string_view name) {
  GameObject* o = root ? root->findDeep(name) : nullptr;
  return o ? o->getComponent<engine::Label>() : nullptr;
}

void setText(GameObject* root, std::string_view name, const std::string& text) {
  if (auto* l = labelOf(root, name)) l->text = text;
}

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
    if ((c & 0xC0) != 0x80 && ++chars > 10) return out + "...";
    out += static_cast<char>(c < 0x20 || c == 0x7F ? ' ' : c);
  }
  return out;
}

}  // namespace

void HallPages::build(GameObject* canvas) {
  canvas_ = canvas;
  scenes::CanvasBuilder b(canvas->world());
  // DAILY: beside PLAY, at the same height.
  if (GameObject* menu = canvas->findDeep("GameWindow_MainMenu")) {
    GameObject* d = b.button(menu, "DailyBtn", sp::kBtnPurple, Vec2(300, 262), Vec2(170, 124), {}, "DAILY", 40);
    b.pin(d, scenes::kBottomMid);
    onClick(d, [this] { daily(); });
  }
  // NAME and GHOST: rows of the settings window's second page (the first is full): the
  // caption with EDIT, the name under them over the whole row, then the ghost's switch.
  settings_ = canvas->findDeep("GameWindow_Set");
  if (GameObject* set = settings_ ? settings_->findDeep("Panel") : nullptr) {
    GameObject* name = scenes::listRow(b, set, "NameRow", {1, 1, 0});
    scenes::rowCaption(b, name, "NAME");
    onClick(scenes::rowButton(b, name, "NameBtn", sp::kBtnBlue, {}, "EDIT", 120.0f), [this] {
      if (editing_) confirmName();
      else editName();
    });
    GameObject* shownName = scenes::listRow(b, set, "PlayerNameRow", {1, 1, 1});
    b.label(shownName, "PlayerName", "-", Vec2(scenes::kColumnWidth * 0.5f, scenes::kRowHeight * 0.5f),
            Vec2(scenes::kColumnWidth - 16.0f, 50), 30, scenes::kGold, engine::HAlign::Left);
    // The ghost of the best run: a pair, as the other switches are (the shown one acts).
    GameObject* ghost = scenes::listRow(b, set, "GhostRow", {1, 1, 2});
    scenes::rowCaption(b, ghost, "GHOST");
    GameObject* on = scenes::rowButton(b, ghost, "GhostBtn", sp::kBtnGreen, {}, "ON");
    GameObject* off = scenes::rowButton(b, ghost, "GhostEnableBtn", sp::kBtnGrey, {}, "OFF");
    auto showGhost = [on, off] {
      on->setActive(ghostOn());
      off->setActive(!ghostOn());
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
  records_ = canvas->findDeep("GameWindow_Records");
  GameObject* panel = records_ ? records_->findDeep("Panel") : nullptr;
  if (!panel) return;
  // WORLD / MINE at the band's right end, where the page button of a list with more
  // pages would be (the records have one).
  const Vec2 panelSize = panel->getComponent<engine::Widget>()->rect.sizeDelta;
  const Vec2 tabSize(150, scenes::kBandButton);
  const Vec2 tab(panelSize.x - scenes::kListInset - tabSize.x * 0.5f, panelSize.y - scenes::kListInset - tabSize.y * 0.5f);
  onClick(b.button(panel, "WorldBtn", sp::kBtnBlue, tab, tabSize, {}, "WORLD", 32), [this] { showWorld(true); });
  GameObject* mine = b.button(panel, "MineBtn", sp::kBtnBlue, tab, tabSize, {}, "MINE", 32);
  onClick(mine, [this] { showWorld(false); });
  mine->setActive(false);

  worldPage_ = b.node(panel, "WorldPage", Vec2(panelSize.x * 0.5f, kPanelH * 0.5f), Vec2(panelSize.x, kPanelH));
  for (int c = 0; c < 2; ++c) {
    // The list's two columns.
    const float x = scenes::kListInset + scenes::kColumnWidth * 0.5f + static_cast<float>(c) * (scenes::kColumnWidth + scenes::kTargetGap);
    GameObject* col = b.node(worldPage_, kColumns[c], Vec2(x, kPanelH * 0.5f), Vec2(kColumnW, kPanelH), scenes::kBottomLeft);
    b.label(col, "Heading", c == 0 ? "WORLD" : "TODAY", Vec2(kColumnW * 0.5f, 440), Vec2(kColumnW, 44), 32, scenes::kGold);
    b.label(col, "You", "YOU: -", Vec2(kColumnW * 0.5f, 400), Vec2(kColumnW, 34), 26);
    b.label(col, "Status", "", Vec2(kColumnW * 0.5f, 230), Vec2(kColumnW - 20, 120), 26);
    for (int i = 0; i < BoardClient::kTopRows; ++i) {
      GameObject* row = b.node(col, "Row" + std::to_string(i), Vec2(kColumnW * 0.5f, kRowTop - static_cast<float>(i) * kRowStep),
                               Vec2(kColumnW, kRowStep - 2));
      if (i % 2 == 0) b.sprite(row, "", false, engine::Vec4(1.0f, 1.0f, 1.0f, 0.06f));
      b.label(row, "Rank", std::to_string(i + 1) + ".", Vec2(30, 15), Vec2(52, 30), 24, scenes::kInk, engine::HAlign::Right);
      b.label(row, "Name", "", Vec2(150, 15), Vec2(170, 30), 24, scenes::kInk, engine::HAlign::Left);
      b.label(row, "Coins", "", Vec2(274, 15), Vec2(90, 30), 24, scenes::kGold, engine::HAlign::Right);
      GameObject* play = b.button(row, kWatchNames[c], sp::kBtnGreen, Vec2(kColumnW - 28.0f, 15), Vec2(56, 28), sp::kIconPlay);
      onClick(play, [this, c, i] { watch(c, i); });
      row->setActive(false);
    }
  }
  worldPage_->setActive(false);
}

void HallPages::daily() {
  UI_playing* hall = UI_playing::instance;
  if (!hall || !hall->sceneLoadOnce) return;  // a load is already under way
  DailySession::shared().begin();
  hall->MainMenuPlayBtn();
}

void HallPages::showWorld(bool on) {
  worldShown_ = on;
  GameObject* panel = records_ ? records_->findDeep("Panel") : nullptr;
  if (!panel) return;
  if (GameObject* o = panel->findDeep("WorldBtn")) o->setActive(!on);
  if (GameObject* o = panel->findDeep("MineBtn")) o->setActive(on);
  if (worldPage_) worldPage_->setActive(on);
  if (on) {
    client_.refreshBoards(dailyBoard(DailySession::shared().dayToRace()));
    notice_.clear();
  }
  // The player's own page: its rows as the hall fills them.
  if (GameObject* best = panel->findDeep("Best")) best->setActive(!on);
  for (int i = 0; i < 10; ++i)
    if (GameObject* row = panel->findDeep("Record" + std::to_string(i))) {
      if (on) row->setActive(false);
    }
  if (!on) {
    if (auto* hall = UI_playing::instance) hall->fillRecords();
  } else if (GameObject* empty = panel->findDeep("NoRecords")) {
    empty->setActive(false);
  }
}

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
  GameObject* col = worldPage_ ? worldPage_->findDeep(kColumns[which]) : nullptr;
  if (!col) return;
  const BoardView& v = which == 0 ? client_.classic() : client_.daily();
  const bool ready = v.state == BoardView::State::Ready;
  setText(col, "You", v.myRank ? "YOU: #" + std::to_string(*v.myRank) : std::string("YOU: -"));
  std::string status = columnText(which);
  if (downloading_ && which == 0) status = "Downloading the run...";
  // A problem's words can be long: the status keeps to its column.
  if (auto* l = labelOf(col, "Status")) l->text = wrapToWidth(*l, status, kColumnW - 20.0f);
  if (GameObject* s = col->findDeep("Status")) s->setActive(!status.empty());
  for (int i = 0; i < BoardClient::kTopRows; ++i) {
    GameObject* row = col->findDeep("Row" + std::to_string(i));
    if (!row) continue;
    const bool has = ready && status.empty() && i < static_cast<int>(v.top.size());
    row->setActive(has);
    if (!has) continue;
    const BoardEntry& e = v.top[static_cast<size_t>(i)];
    setText(row, "Rank", std::to_string(e.rank > 0 ? e.rank : i + 1) + ".");
    setText(row, "Name", shown(e.name));
    setText(row, "Coins", count_text::compact(e.coins));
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
  const std::string id = v.top[static_cast<size_t>(row)].run;
  downloading_ = true;
  notice_.clear();
  client_.downloadRun(id, [this, id](std::optional<std::string> bytes, std::string why) {
    downloading_ = false;
    UI_playing* hall = UI_playing::instance;
    if (!hall || !worldShown_) return;  // the window was left meanwhile
    std::optional<replay::RunRecording> run;
    if (bytes) run = replay::decode(*bytes, replay::kVersion, why);
    if (!run) {
      notice_ = "This run cannot be watched: " + why;
      std::cerr << "highway: the board's run " << id << " cannot be watched: " << why << "\n";
      return;
    }
    if (!hall->sceneLoadOnce) return;
    replay::RunReplayer::shared().prepare(std::move(*run), true);
    backToWorld_ = true;
    // The race loads as from the play button; the records window comes back at the end.
    hall->MainMenuPlayBtn();
    UI_playing::currentScene = CurrentSceneName::Records;
  });
}

void HallPages::showName(const std::string& text, bool forAWhile) {
  setText(settings_, "PlayerName", text);
  nameNoticeUntil_ = forAWhile ? std::chrono::steady_clock::now() + std::chrono::seconds(3) : std::chrono::steady_clock::time_point{};
}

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

void HallPages::confirmName() {
  editing_ = false;
  if (GameObject* btn = settings_ ? settings_->findDeep("NameBtn") : nullptr) setText(btn, "Text", "EDIT");
  // Spaces at the ends are a slip of the thumb, not part of a name.
  const size_t first = typedName_.find_first_not_of(' ');
  const std::string name = first == std::string::npos ? std::string() : typedName_.substr(first, typedName_.find_last_not_of(' ') - first + 1);
  if (std::string why = nameProblem(name); !why.empty()) {
    showName(why, true);
    return;
  }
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
      for (char c : in.typed())
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) typedName_ += c;
      if (in.keyDown(engine::Key::Backspace) && !typedName_.empty()) {
        // One whole character off the end.
        size_t n = typedName_.size() - 1;
        while (n > 0 && (static_cast<unsigned char>(typedName_[n]) & 0xC0) == 0x80) --n;
        typedName_.resize(n);
      }
      // Room for the longest name and a little over, so a slip shows before it is refused.
      if (typedName_.size() > 4 * kMaxNameCharacters + 8) typedName_.resize(4 * kMaxNameCharacters + 8);
      if (in.keyDown(engine::Key::Return)) {
        confirmName();
        return;
      }
    }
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
    canvas_ = records_ = worldPage_ = settings_ = nullptr;
    recordsWereOpen_ = worldShown_ = editing_ = false;
    return;
  }
  if (!canvas_) {
    GameObject* canvas = eng->world().find("HallCanvas", true);
    if (!canvas) return;
    build(canvas);
  }
  const bool open = records_ && records_->activeSelf();
  if (open && !recordsWereOpen_) {
    // Opened (or back from a watched run): the player's page, or WORLD after a world run.
    showWorld(backToWorld_);
    backToWorld_ = false;
  }
  recordsWereOpen_ = open;
  if (open && worldShown_) fill();
  updateName();
}

}  // namespace online
