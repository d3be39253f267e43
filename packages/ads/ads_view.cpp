/*
 * Mirrors the mediation's showing state into UI objects each time Sync runs. Helpers find a child
 * by name and create it when missing, so repeated calls update the same objects instead of adding
 * new ones. Banner, interstitial and video live under one overlay root and are switched on or off;
 * native ads and icons are created inside their host objects and destroyed when no longer listed.
 * Input goes the other way: overlay buttons call the mediation, and the next Sync shows the
 * result.
 */
#include "packages/ads/ads_view.h"

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_rect.h"
#include "packages/ads/mediation.h"

#include <cmath>

namespace ads {

namespace {

namespace ui = ic::ui;

const ic::Color kAdYellow{0.98f, 0.80f, 0.18f, 1};
const ic::Color kAdDark{0.08f, 0.09f, 0.12f, 0.96f};
const ic::Color kInk{0.08f, 0.08f, 0.1f, 1};
const ic::Color kWhite{1, 1, 1, 1};

ic::GameObject* Child(ic::Engine& e, ic::GameObject& parent, const char* name) {
    if (ic::Transform* t = parent.transform().Find(name)) return &t->gameObject();
    return e.CreateObject(name, &parent.transform());
}

template <class T> T* Ensure(ic::GameObject& o) {
    if (T* c = o.GetComponent<T>()) return c;
    return o.AddComponent<T>();
}

// Fills the area between the two anchors, since the size delta is zero: 0.55 to 0.75 is a band one
// fifth of the parent's height. The text is set again on each call, which is how a changed
// countdown gets through.
ui::Text* Label(ic::Engine& e, ic::GameObject& parent, const char* name, const std::string& text, int size,
                ic::Color color, ic::Vec2 anchorMin, ic::Vec2 anchorMax) {
    ic::GameObject* o = Child(e, parent, name);
    auto* r = Ensure<ui::UIRect>(*o);
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->sizeDelta = {0, 0};
    auto* t = Ensure<ui::Text>(*o);
    t->text = text;
    t->fontSize = size;
    t->color = color;
    t->bold = true;
    t->alignment = ic::TextAnchor::MiddleCenter;
    return t;
}

ui::Button* ButtonAt(ic::Engine& e, ic::GameObject& parent, const char* name, const std::string& text,
                     ic::Vec2 anchor, ic::Vec2 size, ic::Color color, void (Mediation::*action)()) {
    ic::GameObject* o = Child(e, parent, name);
    auto* r = Ensure<ui::UIRect>(*o);
    r->SetAnchored(anchor, size, {0, 0});
    Ensure<ui::Image>(*o)->color = color;
    auto* b = o->GetComponent<ui::Button>();
    if (!b) {
        // The click listener is added only together with a new button. Adding it on each call
        // would run the action once for every frame the ad had been up. A later call with another
        // action for the same name keeps the first one.
        b = o->AddComponent<ui::Button>();
        b->AddListener([action] { (Mediation::Get().*action)(); });
    }
    Label(e, *o, "Label", text, 22, kInk, {0, 0}, {1, 1});
    return b;
}

ic::GameObject* Root(ic::Engine& e) {
    for (ic::GameObject* r : e.roots())
        if (r->name == "AdOverlay" && r->GetComponent<ui::Canvas>()) return r;
    ic::GameObject* o = e.CreateObject("AdOverlay");
    o->layer = 5;
    o->AddComponent<ui::Canvas>()->sortingOrder = AdsView::kSortingOrder;
    return o;
}

std::string PlacementText(int p) { return "placement " + std::to_string(p); }

void SyncBanner(ic::Engine& e, ic::GameObject& root, const Showing& s) {
    ic::GameObject* b = Child(e, root, "Banner");
    b->SetActive(s.banner);
    if (!s.banner) return;
    auto* r = Ensure<ui::UIRect>(*b);
    switch (s.bannerPosition) {
    // Each offset is half the strip's size plus 5: 420 / 2 + 5 = 215 and 110 / 2 + 5 = 60 here, 90
    // / 2 + 5 = 50 at the bottom.
    case BannerPosition::TopLeft: r->SetAnchored({0, 1}, {420, 110}, {215, -60}); break;
    case BannerPosition::TopRight: r->SetAnchored({1, 1}, {420, 110}, {-215, -60}); break;
    default: r->SetAnchored({0.5f, 0}, {728, 90}, {0, 50}); break;
    }
    auto* img = Ensure<ui::Image>(*b);
    img->color = kAdYellow;
    img->raycastTarget = true;
    Label(e, *b, "Label", "AD  Banner  (" + PlacementText(s.bannerPlacement) + ")", 22, kInk, {0, 0}, {1, 1});
}

void SyncInterstitial(ic::Engine& e, ic::GameObject& root, const Showing& s) {
    ic::GameObject* o = Child(e, root, "Interstitial");
    o->SetActive(s.interstitial);
    if (!s.interstitial) return;
    Ensure<ui::UIRect>(*o)->SetStretched();
    Ensure<ui::Image>(*o)->color = kAdDark;
    Label(e, *o, "Title", "AD  Interstitial", 56, kAdYellow, {0, 0.55f}, {1, 0.75f});
    Label(e, *o, "Placement", "Placeholder ad, " + PlacementText(s.interstitialPlacement), 28, kWhite, {0, 0.45f},
          {1, 0.55f});
    ButtonAt(e, *o, "Open", "Open ad", {0.5f, 0.3f}, {260, 70}, kAdYellow, &Mediation::ClickInterstitial);
    // ButtonAt puts the button back at offset zero on each call, so the corner offset has to be
    // set after it: half of 180 by 64 plus 20 gives 110 and 52.
    ButtonAt(e, *o, "Close", "X  Close", {1, 1}, {180, 64}, kWhite, &Mediation::CloseInterstitial)
        ->GetComponent<ui::UIRect>()
        ->anchoredPosition = {-110, -52};
}

void SyncVideo(ic::Engine& e, ic::GameObject& root, const Showing& s) {
    ic::GameObject* o = Child(e, root, "RewardedVideo");
    o->SetActive(s.video);
    if (!s.video) return;
    Ensure<ui::UIRect>(*o)->SetStretched();
    Ensure<ui::Image>(*o)->color = kAdDark;
    Label(e, *o, "Title", "AD  Rewarded video", 56, kAdYellow, {0, 0.55f}, {1, 0.75f});
    // Rounded up, so 4.2 s left reads 5 and 0.1 s still reads 1. The reward text waits for the
    // completed flag, not for the number.
    std::string status = s.videoCompleted
                             ? std::string("Reward earned - you may close the video")
                             : "Reward in " + std::to_string(int(std::ceil(s.videoRemaining))) + " s";
    Label(e, *o, "Countdown", status, 34, kWhite, {0, 0.42f}, {1, 0.54f});
    ButtonAt(e, *o, "Open", "Open ad", {0.5f, 0.28f}, {260, 70}, kAdYellow, &Mediation::ClickVideo);
    ButtonAt(e, *o, "Close", s.videoCompleted ? "X  Close" : "X  Skip", {1, 1}, {180, 64}, kWhite,
             &Mediation::CloseVideo)
        ->GetComponent<ui::UIRect>()
        ->anchoredPosition = {-110, -52};
}

// Ad children of scene objects: created while listed, removed when not.
void SyncHosted(ic::Engine& e, const std::vector<Showing::InObject>& list, const char* childName,
                const std::string& text) {
    // The first pass removes stale children. Matching is by name, so a scene object that happens
    // to use this name under an unlisted parent is destroyed too.
    for (ic::GameObject* o : e.allObjects()) {
        if (o->name != childName || o->destroyRequested()) continue;
        ic::Transform* parent = o->transform().parent();
        bool wanted = false;
        for (auto& n : list)
            if (parent && n.host == &parent->gameObject()) wanted = true;
        if (!wanted) e.Destroy(o);
    }
    for (auto& n : list) {
        ic::GameObject* host = n.host.get();
        // A host that is gone or already has such a child is passed over, so an existing ad keeps
        // the label it was made with.
        if (!host || host->transform().Find(childName)) continue;
        ic::GameObject* c = e.CreateObject(childName, &host->transform());
        c->layer = host->layer;
        Ensure<ui::UIRect>(*c)->SetStretched(4, 4, 4, 4);
        Ensure<ui::Image>(*c)->color = kAdYellow;
        Label(e, *c, "Label", text + " (" + PlacementText(n.placement) + ")", 18, kInk, {0, 0}, {1, 1});
    }
}

} // namespace

void AdsView::Sync(ic::Engine& e) {
    if (!ic::FindTypeInfo(typeid(ui::Canvas))) return; // the UI layer is not registered
    const Showing& s = Mediation::Get().showing();
    bool any = s.banner || s.interstitial || s.video;
    ic::GameObject* root = nullptr;
    // An overlay left from an earlier ad is synced even with nothing to show, since that is what
    // switches its children off. Without one, none is built until an ad appears.
    for (ic::GameObject* r : e.roots())
        if (r->name == "AdOverlay") root = r;
    if (any || root) {
        if (!root) root = Root(e);
        SyncBanner(e, *root, s);
        SyncInterstitial(e, *root, s);
        SyncVideo(e, *root, s);
    }
    // Hosted ads need a walk over the scene: only while some are listed, and
    // once more after the last one went, to remove its object.
    static bool hostedBefore = false;
    const bool hosted = !s.natives.empty() || !s.icons.empty();
    if (hosted || hostedBefore) {
        SyncHosted(e, s.natives, "NativeAd", "AD  Native ad");
        SyncHosted(e, s.icons, "AdIcon", "AD");
    }
    hostedBefore = hosted;
}

} // namespace ads
