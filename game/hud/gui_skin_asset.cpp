/*
 * Lets GUI skins be loaded from JSON as assets. Registration describes the skin's nested records
 * to the registry field by field and installs a loader, which parses the file and hands the JSON
 * to ReadGuiSkin. Problems travel back as a message in `error` with a false or null result.
 */
#include "game/hud/gui_skin_asset.h"

#include <memory>

namespace game {

// Reads into a local skin first, so a failure halfway leaves `out` untouched. Only LoadError
// becomes a message; another exception passes on to the caller.
bool ReadGuiSkin(const ic::Json& j, const std::string& file, ic::GuiSkin& out, std::string& error) {
    ic::GuiSkin skin = ic::MakeDefaultSkin();
    ic::ReadContext ctx;
    ctx.file = file;
    ctx.checkAssets = false;
    try {
        ic::FieldCodec<ic::GuiSkin>::read(skin, j, ctx);
    } catch (const ic::LoadError& e) {
        error = e.what();
        return false;
    }
    out = std::move(skin);
    return true;
}

// The field names given here are the JSON keys, so renaming one changes the format of the skin
// files.
void RegisterGuiSkinAssets() {
    ic::Registry& r = ic::Registry::Get();
    r.Enum<ic::FontStyle>("FontStyle", {{"Normal", ic::FontStyle::Normal}, {"Bold", ic::FontStyle::Bold}});
    r.Enum<ic::TextClipping>("TextClipping", {{"Overflow", ic::TextClipping::Overflow},
                                              {"Clip", ic::TextClipping::Clip}});
    r.Record<ic::RectOffset>("RectOffset")
        .Field("left", &ic::RectOffset::left)
        .Field("right", &ic::RectOffset::right)
        .Field("top", &ic::RectOffset::top)
        .Field("bottom", &ic::RectOffset::bottom);
    r.Record<ic::GuiStyleState>("GuiStyleState")
        .Field("textColor", &ic::GuiStyleState::textColor)
        .Field("background", &ic::GuiStyleState::background);
    r.Record<ic::GuiStyle>("GuiStyle")
        .Field("alignment", &ic::GuiStyle::alignment)
        .Field("fontSize", &ic::GuiStyle::fontSize)
        .Field("fontStyle", &ic::GuiStyle::fontStyle)
        .Field("wordWrap", &ic::GuiStyle::wordWrap)
        .Field("clipping", &ic::GuiStyle::clipping)
        .Field("padding", &ic::GuiStyle::padding)
        .Field("rounding", &ic::GuiStyle::rounding)
        .Field("border", &ic::GuiStyle::border)
        .Field("normal", &ic::GuiStyle::normal)
        .Field("hover", &ic::GuiStyle::hover)
        .Field("active", &ic::GuiStyle::active);
    r.Record<ic::GuiSkin>("GuiSkin")
        .Field("label", &ic::GuiSkin::label)
        .Field("button", &ic::GuiSkin::button)
        .Field("box", &ic::GuiSkin::box)
        .Field("textField", &ic::GuiSkin::textField)
        .Field("defaultFontSize", &ic::GuiSkin::defaultFontSize);

    // The result is type-erased, so the object made here has to be the very type named in the
    // typeid. Null means failure, with the reason in `error`.
    ic::Assets::RegisterLoader(typeid(ic::GuiSkin), [](const std::string& rel, std::string& error) -> std::shared_ptr<void> {
        ic::Json j;
        if (!ic::Assets::ReadJson(rel, j, error)) return nullptr;
        auto skin = std::make_shared<ic::GuiSkin>();
        if (!ReadGuiSkin(j, rel, *skin, error)) return nullptr;
        return skin;
    });
}

} // namespace game
