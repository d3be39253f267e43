/*
 * Wires scene buttons to the ad wrapper and runs the pause before an interstitial. The two button
 * classes look up the wrapper once at start-up and keep a reference that each click tests again.
 * The interstitial request instead starts a coroutine, which looks the wrapper up after its wait.
 * A free function at the end unlocks the prize-wheel buttons by object name.
 */
#include "game/services/rate_buttons.h"

#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"
#include "game/services/prize_wheel_hooks.h"
#include "game/services/quillfern_ads.h"

namespace game {

void RateUS::Start() {
    auto* ads = QuillfernAds::Instance();
    auto* button = GetComponent<ic::ui::Button>();
    if (!ads || !button) return;
    ic::Ref<QuillfernAds> target(ads);
    button->AddListener([target] {
        if (target) target->RateUs();
    });
}
void RateUS::Register() { ic::Registry::Get().Component<RateUS>("RateUS"); }

void MoreGames::Start() {
    auto* ads = QuillfernAds::Instance();
    auto* button = GetComponent<ic::ui::Button>();
    if (!ads || !button) return;
    ic::Ref<QuillfernAds> target(ads);
    button->AddListener([target] {
        if (target) target->MoreApps();
    });
}
void MoreGames::Register() { ic::Registry::Get().Component<MoreGames>("MoreGames"); }

// Does nothing when no canvas is found among the parents.
void MiniGamesAds::SetOrder(int order) {
    if (auto* c = GetComponentInParent<ic::ui::Canvas>()) c->sortingOrder = order;
}

void MiniGamesAds::Start() {
    SetOrder(-1);
    if (loadingPanal) loadingPanal->SetActive(false);
}

void MiniGamesAds::ShowInterstitial() {
    if (loadingPanal) loadingPanal->SetActive(true);
    // Order 100 is still below the ad overlay's 30000, so the interstitial covers this panel.
    SetOrder(100);
    StartCoroutine(ShowAfterPanel());
}

ic::Routine MiniGamesAds::ShowAfterPanel() {
    co_await ic::WaitForSeconds{2.5f};
    // A missing wrapper skips the ad, but the panel is still taken down below.
    if (auto* ads = QuillfernAds::Instance()) ads->ShowInterstitial();
    co_await ic::WaitForSeconds{0.5f};
    SetOrder(-1);
    if (loadingPanal) loadingPanal->SetActive(false);
}

void MiniGamesAds::Register() {
    ic::Registry::Get()
        .Component<MiniGamesAds>("MiniGamesAds")
        .Field("loadingPanal", &MiniGamesAds::loadingPanal)
        .Handler("ShowInterstitial", &MiniGamesAds::ShowInterstitial);
}

void ReenablePrizeWheelButtons() {
    auto* e = ic::Engine::TryGet();
    if (!e) return;
    for (const char* name : {"ExchangeButton", "FreeTurnButton"}) {
        // The walk goes on after a match, so several objects sharing a name are all unlocked.
        for (ic::GameObject* o : e->allObjects()) {
            if (o->name != name) continue;
            if (auto* b = o->GetComponent<ic::ui::Button>()) b->interactable = true;
        }
    }
}

} // namespace game
