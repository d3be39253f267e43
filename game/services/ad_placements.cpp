/*
 * Turns the switching on, switching off and destruction of scene objects into ad requests.
 * Requests end in WithAds or BigBanner, which look the wrapper up anew and do nothing when there
 * is none, so a scene runs without it. HideIcon and ShowIcon take a detour: they find the scene's
 * icon behaviour and call its handlers directly. The one state kept between calls is
 * BackToMainMenuAd::isBack, which is static and so outlasts its object.
 */
#include "game/services/ad_placements.h"

#include "game/services/quillfern_ads.h"

namespace game {

namespace {
QuillfernIconAd* IconPlacement() { return ic::FindObjectOfType<QuillfernIconAd>(); }

// Calling OnDisable by hand only sends the hide request; the component itself stays switched on.
// The same request can therefore come a second time when the object is really switched off.
void HideIcon() {
    if (auto* icon = IconPlacement()) icon->OnDisable();
}
void ShowIcon() {
    if (auto* icon = IconPlacement()) icon->OnEnable();
}
// Any value other than TopRight, even a number outside the enum, gives the top-left banner.
void BigBanner(BannerPostion pos) {
    auto* ads = QuillfernAds::Instance();
    if (!ads) return;
    if (pos == BannerPostion::TopRight) ads->ShowBigBannerTopRight();
    else ads->ShowBigBannerTopLeft();
}
// `f` runs only when there is a wrapper, so its argument is a valid reference. Work that must
// happen without a wrapper belongs outside the lambda.
template <class F> void WithAds(F&& f) {
    if (auto* ads = QuillfernAds::Instance()) f(*ads);
}
} // namespace

void QuillfernIconAd::OnEnable() {
    WithAds([&](QuillfernAds& a) { a.ShowAdIcon(&gameObject()); });
}
void QuillfernIconAd::OnDisable() {
    WithAds([&](QuillfernAds& a) { a.HideAdIcon(&gameObject()); });
}

void QuillfernNativeAd::OnEnable() {
    WithAds([&](QuillfernAds& a) { a.ShowNativeAd(&gameObject()); });
}
void QuillfernNativeAd::OnDisable() {
    WithAds([](QuillfernAds& a) { a.HideNativeAd(); });
}

void LoadingAd::OnEnable() {
    BigBanner(BigBannerPostion);
    HideIcon();
}
void LoadingAd::OnDestroy() {
    WithAds([](QuillfernAds& a) { a.HideBanner(); });
}

void PanelAds::OnEnable() {
    HideIcon();
    // A native ad in the scene replaces the big banner; the interstitial is requested in both
    // cases.
    if (!ic::FindObjectOfType<QuillfernNativeAd>()) BigBanner(BigBannerPostion);
    WithAds([](QuillfernAds& a) { a.ShowInterstitial(); });
}
// No HideBanner is needed for the big banner of OnEnable: ShowSmartBanner hides the current banner
// before it shows its own.
void PanelAds::OnDisable() {
    WithAds([](QuillfernAds& a) { a.ShowSmartBanner(); });
    ShowIcon();
}
// If OnDisable ran before, its ShowIcon is undone here, so the last icon request is a hide.
void PanelAds::OnDestroy() { HideIcon(); }

void PrivacyPolicyAd::OnEnable() {
    WithAds([](QuillfernAds& a) { a.HideBanner(); });
    HideIcon();
}
void PrivacyPolicyAd::OnDisable() {
    WithAds([](QuillfernAds& a) { a.ShowSmartBanner(); });
    ShowIcon();
}

void SelectionSceneAds::OnEnable() {
    WithAds([](QuillfernAds& a) {
        a.ShowInterstitial();
        a.ShowSmartBanner();
    });
}

void ShowSmartBanner::OnEnable() {
    WithAds([](QuillfernAds& a) { a.ShowSmartBanner(); });
}

void BackToMainMenuAd::OnEnable() {
    WithAds([](QuillfernAds& a) {
        if (isBack) a.ShowInterstitial();
        a.ShowSmartBanner();
    });
    // Set outside the lambda, so a first visit without a wrapper counts too. Visit 1 requests the
    // smart banner alone, visit 2 an interstitial and then the banner.
    isBack = true;
}

void MoreAppsAdIcon::OnEnable() {
    WithAds([&](QuillfernAds& a) { a.MoreAppsShowAdIcon(&gameObject(), sceneIndex); });
}
void MoreAppsAdIcon::OnDisable() {
    WithAds([&](QuillfernAds& a) { a.MoreAppsHideAdIcon(&gameObject(), sceneIndex); });
}

void QuillfernIconAd::Register() { ic::Registry::Get().Component<QuillfernIconAd>("QuillfernIconAd"); }
void QuillfernNativeAd::Register() { ic::Registry::Get().Component<QuillfernNativeAd>("QuillfernNativeAd"); }
void LoadingAd::Register() {
    ic::Registry::Get().Component<LoadingAd>("LoadingAd").Field("BigBannerPostion", &LoadingAd::BigBannerPostion);
}
void PanelAds::Register() {
    ic::Registry::Get().Component<PanelAds>("PanelAds").Field("BigBannerPostion", &PanelAds::BigBannerPostion);
}
void PrivacyPolicyAd::Register() { ic::Registry::Get().Component<PrivacyPolicyAd>("PrivacyPolicyAd"); }
void SelectionSceneAds::Register() { ic::Registry::Get().Component<SelectionSceneAds>("SelectionSceneAds"); }
void ShowSmartBanner::Register() { ic::Registry::Get().Component<ShowSmartBanner>("ShowSmartBanner"); }
void BackToMainMenuAd::Register() { ic::Registry::Get().Component<BackToMainMenuAd>("BackToMainMenuAd"); }
void MoreAppsAdIcon::Register() {
    ic::Registry::Get().Component<MoreAppsAdIcon>("MoreAppsAdIcon").Field("sceneIndex", &MoreAppsAdIcon::sceneIndex);
}

} // namespace game
