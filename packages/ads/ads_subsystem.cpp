/*
 * Advances the ad state by unscaled time first, so the overlays synced next show this frame's
 * countdown.
 */
#include "packages/ads/ads_subsystem.h"

#include "packages/ads/ads_view.h"
#include "packages/ads/mediation.h"

namespace ads {

void AdsSubsystem::Frame() {
    ic::Engine& e = ic::Engine::Get();
    Mediation::Get().Update(e.unscaledDeltaTime());
    AdsView::Sync(e);
}

void AdsSubsystem::Dump(ic::Json& out) { out["ads"] = Mediation::Get().DumpState(); }

} // namespace ads
