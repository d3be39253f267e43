/*
 * Dresses one shared robot body as the chosen robot when the scene starts. Start turns the stored
 * choice into a playable index, switches the named pieces on or off, then walks the hierarchy and
 * swaps the rig's known colours for that robot's. Parts are found by their present colour, so the
 * rig colours in the fields must match the model, and a part already repainted is normally not
 * found a second time.
 */
#include "game/frontend/selected_robot_looks.h"

#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "game/core/stored_keys.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
// Each channel may differ by less than 0.01, so 0.55 matches 0.555 but not 0.57. Alpha is not
// compared.
bool Same(const ic::Color& a, const ic::Color& b) {
    return std::fabs(a.r - b.r) < 0.01f && std::fabs(a.g - b.g) < 0.01f && std::fabs(a.b - b.b) < 0.01f;
}

struct Palette {
    ic::Color body, bodyTo, trim, trimTo, glow, glowTo;
    bool glowing = false; // whether the glow changes
};

// Each part is compared by the colour it had on entry and takes at most one swap, so a body part
// painted in the trim colour is not then repainted as trim.
void Recolour(ic::Transform& t, const Palette& p) {
    for (auto& c : t.gameObject().components()) {
        auto* mr = dynamic_cast<ic::MeshRenderer*>(c.get());
        if (!mr) continue;
        const ic::Color now = mr->color;
        // A glowing part never falls through to the body or trim swap, even when its colour equals
        // one of them.
        if (mr->emissionEnabled) {
            if (!p.glowing || !Same(now, p.glow)) continue;
            // As bright against its colour as the rig's glow was.
            const float was = std::max({now.r, now.g, now.b});
            // With colour (0.2, 0.8, 1) and strongest emission 2, k is 2, so a new glow of (1,
            // 0.5, 0) emits (2, 1, 0). A black part uses 1 to avoid dividing by zero.
            const float k = was > 0 ? std::max({mr->emission.r, mr->emission.g, mr->emission.b}) / was : 1;
            mr->color = {p.glowTo.r, p.glowTo.g, p.glowTo.b, now.a};
            mr->emission = {p.glowTo.r * k, p.glowTo.g * k, p.glowTo.b * k, 1};
        } else if (Same(now, p.body)) {
            mr->color = {p.bodyTo.r, p.bodyTo.g, p.bodyTo.b, now.a};
        } else if (Same(now, p.trim)) {
            mr->color = {p.trimTo.r, p.trimTo.g, p.trimTo.b, now.a};
        } else {
            continue;
        }
        mr->Apply();
    }
    for (ic::Transform* child : t.children()) Recolour(*child, p);
}

// Switches on the objects named `shown` and off those with the other names of `names`.
void ShowLook(ic::Transform& t, const std::vector<std::string>& names, const std::string& shown) {
    for (ic::Transform* child : t.children()) {
        const std::string& n = child->gameObject().name;
        if (std::find(names.begin(), names.end(), n) != names.end()) {
            child->gameObject().SetActive(n == shown);
            continue; // a robot's pieces hold no other robot's
        }
        ShowLook(*child, names, shown);
    }
}
} // namespace

// The range is tested before the lock. With 4 robots and a repaired unlock value of 2, choice 2
// plays as 2, while 3 and 7 play as 0. It also returns 0 when there are no robots, so a caller
// must check the count before indexing.
int SelectedRobotLooks::PlayedRobot(int selected, int robots, int unlocked) {
    if (selected < 0 || selected >= robots) return 0;
    return selected <= keys::RepairPlayerselect1(unlocked) ? selected : 0;
}

void SelectedRobotLooks::Start() {
    const int selected = keys::ReadInt(keys::kSelectedHorse);
    ic::Log::Info("Level set-up: SelectedHorse " + std::to_string(selected));
    // The shorter list sets the count, so a played index is valid in both.
    const int robots = int(std::min(bodyColors.size(), trimColors.size()));
    const int played = PlayedRobot(selected, robots, keys::ReadInt(keys::kPlayerselect1));
    if (played != selected)
        ic::Log::Warning("SelectedRobotLooks: robot " + std::to_string(selected) +
                         (selected < 0 || selected >= robots ? " does not exist" : " is locked") + "; playing robot " +
                         std::to_string(played));
    // This must come before the colour lookups, as robot 0 is returned even for empty lists.
    // appliedRobot then stays -1.
    if (!robot || robots == 0) return;
    if (size_t(played) < lookNames.size()) ShowLook(robot->transform(), lookNames, lookNames[size_t(played)]);
    Palette p{bodyColor, bodyColors[size_t(played)], trimColor, trimColors[size_t(played)], glowColor, glowColor};
    if (size_t(played) < glowColors.size()) {
        p.glowTo = glowColors[size_t(played)];
        p.glowing = true;
    }
    Recolour(robot->transform(), p);
    appliedRobot = played;
}

void SelectedRobotLooks::Register() {
    ic::Registry::Get()
        .Component<SelectedRobotLooks>("SelectedRobotLooks")
        .Field("robot", &SelectedRobotLooks::robot)
        .Field("bodyColor", &SelectedRobotLooks::bodyColor)
        .Field("trimColor", &SelectedRobotLooks::trimColor)
        .Field("bodyColors", &SelectedRobotLooks::bodyColors)
        .Field("trimColors", &SelectedRobotLooks::trimColors)
        .Field("glowColor", &SelectedRobotLooks::glowColor)
        .Field("glowColors", &SelectedRobotLooks::glowColors)
        .Field("lookNames", &SelectedRobotLooks::lookNames)
        .Field("appliedRobot", &SelectedRobotLooks::appliedRobot, ic::StateOnly());
}

} // namespace game
