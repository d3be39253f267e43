// Stand-in for the advertising mediation package.
//
// Ads are placeholders: the package keeps what is on show (banner,
// interstitial, rewarded video, native and icon ads) and a view draws them as
// clearly labelled overlays over the game (ads_view.h). Every request and
// every callback writes a line "ads: ..." to the engine log.
//
// Placement index: the per-screen configuration index the game passes with a
// request. Settings come from assets/ads/mediation.json:
//   {"rating_url": "https://...", "more_apps_url": "https://...",
//    "rewarded_video_seconds": 5,
//    "banner_positions": {"0": "top_right", "1": "top_left"}}  // others: "bottom"
// A missing or broken settings file is logged (file and problem); ads still
// show, and the rating and more-apps addresses are empty.
//
// Timing runs in real (unscaled) seconds: a rewarded video counts down while
// the game is paused. Callbacks go to the current Listener, on the main thread,
// from inside the request or from Update.
#pragma once

#include "engine/core/registry.h"

#include <string>
#include <vector>

namespace ads {

// Callbacks of the package. Every callback is logged by the package before it is delivered.
class Listener {
  public:
    virtual ~Listener() = default;
    virtual void onInitialized(bool consent) {}
    virtual void onInterstitialAdShown() {}
    virtual void onInterstitialAdClicked() {}
    virtual void onVideoAdShown() {}
    virtual void onVideoAdClicked() {}
    virtual void onRewardedVideoAdShown() {}
    virtual void onRewardedVideoAdClick() {}
    virtual void onRewardedVideoAdCompleted() {}
    virtual void onRewardedVideoCompleted() {}
    virtual void onPopupAdShown() {}
    virtual void onNativeAdLoaded() {}
    virtual void onNativeAdFailedToLoad() {}
};

enum class BannerPosition { Bottom, TopLeft, TopRight };

struct Settings {
    std::string ratingUrl;
    std::string moreAppsUrl;
    float rewardedVideoSeconds = 5;
    std::vector<std::pair<int, BannerPosition>> bannerPositions;
    BannerPosition PositionFor(int placement) const;
};

// What is on show now.
struct Showing {
    bool banner = false;
    int bannerPlacement = -1;
    BannerPosition bannerPosition = BannerPosition::Bottom;
    bool interstitial = false;
    int interstitialPlacement = -1;
    bool video = false;            // a rewarded video is on screen
    int videoPlacement = -1;
    float videoRemaining = 0;      // real seconds until the reward
    bool videoCompleted = false;   // the countdown ran out; the reward was reported
    struct InObject {
        int placement;
        ic::Ref<ic::GameObject> host; // the scene object the ad sits in
    };
    std::vector<InObject> natives;
    std::vector<InObject> icons;
};

class Mediation {
  public:
    static Mediation& Get();

    // Reads the settings file (once; Reload reads again).
    const Settings& settings();
    void ReloadSettings(const std::string& relPath = "ads/mediation.json");

    void SetListener(Listener* listener); // nullptr: callbacks are only logged
    Listener* listener() const { return listener_; }

    // Requests (each logged).
    void Initialize(bool userConsent);
    bool initialized() const { return initialized_; }
    bool consent() const { return consent_; }
    void ShowBanner(int placement);
    void HideBanner();
    void ShowInterstitial(int placement);
    void ShowNativeAd(int placement, ic::GameObject* panel);
    void HideNativeAd(int placement);
    void ShowAdIcon(int placement, ic::GameObject* host);
    void HideAdIcon(int placement, ic::GameObject* host);
    void LoadRewardedVideo(int placement);
    bool IsRewardedVideoAvailable(int placement) const;
    void ShowRewardedVideo(int placement);
    std::string RatingUrl();
    std::string MoreAppsUrl();

    // The player's side of the overlays.
    void CloseInterstitial();
    void ClickInterstitial();
    void CloseVideo();    // closing before the countdown ends gives no reward
    void ClickVideo();

    // Advances the rewarded video's countdown by real seconds.
    void Update(float unscaledDt);

    const Showing& showing() const { return showing_; }
    // Forgets everything shown and loaded (tests; a new app run).
    void Reset();
    ic::Json DumpState() const;

  private:
    template <class F> void Callback(const char* name, F&& f);
    Settings settings_;
    bool settingsRead_ = false;
    Listener* listener_ = nullptr;
    bool initialized_ = false;
    bool consent_ = false;
    std::vector<int> loadedVideos_;
    Showing showing_;
};

} // namespace ads
