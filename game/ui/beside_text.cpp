/*
 * Recomputes the object's x only after follow() or a change of the label's text.
 */
#include "game/ui/beside_text.h"

#include "engine/scene/game_object.h"
#include "engine/ui/text_measure.h"
#include "engine/ui/widgets.h"

void BesideText::lateUpdate() {
  if (!label_ || (placed_ && placedFor_ == label_->text)) return;
  auto* self = gameObject().getComponent<engine::Widget>();
  auto* text = label_->gameObject().getComponent<engine::Widget>();
  if (!self || !text) return;
  const float half = engine::labelTextWidth(*label_) * 0.5f;
  // For text 100 wide at x 0, gap 10 and own width 40, x becomes -80.
  self->rect.anchoredPosition.x = text->rect.anchoredPosition.x - half - gap_ - self->rect.sizeDelta.x * 0.5f;
  placedFor_ = label_->text;
  // Tells an empty text already placed from the placedFor_ that follow() cleared.
  placed_ = true;
}
