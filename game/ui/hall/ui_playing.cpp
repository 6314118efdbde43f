/*
 * Runs the hall's windows: main menu, car choice, settings, rate dialog, records and loading
 * screen. start() finds the objects by name, binds clicks to methods and sets the controls from
 * GameDate; lookUp() must run before bindButtons(), which searches below the windows it found. The
 * Show and Hide methods swap windows and keep currentScene in step, and start() reads that value
 * to reopen the car choice or the records. Each frame update() draws the loading progress and
 * moves the displayed coins towards GameDate::goldAmounts. Both the play button and a watched
 * record load the race through MainMenuPlayBtn().
 */
#include "game/shared/load_count.h"
#include "game/ui/hall/ui_playing.h"

#include "game/ui/count_text.h"

#include <string>

#include "engine/core/json.h"
#include "engine/core/time.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/widgets.h"
#include "game/audio/audio_controller.h"
#include "game/data/game_date.h"
#include "game/shared/math_util.h"
#include "game/ui/hall/run_library.h"
#include "game/shared/scene_fade_in.h"

namespace {

constexpr float kFadeStep = 0.3f;

void fade() {
  if (SceneFadeIn::instance) SceneFadeIn::instance->reset(kFadeStep);
}

// A null root gives null, so when a window is missing, lookups below it come back empty instead of
// failing.
engine::GameObject* findIn(engine::GameObject* root, std::string_view name) {
  return root ? root->findDeep(name) : nullptr;
}

void show(engine::GameObject* o) { MyUiTools::EnableUIGameObject(o); }
void hide(engine::GameObject* o) { MyUiTools::DisableUIGameObject(o); }

// Adds the handler to the click of the named button below `root`; returns the object.
template <class Fn>
engine::GameObject* bindClick(engine::GameObject* root, std::string_view name, Fn fn) {
  engine::GameObject* o = findIn(root, name);
  if (!o) return nullptr;
  // Appended, not assigned, so a handler that another component put on the same button stays in
  // place.
  if (auto* b = o->getComponent<engine::Button>()) b->onClick.push_back(std::move(fn));
  // Returned even when the object has no Button, so the caller can still show and hide it.
  return o;
}

}  // namespace

// ------------------------------------------------------------------ start-up

void UI_playing::lookUp() {
  engine::GameObject* self = &gameObject();
  GameWindow_MainMenu = findIn(self, "GameWindow_MainMenu");
  GameWindow_Choose = findIn(self, "GameWindow_Choose");
  GameWindow_Loading = findIn(self, "GameWindow_Loading");
  GameWindow_Set = findIn(self, "GameWindow_Set");
  GameWindow_RateDialoge = findIn(self, "GameWindow_RateDialoge");
  GameWindow_Black = findIn(self, "GameWindow_Black");
  GameWindow_Ad = findIn(self, "GameWindow_Ad");
  if (engine::GameObject* p = findIn(self, "ProgressFront")) progressSp = p->getComponent<engine::Sprite>();
  rotate = findIn(GameWindow_Loading, "Rotate");

  // These two tiles mark the control mode in force and get no click handler here. Their "Enable"
  // counterparts, which choose a mode, are found and bound in bindButtons().
  SetPanel_control01Btn = findIn(GameWindow_Set, "Control_01Btn");
  SetPanel_control02Btn = findIn(GameWindow_Set, "Control_02Btn");
  lookUpChoose();
  GameWindow_Records = findIn(self, "GameWindow_Records");
  RateDialoge_E = findIn(GameWindow_RateDialoge, "E");
  RateDialoge_C = findIn(GameWindow_RateDialoge, "C");
}

