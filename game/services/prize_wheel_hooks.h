// What the ad layer may do to the prize-wheel screen: after a completed
// rewarded video its exchange button ("ExchangeButton") and free-turn button
// ("FreeTurnButton") become clickable again. Nothing happens in scenes
// without them.
#pragma once

namespace game {

void ReenablePrizeWheelButtons();

} // namespace game
