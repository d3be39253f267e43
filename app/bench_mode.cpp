/*
 * Times the frames of a bench run and boils them down to one line of text. FrameDone copies the
 * renderer's latest figures into a sample and adds the wall and CPU time since its previous call;
 * Report then takes medians over the samples. Both times are differences between calls, so
 * FrameDone must run once per frame and stay on one thread.
 */
#include "app/bench_mode.h"

#ifdef IC_HAVE_RENDER
#include "engine/render/gl.h"
#include "engine/render/gl_util.h"
#include "engine/render/render_subsystem.h"
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace ic::app {

namespace {
double WallMs() {
    // The steady clock is not moved by changes to the system time, so a difference of two readings
    // cannot be negative.
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
double ThreadCpuMs() {
    timespec ts{};
    // Counts the calling thread alone; time spent asleep shows up in the wall time but not here.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}
// Sorts its own copy. An even count averages the middle pair: 1, 2, 3, 10 gives 2.5, where the
// mean would be 4.
template <class T> double Median(std::vector<T> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? double(v[n / 2]) : (double(v[n / 2 - 1]) + double(v[n / 2])) / 2;
}
} // namespace

void BenchMode::FrameDone() {
    Sample s;
#ifdef IC_HAVE_RENDER
    if (RenderSubsystem* r = RenderSubsystem::TryGet()) {
        // The frame counts as done when the GPU has drawn it, not when it was queued.
        if (r->server().HasGpu()) glFinish();
        const RenderStats& st = r->lastStats();
        s.cameras = st.cameras;
        s.drawCalls = st.drawCalls;
        s.shadowPasses = st.shadowPasses;
        s.visible = st.visible;
        s.triangles = st.triangles;
        s.renderCpuMs = st.cpuMs;
        // Cameras beyond those the renderer times get 0, which Report leaves out.
        for (int i = 0; i < kCameras; ++i) s.cameraMs[i] = i < RenderStats::kTimedCameras ? st.cameraMs[i] : 0;
    }
#endif
    const double wall = WallMs(), cpu = ThreadCpuMs();
    ++frame_;
    // With the default 300 frames the run plays 420: frames 1 to 120 only move the last readings
    // on, and 121 to 420 are stored.
    if (frame_ > kWarmupFrames && lastWall_ >= 0) {
        s.wallMs = wall - lastWall_;
        s.cpuMs = cpu - lastCpu_;
        samples_.push_back(s);
    }
    lastWall_ = wall;
    lastCpu_ = cpu;
}

std::string BenchMode::Report() const {
    if (samples_.empty()) return "bench: no frames measured";
    double wall = 0, cpu = 0;
    for (const Sample& s : samples_) wall += s.wallMs, cpu += s.cpuMs;
    // The frame rate comes from the total: 300 frames in 5000 ms are 60 fps, however uneven they
    // were.
    const double n = double(samples_.size());
    auto col = [&](auto field) {
        std::vector<double> v;
        for (const Sample& s : samples_) v.push_back(double(field(s)));
        return Median(v);
    };
    std::string cameras;
    for (int i = 0; i < kCameras; ++i) {
        const double ms = col([i](const Sample& s) { return s.cameraMs[i]; });
        if (ms <= 0) continue;
        char c[48];
        std::snprintf(c, sizeof c, "%s%.2f", cameras.empty() ? "" : " / ", ms);
        cameras += c;
    }
    // Stays -1 where the load cannot be read.
    double load = -1;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = -1;
        std::fclose(f);
    }
    char line[640];
    std::snprintf(line, sizeof line,
                  "bench: %d frames, %.1f fps (median frame %.2f ms), main-thread CPU %.2f ms per frame "
                  "(median %.2f), renderer CPU %.2f ms, cameras %.0f, draw calls %.0f, shadow passes %.0f, "
                  "visible %.0f, triangles %.0f; CPU per camera in drawing order %s ms; machine load %.1f",
                  int(samples_.size()), wall > 0 ? n * 1000.0 / wall : 0.0, col([](const Sample& s) { return s.wallMs; }),
                  cpu / n, col([](const Sample& s) { return s.cpuMs; }),
                  col([](const Sample& s) { return s.renderCpuMs; }), col([](const Sample& s) { return s.cameras; }),
                  col([](const Sample& s) { return s.drawCalls; }), col([](const Sample& s) { return s.shadowPasses; }),
                  col([](const Sample& s) { return s.visible; }), col([](const Sample& s) { return s.triangles; }),
                  cameras.empty() ? "-" : cameras.c_str(), load);
    return line;
}

} // namespace ic::app