void UI_playing::bindButtons() {
  engine::GameObject* menu = GameWindow_MainMenu;
  // One of two coin labels; showGold() writes the same text to this one and to the car choice's.
  if (engine::GameObject* o = findIn(menu, "menuJinbiCount")) Main_jinbiCount = o->getComponent<engine::Label>();
  bindClick(menu, "PlayBtn", [this] { MainMenuPlayBtn(); });
  bindClick(menu, "CarBtn", [this] { MainMenuCarBtnClick(); });
  bindClick(menu, "SetBtn", [this] { MainMenuSetBtn(); });
  bindClick(menu, "RateBtn", [this] { MainMenuRateBtn(); });
  bindClick(menu, "MoreGameBtn", [this] { MainMenuMoreGames(); });
  bindClick(menu, "RecordsBtn", [this] { MainMenuRecordsBtn(); });
  bindClick(GameWindow_Records, "BackBtn", [this] { HideRecords(); });
  // The button is searched inside its own row because the rows share the name "WatchBtn". The
  // index is captured by value and is the place in the score history that WatchRecord() expects.
  // Rows are bound once here whether or not they hold a run; fillRecords() later decides which
  // buttons can be seen.
  for (int i = 0; i < GameDate::HistoryMax; ++i)
    if (engine::GameObject* row = findIn(GameWindow_Records, "Record" + std::to_string(i))) bindClick(row, "WatchBtn", [this, i] { WatchRecord(i); });

  engine::GameObject* set = GameWindow_Set;
  bindClick(set, "BackBtn", [this] { SetBackBtn(); });
  // The returned objects are kept because the handlers and start() show one of each pair and hide
  // the other.
  SetPanel_musicBtn = bindClick(set, "MusicBtn", [this] { SetMusicBtn(); });
  SetPanel_musicEnableBtn = bindClick(set, "MusicEnableBtn", [this] { SetMusicEnableBtn(); });
  SetPanel_soundBtn = bindClick(set, "SoundBtn", [this] { SetSoundBtn(); });
  SetPanel_soundEnableBtn = bindClick(set, "SoundEnableBtn", [this] { SetSoundEnableBtn(); });
  SetPanel_vibrateBtn = bindClick(set, "VibrationBtn", [this] { SetVibrateBtn(); });
  SetPanel_vibrateEnableBtn = bindClick(set, "VibrationEnableBtn", [this] { SetVibrateEnableBtn(); });
  SetPanel_control01EnableBtn = bindClick(set, "Control_01EnableBtn", [this] { SetControl01EnableBtn(); });
  SetPanel_control02EnableBtn = bindClick(set, "Control_02EnableBtn", [this] { SetControl02EnableBtn(); });

  bindChooseButtons();

  RateDialoge_CancelBtn = bindClick(GameWindow_RateDialoge, "CancelBtn", [this] { RateDialoge_CancelBtnClick(); });
  RateDialoge_ConfirmBtn = bindClick(GameWindow_RateDialoge, "ConfirmBtn", [this] { RateDialoge_ConfirmBtnClick(); });
}

void UI_playing::start() {
  // The scene object's start: register, find every window and control, bind the buttons.
  registerInstance();
  lookUp();
  bindButtons();

  // The hall's first frame.
  if (AudioController::instance) AudioController::instance->CheckMusicState();
  // The time scale is global, so a value left by the previous scene would otherwise carry over
  // into the hall.
  engine::Time::timeScale = 1.0f;
  // "True" belongs to the bare main menu. It has to come before the reopening below, since
  // ShowChoose() and ShowRecords() set "False" again for their windows.
  GameDate::internalEscapseCanWork("True");
  // The car the race would drive: a damaged stored index shows car 0, as the race drives it.
  currentCarIndex = GameDate::drivenCarIndex();
  // The English text of the rate dialog; the second variant stays hidden.
  show(RateDialoge_E);
  hide(RateDialoge_C);
  // Here currentScene still holds the value from before this start. WatchRecord(), for example,
  // leaves Records in it so that the hall comes back with that window open. Only Choose and
  // Records are reopened.
  if (currentScene == CurrentSceneName::Choose) ShowChoose();
  if (currentScene == CurrentSceneName::Records) ShowRecords();

  // In each pair the plain button is visible while the setting is on and its click turns it off;
  // the "Enable" button is visible while it is off and turns it on.
  if (GameDate::isMusicing) {
    show(SetPanel_musicBtn);
    hide(SetPanel_musicEnableBtn);
  } else {
    hide(SetPanel_musicBtn);
    show(SetPanel_musicEnableBtn);
  }
  if (GameDate::isSounding) {
    show(SetPanel_soundBtn);
    hide(SetPanel_soundEnableBtn);
  } else {
    hide(SetPanel_soundBtn);
    show(SetPanel_soundEnableBtn);
  }
  // isAccMode means mode 01 is in force: its plain tile is shown together with the "Enable" tile
  // of mode 02. Otherwise the four swap over.
  if (GameDate::isAccMode) {
    show(SetPanel_control01Btn);
    show(SetPanel_control02EnableBtn);
    hide(SetPanel_control01EnableBtn);
    hide(SetPanel_control02Btn);
  } else {
    hide(SetPanel_control01Btn);
    hide(SetPanel_control02EnableBtn);
    show(SetPanel_control01EnableBtn);
    show(SetPanel_control02Btn);
  }
  showVibratePair();

  sceneToload = false;
  // True means a load may start. MainMenuPlayBtn() sets it to false, and only a new start() of the
  // hall opens it again.
  sceneLoadOnce = true;
  // The display begins at the real balance, so opening the hall neither counts nor plays the coin
  // sound.
  preToTalGoldCount = GameDate::goldAmounts;
  goldCountChangeStep = 0;
  flagCalculateStepOnce = flagGoldCountToUp = flagGoldCountToDown = false;
  showGold(preToTalGoldCount);
}

