// The hall's car-choice window: browsing the eight cars, driving one, unlocking with coins
// or with rewarded videos, and the item shop. The saved counters change only through the
// guarded GameDate operations, so the race and the host's callbacks keep the same rules.
#include <string>

#include "engine/scene/game_object.h"
#include "engine/ui/widgets.h"
#include "game/audio/audio_controller.h"
#include "game/data/game_date.h"
#include "game/shared/math_util.h"
#include "game/shared/scene_fade_in.h"
#include "game/ui/hall/car_table.h"
#include "game/ui/hall/ui_car_controller.h"
#include "game/ui/hall/ui_playing.h"
#include "game/ui/count_text.h"
#include "game/ui/price_flash.h"

namespace {

// Passed to SceneFadeIn::reset by every window change and browsing step here, so they all fade at
// the same pace.
constexpr float kFadeStep = 0.3f;
constexpr float kAdWarningSeconds = 1.0f;

// Does nothing when the scene has no SceneFadeIn, so the window still works without the effect.
void fade() {
  if (SceneFadeIn::instance) SceneFadeIn::instance->reset(kFadeStep);
}
void show(engine::GameObject* o) { MyUiTools::EnableUIGameObject(o); }
void hide(engine::GameObject* o) { MyUiTools::DisableUIGameObject(o); }
// A null label is skipped, so a window lacking one of its parts can still be filled; setFill does
// the same for the bars.
void setText(engine::Label* l, std::string text) {
  if (l) l->text = std::move(text);
}
void setFill(engine::Sprite* s, float v) {
  if (s) s->fillAmount = v;
}
void playClip(AudioName n) {
  if (AudioController::instance) AudioController::instance->playClip(n);
}
// Null at any stage (no root, no such object, no Label on it) gives null, which setText accepts.
engine::Label* labelIn(engine::GameObject* root, std::string_view name) {
  engine::GameObject* o = root ? root->findDeep(name) : nullptr;
  return o ? o->getComponent<engine::Label>() : nullptr;
}
engine::Sprite* spriteIn(engine::GameObject* root, std::string_view name) {
  engine::GameObject* o = root ? root->findDeep(name) : nullptr;
  return o ? o->getComponent<engine::Sprite>() : nullptr;
}
// Appends `fn` to the button's click list and returns the object found. An object without a Button
// is still returned, so it can be shown and hidden although clicks do nothing.
template <class Fn>
engine::GameObject* bindClick(engine::GameObject* root, std::string_view name, Fn fn) {
  engine::GameObject* o = root ? root->findDeep(name) : nullptr;
  if (!o) return nullptr;
  if (auto* b = o->getComponent<engine::Button>()) b->onClick.push_back(std::move(fn));
  return o;
}

}  // namespace

// Only finds objects and changes nothing on them, so it may run again. Parts that are not found
// become null rather than keeping an old pointer.
void UI_playing::lookUpChoose() {
  engine::GameObject* win = GameWindow_Choose;
  Choose_drived = win ? win->findDeep("Drived") : nullptr;
  Choose_lock = win ? win->findDeep("Lock") : nullptr;
  Choose_carName = labelIn(win, "carName");
  // The window-wide search meets the coin button's "carPrice" first (it comes first in
  // the window); the video label is the one inside "UnlockFreeBtn".
  Choose_carPrice = labelIn(win, "carPrice");
  lifeBar = spriteIn(win, "lifeBar");
  carBar = spriteIn(win, "carBar");
  biaoBar = spriteIn(win, "biaoBar");
  Choose_jinbiCount = labelIn(win, "jinbiCount");
  Choose_wudengCount = labelIn(win, "wudengCount");
  Choose_protectCount = labelIn(win, "protectCount");
  Choose_repairCount = labelIn(win, "repaireCount");
  Choose_jieshao01 = labelIn(win, "jieshao01");
  Choose_jieshao02 = labelIn(win, "jieshao02");
  Choose_jieshao03 = labelIn(win, "jieshao03");
}

// Must run once per window: bindClick appends, so a second pass would make one click on "RightBtn"
// call ChooseRightBtn twice and skip a car.
void UI_playing::bindChooseButtons() {
  engine::GameObject* win = GameWindow_Choose;
  Choose_leftBtn = bindClick(win, "LeftBtn", [this] { ChooseLeftBtn(); });
  Choose_rightBtn = bindClick(win, "RightBtn", [this] { ChooseRightBtn(); });
  Choose_backBtn = bindClick(win, "BackBtn", [this] { ChooseBackBtn(); });
  Choose_driveBtn = bindClick(win, "DriveBtn", [this] { ChooseDriveBtnClick(); });
  Choose_UnlockNormalBtn = bindClick(win, "UnlockNormalBtn", [this] { Choose_UnlockNormalBtnClick(); });
  Choose_WatchAdsBtn = bindClick(win, "UnlockFreeBtn", [this] { Choose_WatchAdsBtnClick(); });
  // Searches below the button found on the line above, which keeps it apart from the coin price of
  // the same name; this line has to follow that one.
  Choose_WatchAdsInfo = labelIn(Choose_WatchAdsBtn, "carPrice");
  Choose_buyFogBtn = bindClick(win, "BuyBtnFog", [this] { ChooseBuyWudeng(); });
  Choose_buyProtectBtn = bindClick(win, "BuyBtnProtect", [this] { ChooseBuyProtect(); });
  Choose_buyRepaireBtn = bindClick(win, "BuyBtnRepair", [this] { ChooseBuyRepair(); });
}

