#pragma once
#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

struct Ray {
  Vec3 origin{0.0f};
  Vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
  Vec3 getPoint(float distance) const { return origin + direction * distance; }
};

// A left-handed perspective camera looking along its object's +z. Screen points are
// pixels of the drawn image with the origin at the bottom left, as touches report them.
class Camera : public Component {
 public:
  float fieldOfView = 60.0f;   // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  Vec4 backgroundColor{0.53f, 0.78f, 0.95f, 1.0f};

  // The camera the scene is drawn from: the first enabled camera tagged "MainCamera",
  // else the first enabled camera; null when there is none.
  static Camera* main();

  // --- matrices ---
  Mat4 viewMatrix() const;
  Mat4 projectionMatrix() const;
  Mat4 viewProjection() const { return projectionMatrix() * viewMatrix(); }

  // --- screen ---
  // The image size the camera draws into: the last frame's size, else the window's.
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }
  void setPixelSize(int w, int h);  // the renderer calls this each frame
  // The ray from the camera through the pixel.
  Ray screenPointToRay(Vec2 px) const;
  // Pixel x, y of a world point and its depth along the camera's forward axis.
  Vec3 worldToScreenPoint(const Vec3& world) const;

  const char* typeName() const override { return "Camera"; }
  void describe(JsonWriter& out) const override;
  void onEnable() override;
  void onDisable() override;

 private:
  int w_ = 0, h_ = 0;
};

// A directional light: light travels along its object's +z.
class Light : public Component {
 public:
  Vec4 color{1.0f, 0.96f, 0.9f, 1.0f};
  float intensity = 1.0f;

  Vec3 direction() const;
  // The light of the scene: the first enabled light; null when there is none.
  static Light* main();

  const char* typeName() const override { return "Light"; }
  void describe(JsonWriter& out) const override;
  void onEnable() override;
  void onDisable() override;
};

}  // namespace engine