// ------------------------------------------------------------------ per frame

void UI_playing::update() {
  if (sceneToload) {
    // Despite its name this is the angle in degrees. It grows by 3 per update, so a full turn
    // takes 120 updates and its pace follows the frame rate.
    rotateSpeed += 3;
    if (rotate) rotate->transform().setLocalEulerAngles(engine::Vec3(0.0f, 180.0f, static_cast<float>(rotateSpeed)));
    // The displayed progress is in percent and the fill is a fraction: 45 becomes 0.45.
    if (progressSp) progressSp->fillAmount = flag_displayjindu / 100.0f;
  }
  UpdateGoldCount();
}

void UI_playing::showGold(int64_t value) {
  const std::string text = count_text::compact(value);
  if (Choose_jinbiCount) Choose_jinbiCount->text = text;
  if (Main_jinbiCount) Main_jinbiCount->text = text;
}

// Moves the displayed count one step per update towards the real balance. The step is fixed when a
// count begins and kept until it ends, even if the balance changes meanwhile. The flags hold the
// direction and whether a step has been chosen; all three are cleared together at the end so that
// the next change picks a fresh step.
void UI_playing::UpdateGoldCount() {
  const int64_t target = GameDate::goldAmounts;
  AudioController* audio = AudioController::instance;
  // Ends a count in the update after the target was reached or passed. From 0 to 155 the step is
  // 15: ten steps show 150, the eleventh shows 165, and the next update sets 155 here. A target
  // that moves back behind the displayed value also ends the count this way.
  if (flagCalculateStepOnce && ((flagGoldCountToUp && preToTalGoldCount >= target) ||
                                (flagGoldCountToDown && preToTalGoldCount <= target))) {
    preToTalGoldCount = target;
    showGold(preToTalGoldCount);
    if (audio) audio->stopClip(AudioName::getGold);
    flagCalculateStepOnce = flagGoldCountToUp = flagGoldCountToDown = false;
  }
  if (preToTalGoldCount < target && !flagGoldCountToDown) {
    flagGoldCountToUp = true;
    if (!flagCalculateStepOnce) {
      flagCalculateStepOnce = true;
      const int64_t diff = target - preToTalGoldCount;
      // Large differences take about ten steps, small ones go coin by coin. A difference of 1050
      // gives steps of 105 and arrives after ten updates; 101 gives 10; exactly 100 still gives 1
      // and takes a hundred updates.
      goldCountChangeStep = diff > 100 ? diff / 10 : 1;
    }
    preToTalGoldCount += goldCountChangeStep;
    showGold(preToTalGoldCount);
    // Requested on every step; the stopClip() call above ends the sound when the count is done.
    if (audio) audio->playClip(AudioName::getGold);
  } else if (preToTalGoldCount > target && !flagGoldCountToUp) {
    flagGoldCountToDown = true;
    if (!flagCalculateStepOnce) {
      flagCalculateStepOnce = true;
      const int64_t diff = preToTalGoldCount - target;
      goldCountChangeStep = diff > 100 ? diff / 10 : 1;
    }
    preToTalGoldCount -= goldCountChangeStep;
    showGold(preToTalGoldCount);
    if (audio) audio->playClip(AudioName::getGold);
  }
}