// ------------------------------------------------------------------ filling the window

void UI_playing::RefreshChooseInfo() {
  fade();
  setText(Choose_jinbiCount, count_text::compact(GameDate::goldAmounts));
  showItemCounts();
  setText(Choose_jieshao01, std::string(car_table::kFog.description));
  setText(Choose_jieshao02, std::string(car_table::kProtect.description));
  setText(Choose_jieshao03, std::string(car_table::kRepair.description));
  // Reads currentCarIndex, so a caller that wants another car on show sets the index before
  // calling RefreshChooseInfo.
  swtichShowCar();
  // Shown last, when the texts, bars and buttons already hold their new values.
  show(GameWindow_Choose);
}

void UI_playing::showItemCounts() {
  setText(Choose_wudengCount, std::to_string(GameDate::wudengCount));
  setText(Choose_protectCount, std::to_string(GameDate::protectCount));
  setText(Choose_repairCount, std::to_string(GameDate::repairCount));
}

void UI_playing::Choose_CarCanShu(int index) {
  // Tested before kCars is read, so an index outside the table never reaches the array.
  const bool known = car_table::inTable(index);
  setFill(lifeBar, known ? car_table::kCars[index].lifeBar : 0.0f);
  setFill(carBar, known ? car_table::kCars[index].carBar : 0.0f);
  setFill(biaoBar, known ? car_table::kCars[index].biaoBar : 0.0f);
}

// Each of the three branches below sets all five parts (drive button, driven mark, both unlock
// buttons, lock), so nothing of the previous car's look remains. A new part has to be set in every
// branch as well.
void UI_playing::swtichShowCar() {
  if (auto* showcase = UI_CarController::instance) {
    for (int i = 0; i < UI_CarController::kCarCount; ++i) {
      if (i == currentCarIndex) show(showcase->carsList[i]);
      else hide(showcase->carsList[i]);
    }
  }
  Choose_CarCanShu(currentCarIndex);

  const std::string name(car_table::name(currentCarIndex));
  setText(Choose_carName, name);
  // Follows the car on show, locked ones included; the driven car is saved separately, by
  // saveEquippedCar in ChooseDriveBtnClick.
  GameDate::EquippedCarName = name;

  // The lock is tested before the driven car, so a locked car gets the locked look in any case.
  // The arrays are read without a range check: currentCarIndex has to stay within 0..CarCount - 1,
  // as the left and right buttons keep it.
  if (GameDate::carLocks[currentCarIndex]) {
    hide(Choose_driveBtn);
    hide(Choose_drived);
    show(Choose_UnlockNormalBtn);
    show(Choose_WatchAdsBtn);
    show(Choose_lock);
    setText(Choose_carPrice, std::to_string(car_table::price(currentCarIndex)));
    showVideoCount(GameDate::readWatchAdsCountHasDoneCurrentCar(currentCarIndex),
                   GameDate::WatchAdsCountRequireCurrentCar[currentCarIndex]);
  } else if (currentCarIndex == GameDate::drivenCarIndex()) {
    hide(Choose_driveBtn);
    hide(Choose_UnlockNormalBtn);
    hide(Choose_WatchAdsBtn);
    hide(Choose_lock);
    show(Choose_drived);
  } else {
    hide(Choose_drived);
    hide(Choose_UnlockNormalBtn);
    hide(Choose_WatchAdsBtn);
    hide(Choose_lock);
    show(Choose_driveBtn);
  }
}

// Gives "watched/needed": 1 of 3 reads "1/3".
void UI_playing::showVideoCount(int count, int needed) {
  setText(Choose_WatchAdsInfo, std::to_string(count) + "/" + std::to_string(needed));
}

// Turns the locked look into the driven one. It leaves Choose_driveBtn alone because the locked
// branch of swtichShowCar has already hidden it, so call it only for a car that was shown as
// locked.
void UI_playing::showUnlockedLook() {
  show(Choose_drived);
  hide(Choose_UnlockNormalBtn);
  hide(Choose_WatchAdsBtn);
  hide(Choose_lock);
}

