/*
 * Drives loading displays: a panel switched on along with its object, a timed bar, and a button
 * handler that opens the wheel scene. The bar runs in two phases that meet in coolingDown:
 * Countdown clears the flag after a real-time wait, while Update reads it and moves the fill by
 * game time. OnEnable resets the shared state before starting the countdown.
 */
#include "game/frontend/loading_widgets.h"

#include "engine/core/log.h"

namespace game {

void SetLoadingOn::OnEnable() {
    if (loadingPanal) loadingPanal->SetActive(true);
}
void SetLoadingOn::Register() {
    ic::Registry::Get().Component<SetLoadingOn>("SetLoadingOn").Field("loadingPanal", &SetLoadingOn::loadingPanal);
}

void loadingscreen1::OnEnable() {
    waitTime = 10;
    if (loadingBar) loadingBar->setFillAmount(0);
    coolingDown = true;
    elapsed_ = 0;
    StartCoroutine(Countdown());
}

void loadingscreen1::Update() {
    const float dt = ic::Time::deltaTime();
    elapsed_ += dt;
    if (!loadingBar) return;
    if (coolingDown) {
        if (waitTime > 0) loadingBar->setFillAmount(loadingBar->fillAmount() + (2.0f / waitTime) * dt);
        return;
    }
    // The rest of the bar, evenly over the game time left until the load.
    const float fill = loadingBar->fillAmount();
    // elapsed_ already includes this frame, so dt is taken back out to get the time left at its
    // start. With fill 0.8, left 6 and dt 0.5 the step is 0.2 * 0.5 / 6, about 0.017. The left <=
    // dt case below also keeps the divisor positive.
    const float left = loadSeconds - (elapsed_ - dt);
    if (fill >= 1 || dt <= 0) return;
    loadingBar->setFillAmount(left <= dt ? 1.0f : fill + (1 - fill) * dt / left);
}

ic::Routine loadingscreen1::Countdown() {
    int count = 10;
    while (count > 2) {
        ic::Log::Info("Countdown: " + std::to_string(count));
        co_await ic::WaitForSecondsRealtime{0.5f};
        --count;
    }
    if (gameObject().name != "MainLoading") gameObject().SetActive(false);
    coolingDown = false;
}

void loadingscreen1::Register() {
    ic::Registry::Get()
        .Component<loadingscreen1>("loadingscreen1")
        .Field("loadingBar", &loadingscreen1::loadingBar)
        .Field("waitTime", &loadingscreen1::waitTime)
        .Field("coolingDown", &loadingscreen1::coolingDown, ic::StateOnly())
        .Field("loadSeconds", &loadingscreen1::loadSeconds);
}

void spinloader::loadspin() { ic::SceneManager::LoadScene("SpinWheel"); }
void spinloader::Register() {
    ic::Registry::Get().Component<spinloader>("spinloader").Handler("loadspin", &spinloader::loadspin);
}

} // namespace game
