// The visible side of the ads stand-in: clearly labelled placeholder overlays
// built from UI objects in the active scene, kept in step with what the
// mediation has on show (AdsSubsystem calls Sync every frame, after Update).
//
//   "AdOverlay"                      a canvas over everything (sorting order 30000)
//     "Banner"                       bottom or top-left / top-right strip
//     "Interstitial"                 full screen; "Interstitial/Close", "Interstitial/Open"
//     "RewardedVideo"                full screen with its countdown; "RewardedVideo/Close"
//   "<host>/NativeAd", "<host>/AdIcon"  inside the scene object they were shown in
//
// The overlay objects are rebuilt after a scene load; they are plain scene
// objects, so the headless "click" action reaches their buttons.
#pragma once

#include "engine/core/engine.h"

namespace ads {

class AdsView {
  public:
    static constexpr int kSortingOrder = 30000;
    static void Sync(ic::Engine& engine);
};

} // namespace ads
