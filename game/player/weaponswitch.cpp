#include "game/player/weaponswitch.h"

#include "engine/core/log.h"

#include <algorithm>

namespace game {

namespace {
constexpr int kWeaponCount = 6;
}

void weaponswitch::Start() {
    if (!weapons.empty() && weapons[0]) weapons[0]->SetActive(true);
    if (weapons.empty())
        ic::Log::Warning("weaponswitch on '" + transform().path() + "': field 'weapons' is empty");
}

// Six entries take part; a shorter list (a body with fewer weapons) cycles through the entries it has.
void weaponswitch::weaponswitcher() {
    const int count = std::min(kWeaponCount, int(weapons.size()));
    if (count == 0) return;
    if (i >= count || i < 0) i = 0;
    for (int k = 0; k < count; ++k)
        if (ic::GameObject* w = weapons[k].get()) w->SetActive(k == i);
    i = i + 1;
}

void weaponswitch::Register() {
    ic::Registry::Get()
        .Component<weaponswitch>("weaponswitch")
        .Field("i", &weaponswitch::i, ic::StateOnly())
        .Field("weapons", &weaponswitch::weapons)
        .Handler("weaponswitcher", &weaponswitch::weaponswitcher);
}

} // namespace game
