#pragma once
// What a contact notice and a ray cast tell game code about the other party.
#include <cstdint>

#include "engine/core/math.h"

namespace engine {

class GameObject;
class BoxCollider;
class Rigidbody;

// A solid collision that began in the last physics step, as seen by one side.
struct Collision {
  GameObject* gameObject = nullptr;   // the other object (the one carrying the other collider)
  BoxCollider* collider = nullptr;    // the other collider
  Rigidbody* rigidbody = nullptr;     // the other side's body, null for a static collider
  BoxCollider* thisCollider = nullptr;
  // The other side's velocity minus this side's, at the contact point (units per second).
  // A car driving at +z into a wall sees (0, 0, -speed).
  Vec3 relativeVelocity{0.0f};
  Vec3 point{0.0f};                   // world contact point, the deepest of the pair
  Vec3 normal{0.0f, 1.0f, 0.0f};      // unit, from the other object towards this one
  float separation = 0.0f;            // negative while the boxes overlap
};

// The nearest thing a ray met.
struct RaycastHit {
  GameObject* gameObject = nullptr;
  BoxCollider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float distance = 0.0f;
};

}  // namespace engine
