// QuillfernAds: the ad wrapper, one per scene, reachable through Instance().
// One operation per kind of ad request; each writes its own name to the log.
// The placement index of most requests is SceneIndex, refreshed to the active
// scene's build index first. The big banners use fixed placements (top-left 1,
// top-right 0) whatever scene is active.
//
// Hooks: Awake (becomes the instance, or destroys a duplicate's object),
// Start (initialise the mediation, preload a rewarded video, hide the banner
// left by the scene before - unless a placement of this scene already asked
// for or hid a banner, since placements switched on with the scene run before
// this Start and their request stands),
// OnDestroy (stops receiving callbacks). The mediation is initialised with
// consent only when the scene allows it (userConsent) and the player agreed
// (stored "ConsentAd" 1): a player who declined gets no personalised ads. Mediation callbacks are logged; the
// rewarded video's completion makes the prize-wheel screen's exchange and
// free-turn buttons clickable again where they exist.
//
// RateUS / MoreGames: bind the button on their own object to RateUs / MoreApps
// of the wrapper found at start-up (nothing when there is none).
#pragma once

#include "engine/core/engine.h"
#include "packages/ads/mediation.h"

namespace game {

class QuillfernAds : public ic::Behaviour, public ads::Listener {
  public:
    static inline ic::Ref<QuillfernAds> _instance;
    bool userConsent = false; // passed to the mediation's initialisation
    int SceneIndex = 0;       // build index of the active scene, used as the placement index

    static QuillfernAds* Instance();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void GetSceneIndex();
    void initializeAds();
    void ShowSmartBanner();
    void ShowBigBannerTopLeft();
    void ShowBigBannerTopRight();
    void HideBanner();
    void ShowInterstitial();
    void ShowNativeAd(ic::GameObject* nativePanel);
    void HideNativeAd();
    void ShowAdIcon(ic::GameObject* adIcon);
    void HideAdIcon(ic::GameObject* adIcon);
    void MoreAppsShowAdIcon(ic::GameObject* adIcon, int sceneIndex);
    void MoreAppsHideAdIcon(ic::GameObject* adIcon, int sceneIndex);
    void ShowRewardedVideo();
    void LoadRewardedVideo();
    bool IsRewardedVideoAvailable();
    void RateUs();
    void MoreApps();

    // ads::Listener
    void onInitialized(bool consent) override;
    void onInterstitialAdShown() override;
    void onInterstitialAdClicked() override;
    void onVideoAdShown() override;
    void onVideoAdClicked() override;
    void onRewardedVideoAdShown() override;
    void onRewardedVideoAdClick() override;
    void onRewardedVideoAdCompleted() override;
    void onRewardedVideoCompleted() override;
    void onPopupAdShown() override;
    void onNativeAdLoaded() override;
    void onNativeAdFailedToLoad() override;

    static void Register();

  private:
    void Request(const char* name);
    bool bannerRequested_ = false; // a banner request of this scene came in
};

} // namespace game
