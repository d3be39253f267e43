// GUI skins as assets: a JSON file under assets/ (for example ui/hud_skin.json)
// that a behaviour references with AssetRef<ic::GuiSkin>, as the HUD's `skin`.
//
//   {"defaultFontSize": 16,
//    "label":  {"alignment": "UpperLeft", "fontSize": 0, "fontStyle": "Bold", "wordWrap": true,
//               "clipping": "Overflow", "padding": {"left": 2, "right": 2, "top": 2, "bottom": 2},
//               "rounding": 0, "border": "#00000000",
//               "normal": {"textColor": "#ffffff", "background": "#00000000"}, "hover": {...}, "active": {...}},
//    "button": {...}, "box": {...}, "textField": {...}}
//
// Every key is optional; a missing one keeps the engine's default skin value.
// Loading is strict: an unknown key or a wrong type fails with the file and
// the key named, and the reference reads as missing (the default skin is used).
#pragma once

#include "engine/core/registry.h"
#include "engine/render/gui.h"

namespace ic {
template <> struct AssetTraits<GuiSkin> {
    static constexpr const char* kind = "GUI skin";
};
} // namespace ic

namespace game {

// Registers the skin's records and enums and the asset loader (once per process is enough; repeats are harmless).
void RegisterGuiSkinAssets();

// Reads a skin from its JSON form over the engine's default skin; false with
// the file, key and problem in `error`.
bool ReadGuiSkin(const ic::Json& j, const std::string& file, ic::GuiSkin& out, std::string& error);

} // namespace game
