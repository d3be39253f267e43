/*
 * Gives the game one access point to the ad mediation service and receives its callbacks. Instance
 * finds and caches the object, Awake removes duplicates and registers the listener, and Start
 * initialises the service and loads a rewarded video. Most requests log their name, refresh
 * SceneIndex from the active scene and pass it on as the placement. Banner calls also set
 * bannerRequested_, which tells the start-up whether another object has already decided about the
 * banner. The callbacks only log, except the one that gives the prize-wheel buttons back.
 */
#include "game/services/quillfern_ads.h"

#include "engine/core/log.h"
#include "engine/platform/link_opener.h"
#include "game/core/stored_keys.h"
#include "game/services/prize_wheel_hooks.h"

namespace game {

// Can be called before Awake: the object is then searched for in the scene and cached. The result
// is null when there is no engine or no such object, so callers must test it.
QuillfernAds* QuillfernAds::Instance() {
    if (!_instance) {
        if (auto* e = ic::Engine::TryGet()) _instance = e->FindObjectOfType<QuillfernAds>();
    }
    return _instance.get();
}

// Instance may already have cached this very object, which is why a filled _instance is compared
// with `this` before anything is destroyed. A real duplicate returns before SetListener, so the
// first object goes on receiving the callbacks.
void QuillfernAds::Awake() {
    if (!_instance) {
        _instance = this;
    } else if (_instance.get() != this) {
        ic::Destroy(&gameObject());
        return;
    }
    ads::Mediation::Get().SetListener(this);
}

void QuillfernAds::Start() {
    // Must come first: initializeAds uses SceneIndex to load the rewarded video and does not
    // refresh it.
    GetSceneIndex();
    initializeAds();
}

// The mediation service holds a plain pointer to this object, so it must be cleared before the
// object goes. Both tests matter for a duplicate: its destruction must not detach the surviving
// object or empty _instance.
void QuillfernAds::OnDestroy() {
    if (ads::Mediation::Get().listener() == this) ads::Mediation::Get().SetListener(nullptr);
    if (_instance.get() == this) _instance.reset();
}

// Only writes the log line; the request itself is made by the calling method.
void QuillfernAds::Request(const char* name) { ic::Log::Info(std::string("QuillfernAds.") + name); }

// Returns nothing but overwrites the SceneIndex field, including a value set in the scene. Callers
// run it before each use because the active scene can change while this object lives.
void QuillfernAds::GetSceneIndex() { SceneIndex = ic::SceneManager::GetActiveScene().buildIndex; }

void QuillfernAds::initializeAds() {
    Request("initializeAds");
    auto& m = ads::Mediation::Get();
    if (ads::Mediation::Get().listener() == nullptr) m.SetListener(this);
    // Consent needs both the field and a stored value of exactly 1. An unanswered or declined
    // question (0) gives false, and so does clearing userConsent, whatever is stored.
    m.Initialize(userConsent && keys::ReadInt(keys::kConsentAd) == 1);
    m.LoadRewardedVideo(SceneIndex);
    // A banner asked for by this scene's placements before this start-up stands.
    if (!bannerRequested_) m.HideBanner();
}

void QuillfernAds::ShowSmartBanner() {
    Request("ShowSmartBanner");
    // Set before the service is called, so that an initializeAds running later leaves this banner
    // up. No method here sets it back to false.
    bannerRequested_ = true;
    GetSceneIndex();
    ads::Mediation::Get().HideBanner();
    ads::Mediation::Get().ShowBanner(SceneIndex);
}

// Passes a fixed 1 instead of the scene's index and leaves SceneIndex alone. The numbers are not
// those of BannerPostion: there TopLeft is 0 and TopRight 1, while ShowBanner gets 1 for left and
// 0 for right. Do not pass the enum value through.
void QuillfernAds::ShowBigBannerTopLeft() {
    Request("ShowBigBannerTopLeft");
    bannerRequested_ = true;
    ads::Mediation::Get().HideBanner();
    ads::Mediation::Get().ShowBanner(1);
}

void QuillfernAds::ShowBigBannerTopRight() {
    Request("ShowBigBannerTopRight");
    bannerRequested_ = true;
    ads::Mediation::Get().HideBanner();
    ads::Mediation::Get().ShowBanner(0);
}

void QuillfernAds::HideBanner() {
    Request("HideBanner");
    // An explicit hide counts as a decision about the banner too, so initializeAds does not repeat
    // it.
    bannerRequested_ = true;
    ads::Mediation::Get().HideBanner();
}

void QuillfernAds::ShowInterstitial() {
    Request("ShowInterstitial");
    GetSceneIndex();
    ads::Mediation::Get().ShowInterstitial(SceneIndex);
}

// The panel is passed on as a plain pointer, and HideNativeAd later names only the scene index,
// not the panel.
void QuillfernAds::ShowNativeAd(ic::GameObject* nativePanel) {
    Request("ShowNativeAd");
    GetSceneIndex();
    ads::Mediation::Get().ShowNativeAd(SceneIndex, nativePanel);
}

void QuillfernAds::HideNativeAd() {
    Request("HideNativeAd");
    GetSceneIndex();
    ads::Mediation::Get().HideNativeAd(SceneIndex);
}

void QuillfernAds::ShowAdIcon(ic::GameObject* adIcon) {
    Request("ShowAdIcon");
    GetSceneIndex();
    ads::Mediation::Get().ShowAdIcon(SceneIndex, adIcon);
}

void QuillfernAds::HideAdIcon(ic::GameObject* adIcon) {
    Request("HideAdIcon");
    GetSceneIndex();
    ads::Mediation::Get().HideAdIcon(SceneIndex, adIcon);
}

// Uses the caller's index as the placement, so SceneIndex is neither read nor refreshed.
// MoreAppsAdIcon gives the same index to show and hide, which keeps the two requests paired.
void QuillfernAds::MoreAppsShowAdIcon(ic::GameObject* adIcon, int sceneIndex) {
    Request("MoreAppsShowAdIcon");
    ads::Mediation::Get().ShowAdIcon(sceneIndex, adIcon);
}

void QuillfernAds::MoreAppsHideAdIcon(ic::GameObject* adIcon, int sceneIndex) {
    Request("MoreAppsHideAdIcon");
    ads::Mediation::Get().HideAdIcon(sceneIndex, adIcon);
}

// Does not ask whether a video is ready; a caller that needs to know calls
// IsRewardedVideoAvailable first.
void QuillfernAds::ShowRewardedVideo() {
    Request("ShowRewardedVideo");
    GetSceneIndex();
    ads::Mediation::Get().ShowRewardedVideo(SceneIndex);
}

void QuillfernAds::LoadRewardedVideo() {
    Request("LoadRewardedVideo");
    GetSceneIndex();
    ads::Mediation::Get().LoadRewardedVideo(SceneIndex);
}

// Not a pure query: each call writes a log line and refreshes SceneIndex, so calling it every
// frame would flood the log.
bool QuillfernAds::IsRewardedVideoAvailable() {
    Request("IsRewardedVideoAvailable");
    GetSceneIndex();
    return ads::Mediation::Get().IsRewardedVideoAvailable(SceneIndex);
}

void QuillfernAds::RateUs() {
    Request("RateUs");
    std::string url = ads::Mediation::Get().RatingUrl();
    // An empty address means none is configured. It is caught here so that the log names the cause
    // and the opener is not called with empty text.
    if (url.empty()) {
        ic::Log::Warning("QuillfernAds.RateUs: no rating address configured; nothing opened");
        return;
    }
    ic::OpenURL(url); // refusals are logged by the opener
}

void QuillfernAds::MoreApps() {
    Request("MoreApps");
    std::string url = ads::Mediation::Get().MoreAppsUrl();
    if (url.empty()) {
        ic::Log::Warning("QuillfernAds.MoreApps: no more-apps address configured; nothing opened");
        return;
    }
    ic::OpenURL(url);
}

void QuillfernAds::onInitialized(bool consent) {
    ic::Log::Info(std::string("QuillfernAds: mediation initialised, consent ") + (consent ? "true" : "false"));
}
void QuillfernAds::onInterstitialAdShown() { ic::Log::Info("QuillfernAds: onInterstitialAdShown"); }
void QuillfernAds::onInterstitialAdClicked() { ic::Log::Info("QuillfernAds: onInterstitialAdClicked"); }
void QuillfernAds::onVideoAdShown() { ic::Log::Info("QuillfernAds: onVideoAdShown"); }
void QuillfernAds::onVideoAdClicked() { ic::Log::Info("QuillfernAds: onVideoAdClicked"); }
void QuillfernAds::onRewardedVideoAdShown() { ic::Log::Info("QuillfernAds: onRewardedVideoAdShown"); }
void QuillfernAds::onRewardedVideoAdClick() { ic::Log::Info("QuillfernAds: onRewardedVideoAdClick"); }
// The reward hook hangs on this callback alone. onRewardedVideoCompleted has nearly the same name
// but only logs, so moving the hook there would tie the buttons to a different event.
void QuillfernAds::onRewardedVideoAdCompleted() {
    ic::Log::Info("QuillfernAds: onRewardedVideoAdCompleted");
    ReenablePrizeWheelButtons();
}
void QuillfernAds::onRewardedVideoCompleted() { ic::Log::Info("QuillfernAds: onRewardedVideoCompleted"); }
void QuillfernAds::onPopupAdShown() { ic::Log::Info("QuillfernAds: onPopupAdShown"); }
void QuillfernAds::onNativeAdLoaded() { ic::Log::Info("QuillfernAds: onNativeAdLoaded"); }
void QuillfernAds::onNativeAdFailedToLoad() { ic::Log::Info("QuillfernAds: onNativeAdFailedToLoad"); }

// Handlers are registered under text names, which do not follow when a method is renamed.
// initializeAds, IsRewardedVideoAvailable and the two MoreApps icon requests are not registered
// and are reached from C++ only.
void QuillfernAds::Register() {
    ic::Registry::Get()
        .Component<QuillfernAds>("QuillfernAds")
        .Field("userConsent", &QuillfernAds::userConsent)
        .Field("SceneIndex", &QuillfernAds::SceneIndex)
        .Handler("GetSceneIndex", &QuillfernAds::GetSceneIndex)
        .Handler("ShowSmartBanner", &QuillfernAds::ShowSmartBanner)
        .Handler("ShowBigBannerTopLeft", &QuillfernAds::ShowBigBannerTopLeft)
        .Handler("ShowBigBannerTopRight", &QuillfernAds::ShowBigBannerTopRight)
        .Handler("HideBanner", &QuillfernAds::HideBanner)
        .Handler("ShowInterstitial", &QuillfernAds::ShowInterstitial)
        .Handler("ShowNativeAd", &QuillfernAds::ShowNativeAd)
        .Handler("HideNativeAd", &QuillfernAds::HideNativeAd)
        .Handler("ShowAdIcon", &QuillfernAds::ShowAdIcon)
        .Handler("HideAdIcon", &QuillfernAds::HideAdIcon)
        .Handler("ShowRewardedVideo", &QuillfernAds::ShowRewardedVideo)
        .Handler("LoadRewardedVideo", &QuillfernAds::LoadRewardedVideo)
        .Handler("RateUs", &QuillfernAds::RateUs)
        .Handler("MoreApps", &QuillfernAds::MoreApps);
}

} // namespace game
