#include "game/online/ghost_view.h"

#include <cmath>
#include <cstdio>

#include "engine/platform/engine.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "game/art/player_cars.h"
#include "game/car/car.h"
#include "game/car/car_controller.h"
#include "game/data/game_date.h"
#include "game/online/board_store.h"
#include "game/replay/run_replayer.h"
#include "game/road/road_controller.h"
#include "game/scenes/canvas_builder.h"
#include "game/shared/race_stats.h"

namespace online {

namespace {
// Beyond this far ahead or behind the ghost is out of sight anyway.
constexpr float kVisibleRange = 250.0f;
constexpr float kGhostAlpha = 0.35f;
}  // namespace

bool ghostOn() { return engine::SettingsStore::shared().getInt(kGhostKey, 1) != 0; }
void setGhostOn(bool on) { engine::SettingsStore::shared().setInt(kGhostKey, on ? 1 : 0); }

void GhostView::hide() {
  if (ghost_) ghost_->setActive(false);
  if (gap_) gap_->setActive(false);
  shown_ = false;
}

void GhostView::build(engine::GameObject* car) {
  auto& world = car->world();
  ghost_ = world.create("Ghost");
  // The driven car's own body, in one see-through colour.
  engine::GameObject* model = buildPlayerCar(world, GameDate::drivenCarIndex(), nullptr);
  engine::GameObject* body = model ? model->findDeep("cheshen") : nullptr;
  auto* source = body ? body->getComponent<engine::MeshRenderer>() : nullptr;
  if (source) {
    auto* r = ghost_->addComponent<engine::MeshRenderer>();
    r->mesh = source->mesh;
    auto m = std::make_shared<engine::Material>("Ghost", engine::Vec4(0.75f, 0.9f, 1.0f, kGhostAlpha));
    m->transparent = true;
    // Its paint shows through a pale blue glow: a ghost, not another car in the traffic.
    m->emission = engine::Vec3(0.35f, 0.5f, 0.65f);
    r->materials = {m};
    ghost_->transform().setLocalScale(body->transform().lossyScale());
  }
  if (model) world.destroy(model);
  // The read-out: at the left under the HUD's read-outs, off the road ahead.
  if (engine::GameObject* canvas = world.find("UI Root", true)) {
    scenes::CanvasBuilder b(world);
    engine::Label* l = b.label(canvas, "GhostGap", "", engine::Vec2(scenes::kSafeMargin + 170.0f, -300.0f), engine::Vec2(340, 44), 30,
                               engine::Vec4(0.75f, 0.9f, 1.0f, 1.0f), engine::HAlign::Left);
    gap_ = b.pin(&l->gameObject(), scenes::kTopLeft);
  }
}

void GhostView::frame(const TrackSampler& sampler, const std::string& board) {
  CarController* controller = CarController::instance;
  Car* car = CarController::playerCar();
  RoadController* road = RoadController::instance;
  if (!controller || !car || !road || replay::RunReplayer::shared().active() || !on_) {
    if (!controller || race_ != controller) {
      race_ = nullptr;
      ghost_ = gap_ = nullptr;  // gone with their scene
      runs_ = -1;
    } else {
      hide();
    }
    shown_ = false;
    return;
  }
  if (race_ != controller) {
    race_ = controller;
    ghost_ = gap_ = nullptr;
    runs_ = -1;
    on_ = ghostOn();  // the setting is changed in the hall: read once a race
  }
  if (runs_ != RaceStats::runs) {
    // Each run races the best as it stands when it starts (the last one may be it now).
    runs_ = RaceStats::runs;
    track_.reset();
    if (auto best = board_store::best(board); best && !best->track.empty()) track_ = GhostTrack::decode(best->track);
  }
  if (!track_ || track_->empty()) {
    hide();
    return;
  }
  if (!ghost_) build(&car->gameObject());
  place_ = track_->at(sampler.runSeconds());
  lead_ = place_.distance - road->distance;
  const engine::Vec3 at = car->transform().position();
  shown_ = true;
  if (ghost_) {
    ghost_->setActive(std::fabs(lead_) < kVisibleRange);
    ghost_->transform().setPosition(engine::Vec3(place_.x, at.y, at.z + lead_));
  }
  if (gap_) {
    gap_->setActive(true);
    char text[64];
    const double metres = std::fabs(static_cast<double>(lead_));
    const char* side = lead_ >= 0.0f ? "AHEAD" : "BEHIND";
    // Under a tenth of a kilometre the lead is told in metres, so it never reads "0.0 KM".
    if (metres < 100.0) std::snprintf(text, sizeof text, "BEST %d M %s", static_cast<int>(metres), side);
    else std::snprintf(text, sizeof text, "BEST %s%.1f KM %s", lead_ >= 0.0f ? "+" : "-", metres / 1000.0, side);
    if (auto* l = gap_->getComponent<engine::Label>(); l && l->text != text) l->text = text;
  }
}

}  // namespace online