// ------------------------------------------------------------------ main menu

void UI_playing::MainMenuPlayBtn() {
  GameDate::internalEscapseCanWork("False");
  if (!sceneLoadOnce) return;  // a load is already under way
  fade();
  rotateSpeed = 0;
  // From now on update() turns the loading symbol and fills the bar.
  sceneToload = true;
  show(GameWindow_Loading);
  startRoutine(LoadGameScene(), "LoadGameScene");
  // Blocks a second load from another click on play or on a record while this one runs.
  sceneLoadOnce = false;
}

void UI_playing::MainMenuCarBtnClick() { ShowChoose(); }
void UI_playing::MainMenuSetBtn() { ShowSet(); }
void UI_playing::MainMenuRateBtn() { ShowRateDialoge(); }
void UI_playing::MainMenuMoreGames() { GameDate::internalMoreApp(); }

engine::Routine UI_playing::LoadGameScene() {
  async = gameObject().world().loadSceneAsync(kRaceScene);
  // Keeps the loaded race from taking over at once, so the displayed progress can run to its end
  // first.
  async->allowSceneActivation = false;
  flag_jindu = LoadCount::target(*async);
  while (!LoadCount::step(*async, flag_jindu, flag_displayjindu)) co_await engine::wait_end_of_frame();
  // Reached only after LoadCount::step() has returned true; until then the routine checks once per
  // frame.
  async->allowSceneActivation = true;
}

// ------------------------------------------------------------------ windows

// The pair shows the stored setting, so that a switch turned off stays off after a restart.
void UI_playing::showVibratePair() {
  if (GameDate::isVibrate) {
    show(SetPanel_vibrateBtn);
    hide(SetPanel_vibrateEnableBtn);
  } else {
    hide(SetPanel_vibrateBtn);
    show(SetPanel_vibrateEnableBtn);
  }
}

// The Show and Hide methods come in pairs. Showing passes "False" to internalEscapseCanWork, hides
// the main menu and names the window in currentScene; hiding passes "True", brings the menu back
// and sets Main. A step left out of one half would leave the other's state behind.
void UI_playing::ShowSet() {
  GameDate::internalEscapseCanWork("False");
  fade();
  showVibratePair();
  hide(GameWindow_MainMenu);
  show(GameWindow_Black);
  show(GameWindow_Set);
  currentScene = CurrentSceneName::Set;
}

void UI_playing::HideSet() {
  GameDate::internalEscapseCanWork("True");
  fade();
  hide(GameWindow_Black);
  hide(GameWindow_Set);
  show(GameWindow_MainMenu);
  currentScene = CurrentSceneName::Main;
}

// Unlike the other windows, this one is shown without GameWindow_Black.
void UI_playing::ShowChoose() {
  GameDate::internalEscapseCanWork("False");
  fade();
  // Refreshed before the window is shown, so it does not appear with old contents.
  RefreshChooseInfo();
  hide(GameWindow_MainMenu);
  show(GameWindow_Choose);
  currentScene = CurrentSceneName::Choose;
}

void UI_playing::HideChoose() {
  GameDate::internalEscapseCanWork("True");
  fade();
  hide(GameWindow_Choose);
  show(GameWindow_MainMenu);
  currentScene = CurrentSceneName::Main;
}

void UI_playing::ShowRateDialoge() {
  GameDate::internalEscapseCanWork("False");
  fade();
  hide(GameWindow_MainMenu);
  show(GameWindow_Black);
  show(GameWindow_RateDialoge);
  currentScene = CurrentSceneName::RateDialoge;
}

