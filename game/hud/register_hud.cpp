// Registration of the HUD and the overlays.
#include "game/hud/game_ui.h"
#include "game/hud/overlays.h"

namespace game {

void RegisterHudTypes() {
    GameUI::Register();
    fpsDisplay::Register();
    PopUp::Register();
    PanelSwitch::Register();
}

} // namespace game
