// Painting every interface sprite of the game into the atlas: the work of the first drawn
// frame.
#include <benchmark/benchmark.h>

#include "engine/ui/sprite_atlas.h"
#include "game/art/host_sprites.h"
#include "game/art/ui_sprites.h"

namespace {

void BM_PaintGameSprites(benchmark::State& state) {
  for (auto _ : state) {
    engine::SpriteAtlas atlas;
    ui_sprites::registerUiSprites(atlas);
    host_sprites::registerHostSprites(atlas);
    atlas.build();
    benchmark::DoNotOptimize(atlas.pageCount());
    state.counters["sprites"] = static_cast<double>(atlas.spriteCount());
    state.counters["page_size"] = atlas.pageCount() ? atlas.page(0).width : 0;
  }
}
BENCHMARK(BM_PaintGameSprites)->Unit(benchmark::kMillisecond);

}  // namespace
