// Registration of the HUD and the overlays.
#include "game/hud/combat_feedback.h"
#include "game/hud/game_ui.h"
#include "game/hud/gui_skin_asset.h"
#include "game/hud/music_player.h"
#include "game/hud/overlays.h"

namespace game {

// These types do not register themselves: a HUD component added later needs its own call here, or
// this function leaves it out of the registry.
void RegisterHudTypes() {
    RegisterGuiSkinAssets();
    GameUI::Register();
    CombatFeedback::Register();
    fpsDisplay::Register();
    PopUp::Register();
    PanelSwitch::Register();
    ShownCalls::Register();
    CoverPanel::Register();
    ResultReadout::Register();
    MusicPlayer::Register();
}

} // namespace game
