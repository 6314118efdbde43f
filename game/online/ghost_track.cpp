/*
 * Samples a run's place on the road at fixed steps, packs the samples into a short byte string and
 * reads places back between them. The sampler adds a point for each step the run's clock has
 * passed, so a point's index gives its time and no times are stored. Encoding writes distances as
 * differences, and decoding sums them again.
 */
#include "game/online/ghost_track.h"

#include <algorithm>
#include <cmath>

namespace online {

namespace {
constexpr std::string_view kMagic = "GT1";

int32_t centimetres(float v) { return static_cast<int32_t>(std::lround(static_cast<double>(v) * 100.0)); }

void put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}
uint16_t get16(std::string_view s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}
}  // namespace

TrackPoint GhostTrack::at(double seconds) const {
  if (points_.empty()) return {};
  if (!(seconds > 0.0)) return points_.front();
  // At 0.25 s, f is 2.5, so the place is halfway between samples 2 and 3.
  const double f = seconds / kStep;
  const size_t i = static_cast<size_t>(f);
  if (i + 1 >= points_.size()) return points_.back();
  const float k = static_cast<float>(f - static_cast<double>(i));
  const TrackPoint& a = points_[i];
  const TrackPoint& b = points_[i + 1];
  return {a.x + (b.x - a.x) * k, a.distance + (b.distance - a.distance) * k};
}

std::string GhostTrack::encode() const {
  std::string out(kMagic);
  out.reserve(kMagic.size() + points_.size() * 4);
  int32_t last = 0;
  for (const TrackPoint& p : points_) {
    put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::clamp(centimetres(p.x), -32768, 32767))));
    // The distance as the sum of the stored steps, so rounding never adds up.
    const int32_t d = std::max(last, centimetres(p.distance));
    // A step over 655.35 m is cut, and last moves on only by what was written, so the next sample
    // carries the rest.
    const int32_t step = std::min(d - last, 65535);
    put16(out, static_cast<uint16_t>(step));
    last += step;
  }
  return out;
}

std::optional<GhostTrack> GhostTrack::decode(std::string_view bytes) {
  // An input shorter than the prefix fails the comparison first, so the size subtraction cannot
  // wrap.
  if (bytes.substr(0, kMagic.size()) != kMagic || (bytes.size() - kMagic.size()) % 4 != 0) return std::nullopt;
  GhostTrack t;
  int64_t d = 0;
  for (size_t at = kMagic.size(); at < bytes.size(); at += 4) {
    const auto x = static_cast<int16_t>(get16(bytes, at));
    d += get16(bytes, at + 2);
    t.add(static_cast<float>(x) / 100.0f, static_cast<float>(static_cast<double>(d) / 100.0));
  }
  return t;
}

void TrackSampler::reset() {
  track_.clear();
  runs_ = -1;
  seconds_ = 0.0;
}

void TrackSampler::frame(int64_t runs, double delta, bool racing, float x, float distance) {
  // Checked before racing, so a new run drops the old track even while its clock stands.
  if (runs != runs_) {
    runs_ = runs;
    track_.clear();
    seconds_ = 0.0;
  }
  if (!racing) return;
  if (track_.empty()) track_.add(x, distance);
  if (delta > 0.0) seconds_ += delta;
  // A sample for every step the run's clock has passed (a long frame fills the gap).
  while (static_cast<double>(track_.size()) * GhostTrack::kStep <= seconds_ + 1e-9) track_.add(x, distance);
}

}  // namespace online
