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
    StartCoroutine(Countdown());
}

void loadingscreen1::Update() {
    if (coolingDown && loadingBar && waitTime > 0)
        loadingBar->setFillAmount(loadingBar->fillAmount() + (2.0f / waitTime) * ic::Time::deltaTime());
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
        .Field("coolingDown", &loadingscreen1::coolingDown);
}

void spinloader::loadspin() { ic::SceneManager::LoadScene("SpinWheel"); }
void spinloader::Register() {
    ic::Registry::Get().Component<spinloader>("spinloader").Handler("loadspin", &spinloader::loadspin);
}

} // namespace game
