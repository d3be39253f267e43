// Cost of one audio update with N looping 3D sources playing and the listener
// moving (silent output, so the figure is the server's own bookkeeping). The set of
// sources stays the same while timed; the counter "playing" says how many played.
#include "engine/audio/audio_server.h"

#include <benchmark/benchmark.h>

namespace {

void BM_AudioUpdate(benchmark::State& state) {
    ic::AudioServer server;
    server.Init(ic::AudioServerDesc{.silent = true});
    ic::WavData wav;
    wav.channels = 1;
    wav.bitsPerSample = 16;
    wav.sampleRate = 22050;
    wav.samples.resize(22050 * 2);
    auto clip = ic::AudioClip::FromWav(std::move(wav), "bench");
    for (int i = 0; i < state.range(0); ++i) {
        auto h = server.CreateSource();
        server.SetClip(h, clip);
        server.SetLoop(h, true);
        server.SetSpatialBlend(h, 1);
        server.SetPosition(h, {float(i), 0, 0});
        server.Play(h);
    }
    float t = 0;
    for (auto _ : state) {
        t += 0.01f;
        server.SetListener({t, 0, 0}, ic::Quat(1, 0, 0, 0));
        server.Update(1.0f / 60);
    }
    state.counters["playing"] = server.playingCount();
    state.counters["sources"] = server.sourceCount();
}
BENCHMARK(BM_AudioUpdate)->Arg(64)->Arg(1000);

} // namespace

BENCHMARK_MAIN();
