#include "game/frontend/selected_robot_looks.h"

#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "game/core/stored_keys.h"

#include <cmath>

namespace game {

namespace {
bool Same(const ic::Color& a, const ic::Color& b) {
    return std::fabs(a.r - b.r) < 0.01f && std::fabs(a.g - b.g) < 0.01f && std::fabs(a.b - b.b) < 0.01f;
}

void Recolour(ic::Transform& t, const ic::Color& from, const ic::Color& to, const ic::Color& from2,
              const ic::Color& to2) {
    for (auto& c : t.gameObject().components())
        if (auto* mr = dynamic_cast<ic::MeshRenderer*>(c.get()); mr && !mr->emissionEnabled) {
            const ic::Color now = mr->color;
            if (Same(now, from)) mr->color = {to.r, to.g, to.b, now.a};
            else if (Same(now, from2)) mr->color = {to2.r, to2.g, to2.b, now.a};
            else continue;
            mr->Apply();
        }
    for (ic::Transform* child : t.children()) Recolour(*child, from, to, from2, to2);
}
} // namespace

int SelectedRobotLooks::PlayedRobot(int selected, int robots, int unlocked) {
    if (selected < 0 || selected >= robots) return 0;
    return selected <= keys::RepairPlayerselect1(unlocked) ? selected : 0;
}

void SelectedRobotLooks::Start() {
    const int selected = keys::ReadInt(keys::kSelectedHorse);
    ic::Log::Info("Level set-up: SelectedHorse " + std::to_string(selected));
    const int robots = int(std::min(bodyColors.size(), trimColors.size()));
    const int played = PlayedRobot(selected, robots, keys::ReadInt(keys::kPlayerselect1));
    if (played != selected)
        ic::Log::Warning("SelectedRobotLooks: robot " + std::to_string(selected) +
                         (selected < 0 || selected >= robots ? " does not exist" : " is locked") + "; playing robot " +
                         std::to_string(played));
    if (!robot || robots == 0) return;
    Recolour(robot->transform(), bodyColor, bodyColors[size_t(played)], trimColor, trimColors[size_t(played)]);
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
        .Field("appliedRobot", &SelectedRobotLooks::appliedRobot, ic::StateOnly());
}

} // namespace game
