// Runs the ads stand-in inside the frame: the rewarded video's countdown in
// real time, and the "ads" section of the headless dump (what is on show).
#pragma once

#include "engine/core/engine.h"

namespace ads {

class AdsSubsystem : public ic::Subsystem {
  public:
    const char* name() const override { return "ads"; }
    void Frame() override;
    void Dump(ic::Json& out) override;
};

} // namespace ads
