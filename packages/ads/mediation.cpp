/*
 * Keeps the state of the ads on show and turns requests into log lines, state changes and listener
 * calls. The game side calls the Show, Hide and Load methods, the overlay's buttons call the Close
 * and Click methods, and the frame loop calls Update, which runs the video countdown. They share
 * one Showing record, which the view reads and DumpState reports. A rewarded video has to be
 * loaded for a placement before it can be shown there. Settings are read from JSON at first use,
 * and bad entries are logged and skipped.
 */
#include "packages/ads/mediation.h"

#include "engine/core/log.h"

#include <algorithm>
#include <cmath>

namespace ads {

namespace {
void Line(const std::string& text) { ic::Log::Info("ads: " + text); }
std::string Placement(int p) { return " placement " + std::to_string(p); }
const char* PositionName(BannerPosition p) {
    switch (p) {
    case BannerPosition::TopLeft: return "top_left";
    case BannerPosition::TopRight: return "top_right";
    default: return "bottom";
    }
}
} // namespace

BannerPosition Settings::PositionFor(int placement) const {
    // The first matching entry wins, so a placement listed twice, as keys "1" and "01", takes the
    // one stored first.
    for (auto& [p, pos] : bannerPositions)
        if (p == placement) return pos;
    return BannerPosition::Bottom;
}

Mediation& Mediation::Get() {
    static Mediation m;
    return m;
}

const Settings& Mediation::settings() {
    if (!settingsRead_) ReloadSettings();
    return settings_;
}

void Mediation::ReloadSettings(const std::string& relPath) {
    // Set before the read, so a missing or broken file is reported once instead of at each later
    // settings() call.
    settingsRead_ = true;
    // Starts again from defaults: a key dropped from the file does not keep its earlier value, and
    // the early returns leave the defaults in place.
    settings_ = Settings{};
    ic::Json j;
    std::string err;
    if (!ic::Assets::ReadJson(relPath, j, err)) {
        ic::Log::Error("ads: settings not read, no rating or more-apps address: " + err);
        return;
    }
    auto text = [&](const char* key, std::string& out) {
        if (!j.contains(key)) return;
        if (j[key].is_string()) out = j[key].get<std::string>();
        else ic::Log::Error("ads: " + relPath + ": \"" + key + "\" must be a text; ignored");
    };
    if (!j.is_object()) {
        ic::Log::Error("ads: " + relPath + ": expected an object; settings ignored");
        return;
    }
    text("rating_url", settings_.ratingUrl);
    text("more_apps_url", settings_.moreAppsUrl);
    if (j.contains("rewarded_video_seconds")) {
        const ic::Json& v = j["rewarded_video_seconds"];
        // Both ends are allowed. Zero makes the video complete inside the show request; 121, a
        // text or a non-finite number leaves the default of 5.
        if (v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= 0 && v.get<double>() <= 120)
            settings_.rewardedVideoSeconds = v.get<float>();
        else
            ic::Log::Error("ads: " + relPath + ": \"rewarded_video_seconds\" must be 0..120 seconds; using 5");
    }
    if (j.contains("banner_positions")) {
        const ic::Json& b = j["banner_positions"];
        if (!b.is_object()) {
            ic::Log::Error("ads: " + relPath + ": \"banner_positions\" must be an object; ignored");
        } else {
            for (auto& [k, v] : b.items()) {
                char* end = nullptr;
                long p = std::strtol(k.c_str(), &end, 10);
                std::string pos = v.is_string() ? v.get<std::string>() : std::string();
                BannerPosition bp;
                if (pos == "top_left") bp = BannerPosition::TopLeft;
                else if (pos == "top_right") bp = BannerPosition::TopRight;
                else if (pos == "bottom") bp = BannerPosition::Bottom;
                else {
                    ic::Log::Error("ads: " + relPath + ": banner_positions \"" + k +
                                   "\": expected \"top_left\", \"top_right\" or \"bottom\"; ignored");
                    continue;
                }
                // The whole key has to be a number: for "12a" the parse stops at the letter, so
                // end does not point at the terminator. An overflowing key comes back as the
                // largest or smallest long and fails the range test, which runs before the cast to
                // int.
                if (k.empty() || *end || p < 0 || p > 1000) {
                    ic::Log::Error("ads: " + relPath + ": banner_positions key \"" + k +
                                   "\" is not a placement index; ignored");
                    continue;
                }
                settings_.bannerPositions.emplace_back(int(p), bp);
            }
        }
    }
}

// Held as a plain pointer, so a listener must be replaced or cleared before it is destroyed.
void Mediation::SetListener(Listener* listener) { listener_ = listener; }

// Runs the listener inside the caller, so the requests change their state before calling this: a
// listener that asks the mediation something sees the new state.
template <class F> void Mediation::Callback(const char* name, F&& f) {
    Line(std::string("callback ") + name);
    if (listener_) f(*listener_);
}

void Mediation::Initialize(bool userConsent) {
    Line(std::string("request Initialize consent ") + (userConsent ? "true" : "false"));
    initialized_ = true;
    consent_ = userConsent;
    settings();
    Callback("onInitialized", [&](Listener& l) { l.onInitialized(userConsent); });
}

void Mediation::ShowBanner(int placement) {
    Line("request ShowBanner" + Placement(placement));
    showing_.banner = true;
    showing_.bannerPlacement = placement;
    showing_.bannerPosition = settings().PositionFor(placement);
}

void Mediation::HideBanner() {
    Line("request HideBanner");
    showing_.banner = false;
    showing_.bannerPlacement = -1;
}

void Mediation::ShowInterstitial(int placement) {
    Line("request ShowInterstitial" + Placement(placement));
    showing_.interstitial = true;
    showing_.interstitialPlacement = placement;
    Callback("onInterstitialAdShown", [](Listener& l) { l.onInterstitialAdShown(); });
}

void Mediation::ShowNativeAd(int placement, ic::GameObject* panel) {
    Line("request ShowNativeAd" + Placement(placement) + (panel ? " in '" + panel->name + "'" : " without a panel"));
    if (!panel) {
        Callback("onNativeAdFailedToLoad", [](Listener& l) { l.onNativeAdFailedToLoad(); });
        return;
    }
    auto& v = showing_.natives;
    // Native ads are keyed by placement: showing placement 3 in a second panel moves it there.
    // Entries whose panel is gone are dropped in passing.
    v.erase(std::remove_if(v.begin(), v.end(), [&](auto& n) { return n.placement == placement || !n.host; }),
            v.end());
    v.push_back({placement, ic::Ref<ic::GameObject>(panel)});
    Callback("onNativeAdLoaded", [](Listener& l) { l.onNativeAdLoaded(); });
}

void Mediation::HideNativeAd(int placement) {
    Line("request HideNativeAd" + Placement(placement));
    auto& v = showing_.natives;
    v.erase(std::remove_if(v.begin(), v.end(), [&](auto& n) { return n.placement == placement || !n.host; }),
            v.end());
}

void Mediation::ShowAdIcon(int placement, ic::GameObject* host) {
    Line("request ShowAdIcon" + Placement(placement) + (host ? " in '" + host->name + "'" : " without an object"));
    if (!host) return;
    auto& v = showing_.icons;
    // Icons are keyed by host instead: one icon per object, while several objects may share a
    // placement.
    v.erase(std::remove_if(v.begin(), v.end(), [&](auto& n) { return n.host == host || !n.host; }), v.end());
    v.push_back({placement, ic::Ref<ic::GameObject>(host)});
}

// The placement only goes into the log; the host selects the entry. A null host removes just the
// entries whose object is gone.
void Mediation::HideAdIcon(int placement, ic::GameObject* host) {
    Line("request HideAdIcon" + Placement(placement) + (host ? " in '" + host->name + "'" : ""));
    auto& v = showing_.icons;
    v.erase(std::remove_if(v.begin(), v.end(), [&](auto& n) { return !n.host || n.host == host; }), v.end());
}

void Mediation::LoadRewardedVideo(int placement) {
    Line("request LoadRewardedVideo" + Placement(placement));
    // Loading the same placement twice stores it once, so it still allows a single show.
    if (std::find(loadedVideos_.begin(), loadedVideos_.end(), placement) == loadedVideos_.end())
        loadedVideos_.push_back(placement);
}

bool Mediation::IsRewardedVideoAvailable(int placement) const {
    bool ready = std::find(loadedVideos_.begin(), loadedVideos_.end(), placement) != loadedVideos_.end();
    Line("request IsRewardedVideoAvailable" + Placement(placement) + (ready ? ": ready" : ": not ready"));
    return ready;
}

void Mediation::ShowRewardedVideo(int placement) {
    Line("request ShowRewardedVideo" + Placement(placement));
    auto it = std::find(loadedVideos_.begin(), loadedVideos_.end(), placement);
    if (it == loadedVideos_.end()) {
        Line("no rewarded video ready for" + Placement(placement) + "; nothing shown");
        return;
    }
    // Showing uses up the load: after load 3 and show 3, a further show 3 finds nothing until
    // placement 3 is loaded again.
    loadedVideos_.erase(it);
    showing_.video = true;
    showing_.videoPlacement = placement;
    showing_.videoRemaining = settings().rewardedVideoSeconds;
    showing_.videoCompleted = false;
    Callback("onVideoAdShown", [](Listener& l) { l.onVideoAdShown(); });
    Callback("onRewardedVideoAdShown", [](Listener& l) { l.onRewardedVideoAdShown(); });
    // A length of zero finishes at once, so the completion callbacks arrive within this request,
    // after the shown callbacks.
    if (showing_.videoRemaining <= 0) Update(0);
}

std::string Mediation::RatingUrl() {
    Line("request RatingUrl");
    return settings().ratingUrl;
}

std::string Mediation::MoreAppsUrl() {
    Line("request MoreAppsUrl");
    return settings().moreAppsUrl;
}

void Mediation::CloseInterstitial() {
    if (!showing_.interstitial) return;
    Line("interstitial closed" + Placement(showing_.interstitialPlacement));
    showing_.interstitial = false;
    showing_.interstitialPlacement = -1;
}

void Mediation::ClickInterstitial() {
    if (!showing_.interstitial) return;
    Callback("onInterstitialAdClicked", [](Listener& l) { l.onInterstitialAdClicked(); });
}

// Closing makes no callback: the reward was reported in Update or not at all. The flags are
// cleared after the log line has read them.
void Mediation::CloseVideo() {
    if (!showing_.video) return;
    Line(std::string("rewarded video closed") + Placement(showing_.videoPlacement) +
         (showing_.videoCompleted ? "" : " before the end: no reward"));
    showing_.video = false;
    showing_.videoPlacement = -1;
    showing_.videoCompleted = false;
}

void Mediation::ClickVideo() {
    if (!showing_.video) return;
    Callback("onVideoAdClicked", [](Listener& l) { l.onVideoAdClicked(); });
    Callback("onRewardedVideoAdClick", [](Listener& l) { l.onRewardedVideoAdClick(); });
}

void Mediation::Update(float dt) {
    // Ads inside objects that are gone (a scene was unloaded) are gone with them.
    for (auto* list : {&showing_.natives, &showing_.icons})
        list->erase(std::remove_if(list->begin(), list->end(), [](auto& n) { return !n.host; }), list->end());
    if (!showing_.video || showing_.videoCompleted) return;
    // Negative time counts as zero and the countdown stops at zero: 0.01 s left with a step of
    // 0.016 gives 0, and the video completes in this call.
    showing_.videoRemaining = std::max(0.0f, showing_.videoRemaining - std::max(0.0f, dt));
    if (showing_.videoRemaining > 0) return;
    // Set before the callbacks, so an Update called from inside one returns early and the reward
    // is not reported twice. The video itself stays on show until CloseVideo.
    showing_.videoCompleted = true;
    Callback("onRewardedVideoAdCompleted", [](Listener& l) { l.onRewardedVideoAdCompleted(); });
    Callback("onRewardedVideoCompleted", [](Listener& l) { l.onRewardedVideoCompleted(); });
}

// The old settings stay in place but are marked unread, so the next settings() call replaces them.
// The listener is dropped too and has to be set again.
void Mediation::Reset() {
    listener_ = nullptr;
    initialized_ = false;
    consent_ = false;
    loadedVideos_.clear();
    showing_ = Showing{};
    settingsRead_ = false;
}

ic::Json Mediation::DumpState() const {
    ic::Json j;
    j["initialized"] = initialized_;
    j["consent"] = consent_;
    j["banner"] = showing_.banner ? ic::Json{{"placement", showing_.bannerPlacement},
                                             {"position", PositionName(showing_.bannerPosition)}}
                                  : ic::Json(nullptr);
    j["interstitial"] = showing_.interstitial ? ic::Json{{"placement", showing_.interstitialPlacement}} : ic::Json(nullptr);
    j["rewarded_video"] = showing_.video ? ic::Json{{"placement", showing_.videoPlacement},
                                                    {"remaining", showing_.videoRemaining},
                                                    {"completed", showing_.videoCompleted}}
                                         : ic::Json(nullptr);
    // Skips hosts that are gone, since a dump can come before the next Update removes their
    // entries.
    auto list = [](const std::vector<Showing::InObject>& v) {
        ic::Json a = ic::Json::array();
        for (auto& n : v)
            if (n.host) a.push_back({{"placement", n.placement}, {"object", n.host->transform().path()}});
        return a;
    };
    j["native"] = list(showing_.natives);
    j["icons"] = list(showing_.icons);
    j["videos_ready"] = loadedVideos_;
    return j;
}

} // namespace ads
