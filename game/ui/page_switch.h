#pragma once
// A window whose contents outgrow one screen shows them a page at a time: its pages are
// the children "Page1", "Page2", ... of the object it sits on, one shown at a time, and
// its button "PageBtn" turns to the next page (after the last, the first again), its
// label "PageNumber" saying which one is up ("1/2"). With a single page the button stays
// hidden. Every opening of the window starts on the first page, where the window's first
// things are.
#include <string>
#include <vector>

#include "engine/scene/component.h"

namespace engine {
class GameObject;
class Label;
}  // namespace engine

class PageSwitch : public engine::Component {
 public:
  static std::string pageName(int index) { return "Page" + std::to_string(index + 1); }

  void onEnable() override;
  void start() override;
  // Shows page `index` (from 0; wraps around).
  void show(int index);
  void next() { show(current_ + 1); }
  int pageCount();
  int current() const { return current_; }
  const char* typeName() const override { return "PageSwitch"; }

 private:
  void collect();
  std::vector<engine::GameObject*> pages_;
  engine::GameObject* button_ = nullptr;
  engine::Label* number_ = nullptr;
  bool bound_ = false;
  int current_ = 0;
};
