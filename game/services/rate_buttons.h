// RateUS / MoreGames: at start-up bind the button on their own object to the
// wrapper's RateUs / MoreApps, through the wrapper found at that moment.
// Without a wrapper (or a button) nothing is bound.
//
// MiniGamesAds: at start-up its canvas sorting order is -1 and loadingPanal is
// hidden. ShowInterstitial (button handler): loadingPanal shown, sorting order
// 100; 2.5 s later an interstitial; 0.5 s after that order -1 and the panel hidden.
#pragma once

#include "engine/core/engine.h"

namespace game {

class RateUS : public ic::Behaviour {
  public:
    void Start() override;
    static void Register();
};

class MoreGames : public ic::Behaviour {
  public:
    void Start() override;
    static void Register();
};

class MiniGamesAds : public ic::Behaviour {
  public:
    ic::Ref<ic::GameObject> loadingPanal;
    void Start() override;
    void ShowInterstitial();
    static void Register();

  private:
    ic::Routine ShowAfterPanel();
    void SetOrder(int order);
};

} // namespace game