void UI_playing::HideRateDialoge() {
  GameDate::internalEscapseCanWork("True");
  fade();
  hide(GameWindow_Black);
  hide(GameWindow_RateDialoge);
  show(GameWindow_MainMenu);
  currentScene = CurrentSceneName::Main;
}

// ------------------------------------------------------------------ settings

void UI_playing::SetBackBtn() { HideSet(); }

void UI_playing::SetMusicBtn() {
  // The choice is stored even when there is no audio controller to stop.
  GameDate::saveMusic(false);
  if (AudioController::instance) AudioController::instance->musicStop();
  hide(SetPanel_musicBtn);
  show(SetPanel_musicEnableBtn);
}

void UI_playing::SetMusicEnableBtn() {
  GameDate::saveMusic(true);
  if (AudioController::instance) AudioController::instance->musicPlay();
  hide(SetPanel_musicEnableBtn);
  show(SetPanel_musicBtn);
}

void UI_playing::SetSoundBtn() {
  // Only the setting is stored; unlike the music switch, no call goes to the audio controller.
  GameDate::saveSound(false);
  hide(SetPanel_soundBtn);
  show(SetPanel_soundEnableBtn);
}

void UI_playing::SetSoundEnableBtn() {
  GameDate::saveSound(true);
  hide(SetPanel_soundEnableBtn);
  show(SetPanel_soundBtn);
}

void UI_playing::SetVibrateBtn() {
  GameDate::saveVibrate(false);
  hide(SetPanel_vibrateBtn);
  show(SetPanel_vibrateEnableBtn);
}

void UI_playing::SetVibrateEnableBtn() {
  GameDate::saveVibrate(true);
  hide(SetPanel_vibrateEnableBtn);
  show(SetPanel_vibrateBtn);
}

// Handles the mode only. Turning lane taps off is left to ControlSettingsPanel, which binds a
// button of this name as well.
void UI_playing::SetControl01EnableBtn() {
  GameDate::saveControlMode(true);
  hide(SetPanel_control01EnableBtn);
  hide(SetPanel_control02Btn);
  show(SetPanel_control01Btn);
  show(SetPanel_control02EnableBtn);
}

// Called by the tile's click and also by ControlSettingsPanel::setLaneTaps() when lane taps are
// turned on during tilt, so it must store the mode and swap all four tiles by itself.
void UI_playing::SetControl02EnableBtn() {
  GameDate::saveControlMode(false);
  hide(SetPanel_control01Btn);
  hide(SetPanel_control02EnableBtn);
  show(SetPanel_control01EnableBtn);
  show(SetPanel_control02Btn);
}

// ------------------------------------------------------------------ car choice, rate dialog

void UI_playing::ChooseBackBtn() { HideChoose(); }

void UI_playing::RateDialoge_CancelBtnClick() { HideRateDialoge(); }

void UI_playing::RateDialoge_ConfirmBtnClick() {
  // Runs on every confirmation, whereas the reward routine starts only if grantRateReward()
  // returns true.
  GameDate::internalShowApp();
  // The flag and the debt are stored at once; the coins follow after the delay.
  if (GameDate::grantRateReward()) startRoutine(WaitToAddRateReward(), "WaitToAddRateReward");
  // The dialog closes at once; the routine started above goes on waiting behind the main menu.
  HideRateDialoge();
}

// onDestroy() makes the same payRateReward() call whenever the hall ends, also after this routine
// has finished or when it never started. The call therefore has to do nothing when no reward is
// owed.
engine::Routine UI_playing::WaitToAddRateReward() {
  co_await engine::wait_seconds(kRateRewardDelay);
  GameDate::payRateReward();
}

// Besides paying the reward, this clears the video flags, but only if a notice is still waiting
// and the pending video is for a free unlock. With whetherReAlive set they are left as they are.
void UI_playing::onDestroy() {
  // The hall ends (the race replaces it): a rate reward still waiting is paid now rather
  // than lost with its routine.
  GameDate::payRateReward();
  // A video notice cut short never asked for its video: nothing is pending any more.
  if (adWarningWaiting_ && GameDate::whetherAddFreeUnlockCount && !GameDate::whetherReAlive)
    GameDate::clearPendingVideoFlags();
}

