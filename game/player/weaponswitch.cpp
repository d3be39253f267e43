#include "game/player/weaponswitch.h"

#include "engine/core/log.h"

namespace game {

namespace {
constexpr int kWeaponCount = 6;
}

void weaponswitch::Start() {
    if (!weapons.empty() && weapons[0]) weapons[0]->SetActive(true);
    if (int(weapons.size()) < kWeaponCount)
        ic::Log::Warning("weaponswitch on '" + transform().path() + "': field 'weapons' holds " +
                         std::to_string(weapons.size()) + " entries, 6 are needed; missing ones are skipped");
}

void weaponswitch::weaponswitcher() {
    if (i >= kWeaponCount || i < 0) i = 0;
    for (int k = 0; k < kWeaponCount && k < int(weapons.size()); ++k)
        if (ic::GameObject* w = weapons[k].get()) w->SetActive(k == i);
    i = i + 1;
}

void weaponswitch::Register() {
    ic::Registry::Get()
        .Component<weaponswitch>("weaponswitch")
        .Field("i", &weaponswitch::i)
        .Field("weapons", &weaponswitch::weapons)
        .Handler("weaponswitcher", &weaponswitch::weaponswitcher);
}

} // namespace game
