// Ad placement behaviours: request or hide ads through the wrapper when their
// object is switched on or off. Every request is skipped when the scene has no
// wrapper. An "icon placement" is a QuillfernIconAd found in the scene (active
// objects); hiding or showing its icon runs that placement's own off/on step.
//
//   LoadingAd          on: big banner (BigBannerPostion), then hide the icon placement's icon
//                      destroyed: hide the banner
//   PanelAds           on: hide icon; big banner unless the scene has a QuillfernNativeAd; interstitial
//                      off: smart banner; show icon.  destroyed: hide icon
//   PrivacyPolicyAd    on: hide the banner; hide icon.  off: smart banner; show icon
//   SelectionSceneAds  on: interstitial, then smart banner
//   ShowSmartBanner    on: smart banner
//   BackToMainMenuAd   on: interstitial when isBack; smart banner; isBack = true
//   MoreAppsAdIcon     on/off: MoreAppsShowAdIcon / MoreAppsHideAdIcon with its object and sceneIndex
//   QuillfernIconAd    on/off: ShowAdIcon / HideAdIcon with its own object
//   QuillfernNativeAd  on/off: ShowNativeAd with its own object / HideNativeAd
//   MiniGamesAds       see mini_games_ads.h
#pragma once

#include "engine/core/engine.h"

namespace game {

enum class BannerPostion { TopLeft = 0, TopRight = 1 };

class QuillfernIconAd : public ic::Behaviour {
  public:
    void OnEnable() override;
    void OnDisable() override;
    static void Register();
};

class QuillfernNativeAd : public ic::Behaviour {
  public:
    void OnEnable() override;
    void OnDisable() override;
    static void Register();
};

class LoadingAd : public ic::Behaviour {
  public:
    BannerPostion BigBannerPostion = BannerPostion::TopLeft;
    void OnEnable() override;
    void OnDestroy() override;
    static void Register();
};

class PanelAds : public ic::Behaviour {
  public:
    BannerPostion BigBannerPostion = BannerPostion::TopLeft;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    static void Register();
};

class PrivacyPolicyAd : public ic::Behaviour {
  public:
    void OnEnable() override;
    void OnDisable() override;
    static void Register();
};

class SelectionSceneAds : public ic::Behaviour {
  public:
    void OnEnable() override;
    static void Register();
};

class ShowSmartBanner : public ic::Behaviour {
  public:
    void OnEnable() override;
    static void Register();
};

class BackToMainMenuAd : public ic::Behaviour {
  public:
    static inline bool isBack = false; // false when the app starts: the first menu visit shows no interstitial
    void OnEnable() override;
    static void Register();
};

class MoreAppsAdIcon : public ic::Behaviour {
  public:
    int sceneIndex = 0; // placement index of the icon requests
    void OnEnable() override;
    void OnDisable() override;
    static void Register();
};

} // namespace game
