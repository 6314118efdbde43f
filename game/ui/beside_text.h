#pragma once
// Keeps its object a gap to the left of a centred label's drawn text, whatever its
// length (the garage's lock beside the car's name). Both hang from the same anchor; the
// object keeps its height.
#include <string>

#include "engine/scene/component.h"

namespace engine {
class Label;
}

class BesideText : public engine::Component {
 public:
  void follow(engine::Label* label, float gap) {
    label_ = label;
    gap_ = gap;
    placedFor_.clear();
    placed_ = false;
  }
  void lateUpdate() override;
  const char* typeName() const override { return "BesideText"; }

 private:
  engine::Label* label_ = nullptr;  // a sibling, as long-lived as this object
  float gap_ = 0.0f;
  std::string placedFor_;
  bool placed_ = false;
};