// ------------------------------------------------------------------ browsing and driving

void UI_playing::ChooseRightBtn() {
  fade();
  // Wraps at the end: with eight cars, 7 gives 8 % 8 = 0.
  currentCarIndex = (currentCarIndex + 1) % GameDate::CarCount;
  swtichShowCar();
}

void UI_playing::ChooseLeftBtn() {
  fade();
  // CarCount is added before the 1 is taken off because C++ gives -1 % 8 as -1, not 7. From car 0
  // this is (0 + 8 - 1) % 8 = 7.
  currentCarIndex = (currentCarIndex + GameDate::CarCount - 1) % GameDate::CarCount;
  swtichShowCar();
}

void UI_playing::ChooseDriveBtnClick() {
  // Only an unlocked car is offered; a stray click on a locked one changes nothing.
  if (GameDate::carLocks[currentCarIndex]) return;
  hide(Choose_driveBtn);
  show(Choose_drived);
  GameDate::saveEquippedCar(currentCarIndex);
}

// ------------------------------------------------------------------ unlocking

void UI_playing::Choose_UnlockNormalBtnClick() {
  // An unlocked car leaves here, before the coin operation, so a stray click cannot pay for it
  // twice.
  if (!GameDate::carLocks[currentCarIndex]) return;
  // Paying and unlocking are one GameDate call, and its result alone picks the branch. On refusal
  // the locked look stays as it is and the price flashes.
  if (!GameDate::unlockCarWithCoins(currentCarIndex, car_table::price(currentCarIndex))) {
    playClip(AudioName::buyCanNotBuy);
    PriceFlash::flash(Choose_carPrice);
    return;
  }
  playClip(AudioName::buyCar);
  showUnlockedLook();
  GameDate::internalShowDialoge(car_table::kUnlockedMessage);
}

void UI_playing::Choose_WatchAdsBtnClick() {
  if (!GameDate::carLocks[currentCarIndex]) return;
  ShowAdWarning(1);
  // The car is noted now, while the notice still waits out its second, so browsing on before the
  // video ends does not change which car is credited.
  GameDate::requestUnlockVideo(currentCarIndex);
}

void UI_playing::ShowAdWarning(int /*_adType*/) {
  show(GameWindow_Ad);
  adWarningWaiting_ = true;
  startRoutine(WaitToHideAdWarning(), "WaitToHideAdWarning");
}

// Hides the notice and only then asks for the video. The outcome does not come back here: a video
// watched to the end arrives through Choose_WatchAdsBtnClickCallBack.
engine::Routine UI_playing::WaitToHideAdWarning() {
  co_await engine::wait_seconds(kAdWarningSeconds);
  hide(GameWindow_Ad);
  adWarningWaiting_ = false;
  GameDate::internalShowVedioAds();
}

void UI_playing::Choose_WatchAdsBtnClickCallBack() {
  // A negative pendingVideoCar means no car was noted, and the car on show is taken instead. If
  // car 3 was requested and car 5 is now on show, car 3 gets the count and the window stays as it
  // is.
  const int car = GameDate::pendingVideoCar >= 0 ? GameDate::pendingVideoCar : currentCarIndex;
  const GameDate::VideoCount r = GameDate::addUnlockVideo(car);
  // The window shows the count only while it shows that car.
  const bool onShow = car == currentCarIndex;
  if (onShow) showVideoCount(r.count, r.needed);
  // Short of the number needed, only the count changes; the sound and the message belong to the
  // video that unlocks the car, whether or not that car is on show.
  if (!r.unlocked) return;
  playClip(AudioName::buyCar);
  if (onShow) showUnlockedLook();
  GameDate::internalShowDialoge(car_table::kUnlockedMessage);
}

// ------------------------------------------------------------------ items

void UI_playing::buy(const car_table::ItemInfo& item, engine::Label* countLabel) {
  // Item and price come from the same table entry, so the three shop buttons differ only in the
  // entry and label they pass. A refused purchase leaves the count label untouched.
  if (!GameDate::buyItem(item.item, item.price)) {
    playClip(AudioName::buyCanNotBuy);
    // The count sits on the item's card, beside the buy button and its price.
    if (countLabel) PriceFlash::flashBelow(countLabel->gameObject().parent());
    return;
  }
  playClip(AudioName::buy);
  // The count is read back from GameDate instead of being raised on the label, so the label shows
  // what is stored.
  setText(countLabel, std::to_string(GameDate::itemCount(item.item)));
}

void UI_playing::ChooseBuyWudeng() { buy(car_table::kFog, Choose_wudengCount); }
void UI_playing::ChooseBuyProtect() { buy(car_table::kProtect, Choose_protectCount); }
void UI_playing::ChooseBuyRepair() { buy(car_table::kRepair, Choose_repairCount); }
