/*
 * Rebuilds the page list from the object's children at every show, so pages added late still
 * count, then leaves one page active and brings the button and number label into line with it.
 */
#include "game/ui/page_switch.h"

#include "engine/scene/game_object.h"
#include "engine/ui/widgets.h"

void PageSwitch::collect() {
  // Pages may be added by the scene's builders up to the window's first opening.
  pages_.clear();
  for (int i = 0;; ++i) {
    engine::GameObject* p = gameObject().child(pageName(i));
    if (!p) break;
    pages_.push_back(p);
  }
  button_ = gameObject().findDeep("PageBtn");
  engine::GameObject* n = gameObject().findDeep("PageNumber");
  number_ = n ? n->getComponent<engine::Label>() : nullptr;
  // collect() runs many times; a second handler would make one press turn two pages.
  if (!bound_ && button_) {
    if (auto* b = button_->getComponent<engine::Button>()) {
      b->onClick.push_back([this] { next(); });
      bound_ = true;
    }
  }
}

int PageSwitch::pageCount() {
  if (pages_.empty()) collect();
  return static_cast<int>(pages_.size());
}

void PageSwitch::start() { collect(); }

void PageSwitch::onEnable() {
  collect();
  show(0);
}

void PageSwitch::show(int index) {
  collect();
  const int n = static_cast<int>(pages_.size());
  if (n == 0) return;
  // Adding n before the second modulo wraps negatives too: with n = 3, index -1 gives 2.
  current_ = ((index % n) + n) % n;
  for (int i = 0; i < n; ++i)
    if (pages_[i]->activeSelf() != (i == current_)) pages_[i]->setActive(i == current_);
  if (button_ && button_->activeSelf() != (n > 1)) button_->setActive(n > 1);
  if (number_) number_->text = std::to_string(current_ + 1) + "/" + std::to_string(n);
}
