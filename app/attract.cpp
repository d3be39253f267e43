/*
 * Runs a bot-played level when the main menu sits idle, and puts the game's state back afterwards.
 * BeginFrame drives it: it times the idleness, calls StartDemo, then steps the bot until the
 * player acts or the level ends. EndDemo only asks for the menu scene; the real cleanup waits for
 * SceneLoaded. So bot_ marks a demo from its start until the menu has loaded, and leaving_ marks
 * the way back.
 */
#include "app/attract.h"

#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"
#ifdef IC_HAVE_INPUT
#include "engine/input/input.h"
#endif
#ifdef IC_HAVE_PACKAGES
#include "packages/ads/mediation.h"
#include "packages/analytics/analytics_client.h"
#endif

namespace ic::app {

Attract::Attract(Engine& engine, std::string dataDir, uint64_t seed)
    : engine_(engine), dataDir_(std::move(dataDir)), seed_(seed) {}

bool Attract::PlayerActed() const {
#ifdef IC_HAVE_INPUT
    // Keys, mouse buttons and fingers only: the bot drives named buttons and axes
    // and clicks through the UI, never these.
    const Input& in = Input::Get();
    if (in.anyKeyDown() || in.touchCount() > 0) return true;
    for (int b = 0; b < 3; ++b)
        if (in.GetMouseButtonDown(b)) return true;
#endif
    return false;
}

void Attract::BeginFrame() {
    const double now = engine_.unscaledTime();
    const std::string scene = engine_.activeScene().name;
    // Entering a scene restarts the idle clock, so time spent in a level never counts as idleness
    // on the menu.
    if (scene != lastScene_) {
        lastScene_ = scene;
        idleSince_ = now;
    }
    if (bot_) {
        // The menu has been requested but not loaded: stepping the bot now would press buttons
        // again after EndDemo released them.
        if (leaving_) return;
        if (PlayerActed()) {
            Log::Info("attract: the player is back");
            EndDemo();
            return;
        }
        // One level, then the menu again.
        for (const char* end : {"Canvas/SuccessPanel", "Canvas/FailedPanel"})
            if (GameObject* p = engine_.Find(end); p && p->activeInHierarchy()) {
                Log::Info("attract: the demo level ended");
                EndDemo();
                return;
            }
        std::string err;
        if (!bot_->Step(err)) Log::Warning("attract: " + err);
        if (!engine_.Find("DemoCanvas")) engine_.Instantiate(TemplateRef(kLabel));
        HideAds();
        return;
    }
    if (scene != kMenuScene) return;
#ifdef IC_HAVE_INPUT
    const Input& in = Input::Get();
    // Mouse movement and held keys only postpone a demo; they don't end a running one, which
    // checks PlayerActed alone.
    if (PlayerActed() || in.anyKey() || in.MouseDelta() != Vec2(0.0f)) idleSince_ = now;
#endif
    if (now - idleSince_ >= kIdleSeconds) StartDemo();
}

void Attract::EndFrame() {
    if (bot_) HideAds();
}

void Attract::StartDemo() {
    ++demos_;
    Log::Info("attract: nobody has played for " + std::to_string(int(kIdleSeconds)) + " s; a demo of " + kDemoScene);
    // The store keeps its entries in memory but stops writing its file.
    PlayerPrefs::Store().Close();
#ifdef IC_HAVE_PACKAGES
    analyticsFolder_ = analytics::Client::OutputFolder();
    eventsBefore_ = analytics::Client::events().size();
    analytics::Client::SetOutputFolder("");
#endif
    AutoplaySettings s;
    s.demo = true;
    // demos_ has already been incremented, so with seed_ 7 the first demo plays with 8 and the
    // second with 9.
    s.seed = seed_ + uint64_t(demos_);
    bot_.emplace(engine_, s);
    leaving_ = false;
    engine_.LoadScene(kDemoScene);
}

void Attract::EndDemo() {
    if (bot_) bot_->Release();
    leaving_ = true;
    engine_.LoadScene(kMenuScene);
}

// Also runs when the demo level itself loads; leaving_ is still false then, and nothing is
// restored.
void Attract::SceneLoaded() {
    if (!leaving_) return;
    // Back on the menu: the store reads its file again, so nothing of the demo is kept.
    bot_.reset();
    leaving_ = false;
    PlayerPrefs::Store().Open(dataDir_);
#ifdef IC_HAVE_PACKAGES
    // Copied before ClearEvents empties the list. With 12 events before the demo and 20 now, the
    // first 12 stay; min keeps the range valid if the list has shrunk.
    std::vector<std::string> keep(analytics::Client::events().begin(),
                                  analytics::Client::events().begin() +
                                      std::min(eventsBefore_, analytics::Client::events().size()));
    analytics::Client::ClearEvents();
    for (auto& e : keep) analytics::Client::SendEvent(e); // no folder: memory only
    analytics::Client::SetOutputFolder(analyticsFolder_);
#endif
    idleSince_ = engine_.unscaledTime();
    Log::Info("attract: back to the main menu");
}

void Attract::Shutdown() {
    // Quitting during a demo: the store stays closed, as the player left it.
}

void Attract::HideAds() {
#ifdef IC_HAVE_PACKAGES
    ads::Mediation& m = ads::Mediation::Get();
    const ads::Showing& s = m.showing();
    if (s.banner) m.HideBanner();
    if (s.interstitial) m.CloseInterstitial();
    if (s.video) m.CloseVideo();
    // Loops over copies, so hiding an ad may alter the live lists without upsetting the iteration.
    for (auto n : std::vector<ads::Showing::InObject>(s.natives)) m.HideNativeAd(n.placement);
    for (auto i : std::vector<ads::Showing::InObject>(s.icons)) m.HideAdIcon(i.placement, i.host.get());
#endif
}

// "demo" stays true on the way back, until SceneLoaded drops the bot.
void Attract::Dump(Json& out) { out["attract"] = {{"demo", inDemo()}, {"demos", demos_}}; }

} // namespace ic::app