// ------------------------------------------------------------------ records window

void UI_playing::MainMenuRecordsBtn() { ShowRecords(); }

void UI_playing::ShowRecords() {
  GameDate::internalEscapseCanWork("False");
  fade();
  // Filled at each opening, so the rows follow the score history and the playable runs as they are
  // now.
  fillRecords();
  hide(GameWindow_MainMenu);
  show(GameWindow_Black);
  show(GameWindow_Records);
  currentScene = CurrentSceneName::Records;
}

void UI_playing::HideRecords() {
  GameDate::internalEscapseCanWork("True");
  fade();
  hide(GameWindow_Black);
  hide(GameWindow_Records);
  show(GameWindow_MainMenu);
  currentScene = CurrentSceneName::Main;
}

void UI_playing::fillRecords() {
  engine::GameObject* win = GameWindow_Records;
  if (!win) return;
  const auto& list = GameDate::scoreHistroy;
  // Without a run library both lists stay empty, and the size checks below then leave the rows
  // without a watch button or a recorded car name.
  const std::vector<bool> playable = RunLibrary::current ? RunLibrary::current->playableRows() : std::vector<bool>{};
  const std::vector<std::string> cars = RunLibrary::current ? RunLibrary::current->rowCars() : std::vector<std::string>{};
  for (int i = 0; i < GameDate::HistoryMax; ++i) {
    engine::GameObject* row = win->findDeep("Record" + std::to_string(i));
    if (!row) continue;
    engine::GameObject* score = row->findDeep("Score");
    engine::GameObject* car = row->findDeep("CarName");
    // Rows beyond the history are hidden: with three scores, Record0 to Record2 stay and the rest
    // go. The size is cast to int to compare it with the signed row number.
    const bool has = i < static_cast<int>(list.size());
    row->setActive(has);
    auto* scoreLabel = score ? score->getComponent<engine::Label>() : nullptr;
    auto* carLabel = car ? car->getComponent<engine::Label>() : nullptr;
    if (scoreLabel) scoreLabel->text = has ? std::to_string(list[i].Score) : "-";
    // A run driven before any car was shown in the garage has no name on record: its
    // recording may still tell the car; else the row shows no name rather than a dash.
    if (carLabel) {
      // This list may be shorter than the history, so the index is checked before it is used. The
      // name stored with the score takes precedence over this one.
      const std::string known = i < static_cast<int>(cars.size()) ? cars[i] : std::string();
      carLabel->text = has ? (list[i].CarName.empty() ? known : list[i].CarName) : "";
    }
    // The order of the conditions matters: the size check must come before playable[i] is read.
    if (engine::GameObject* watch = row->findDeep("WatchBtn")) watch->setActive(has && i < static_cast<int>(playable.size()) && playable[i]);
  }
  if (engine::GameObject* best = win->findDeep("BestCount"))
    if (auto* l = best->getComponent<engine::Label>()) l->text = count_text::compact(GameDate::bestScore);
  // Visible only while the history is empty, in place of the rows.
  if (engine::GameObject* empty = win->findDeep("NoRecords")) empty->setActive(list.empty());
}

void UI_playing::WatchRecord(int place) {
  if (!sceneLoadOnce) return;  // a load is already under way
  // Comes after the check for a running load, because prepareWatching() changes what the next race
  // will be and must not touch one that is already loading.
  if (!RunLibrary::current || !RunLibrary::current->prepareWatching(place)) {
    fillRecords();  // the row loses its button
    return;
  }
  // The race loads as from the play button; the records window comes back at the end.
  MainMenuPlayBtn();
  // Stands in for the window to return to: start() finds Records here when the hall is next
  // opened.
  currentScene = CurrentSceneName::Records;
}

void UI_playing::describe(engine::JsonWriter& out) const {
  out.field("currentScene", static_cast<int>(currentScene));
  out.field("flag_displayjindu", flag_displayjindu);
  out.field("sceneToload", sceneToload);
  // Reports the number on display, which differs from the real balance while a count is running.
  out.field("gold", static_cast<int>(preToTalGoldCount));
  out.field("currentCarIndex", currentCarIndex);
}
