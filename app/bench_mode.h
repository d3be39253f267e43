// The game's bench mode (--bench [FRAMES]): the bot plays a gameplay level
// drawn offscreen at the run's size, and the run ends with one report line of
// what the frames cost: frames per second over wall time, main-thread CPU per
// frame, and the renderer's own figures per frame (cameras, draw calls,
// shadow passes, triangles, renderer CPU and each camera's share of it), with
// the machine's load average at the end. The first frames (the level's
// Starts, first uploads and the bot pressing PLAY) are left out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ic::app {

class BenchMode {
public:
    static constexpr int64_t kDefaultFrames = 300; // the level 4 bot wins after about 600 frames
    static constexpr int64_t kWarmupFrames = 120;

    explicit BenchMode(int64_t measuredFrames) : measured_(measuredFrames) {}
    // Total frames the run plays: the warm-up and the measured ones.
    int64_t TotalFrames() const { return kWarmupFrames + measured_; }
    // After each engine frame: waits for the GPU to finish it, then records it.
    void FrameDone();
    std::string Report() const;

private:
    static constexpr int kCameras = 4; // cameras timed one by one, in drawing order
    struct Sample {
        double wallMs = 0, cpuMs = 0, renderCpuMs = 0, cameraMs[kCameras] = {};
        int cameras = 0, drawCalls = 0, shadowPasses = 0, visible = 0;
        long long triangles = 0;
    };
    int64_t measured_;
    int64_t frame_ = 0;
    double lastWall_ = -1, lastCpu_ = -1;
    std::vector<Sample> samples_;
};

} // namespace ic::app
