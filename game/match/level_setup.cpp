/*
 * Builds the playable level at scene start from two numbers: the stored environment and the
 * content index. LevelManger places the environment, content, player and mission text, and
 * ChangeEnviroment picks the matching sky. Both repair the stored environment themselves, so
 * neither depends on the other starting first. Table gaps are logged and the remaining steps still
 * run. LevelIntro then holds the objectives back until its delay is over and hands control to
 * ObjectiveHandler.
 */
#include "game/match/level_setup.h"

#include "engine/core/log.h"
#include "engine/render/render_settings.h"
#include "game/core/global_scripts.h"
#include "game/core/stored_keys.h"
#include "game/match/match_rules.h"
#include "game/match/objective_handler.h"

namespace game {

namespace {

// Eleven entries for content indices 0..10. MissionStatement has that upper bound written out as
// 10, so the two must change together.
constexpr const char* kStatements[] = {
    "This is Time For Battle. You Must Destroy 8 Enemy Robots Or Enemy fighter Jets!!!",
    "Robot's have invaded the city. Destroy all of them!!!",
    "The Alien Robot's have captured the main city. Destroy them!!!",
    "Enemy is Controlling the Sky with jets. Destroy them All!!!",
    "This is Time For Fun... Destroy All Enemy Robots!!!",
    "Assault all the enemies in City & Have Fun!!!",
    "Destroy all the enemies fighters flying high!!!",
    "The Enemy's Jets is here. You must destroy 8 enemy's fighters!!!",
    "The Alien Robot's have invaded the city. Destroy all of them!!!",
    "The Alien Robot's have captured the main city. Destroy them!!!",
    "Ready for the Death Battle, the dark forces are here!!!",
};

// Indexed directly with the repaired environment, so it needs an entry for each value the repair
// lets through, in the same order as LevelManger's field.
constexpr const char* kSkies[] = {"SpaceScene1", "SpaceScene2", "SpaceScene3", "SpaceScene4"};

} // namespace

const char* MissionStatement(int contentIndex) {
    if (contentIndex < 0 || contentIndex > 10) return nullptr;
    return kStatements[contentIndex];
}

void LevelManger::Awake() { instance = this; }

void LevelManger::Start() {
    keys::RepairStored(keys::kEnviroment, keys::RepairEnviroment);
    const int env = keys::ReadInt(keys::kEnviroment);

    transform().SetPositionAndRotation(ic::Vec3(0), ic::Quat(1, 0, 0, 0));
    // The repair limits env to 0..3, but field is filled in by the scene and may be shorter or
    // have an unset entry. The sign is tested before the cast, as a negative number would turn
    // into a huge size_t.
    if (env >= 0 && size_t(env) < field.size() && field[size_t(env)]) {
        selectedfield = ic::Instantiate(field[size_t(env)], ic::Vec3(0), ic::Quat(1, 0, 0, 0));
    } else {
        ic::Log::Error("LevelManger: no environment for Enviroment " + std::to_string(env) + " (field has " +
                       std::to_string(field.size()) + " entries)");
    }

    remainder = ContentIndex();
    // An index past the end falls back to the last entry and an empty table gives -1, hence the
    // tests below. Content and spawn fall back separately: index 9 with ten content objects and
    // eight spawn points uses content 9 and spawn 7.
    const int content = TableEntryFor(remainder, ActiveLevels.size(), "LevelManger.ActiveLevels");
    if (content >= 0 && ActiveLevels[size_t(content)]) ActiveLevels[size_t(content)]->SetActive(true);
    const int spawn = TableEntryFor(remainder, playerpos.size(), "LevelManger.playerpos");
    if (spawn >= 0 && playermodel && playerpos[size_t(spawn)]) {
        const ic::Transform& at = *playerpos[size_t(spawn)];
        playermodel->transform().SetPositionAndRotation(at.position(), at.rotation());
    }
    ic::Log::Info("Level is " + std::to_string(remainder));
    // Uses the content index itself, not the fallback entry. Outside 0..10 the text keeps what the
    // scene gave it.
    if (const char* statement = MissionStatement(remainder); statement && textStatment) textStatment->text = statement;
}

void LevelManger::playSound() {
    auto* source = GetComponent<ic::AudioSource>();
    if (source && clip) source->PlayOneShot(clip);
}

void ChangeEnviroment::Start() {
    // Takes the value returned by the repair, which keeps the kSkies lookup below inside its four
    // entries.
    const int env = keys::RepairStored(keys::kEnviroment, keys::RepairEnviroment);
    auto* sky = GetComponent<ic::SkySwitcher>();
    if (!sky) {
        ic::Log::Warning("ChangeEnviroment: no sky switcher on '" + transform().path() + "'");
        return;
    }
    sky->firstSceneIndex = env;
    sky->SwitchTo(kSkies[env]);
}

void LevelIntro::OnEnable() {
    // The camera takes over CamDummie's rotation when DontRotate is true; with false it keeps its
    // own.
    if (CamDummie && DontRotate && Cam) Cam->transform().setRotation(CamDummie->transform().rotation());
    for (auto& o : ToEnable)
        if (o) o->SetActive(true);
    // Found by name, so "EndIt" must stay registered as a handler below.
    Invoke("EndIt", delay);
}

// The extra objects are hidden before the objectives start. Without a tracker the intro still
// ends, with a warning.
void LevelIntro::EndIt() {
    for (auto& o : ToEnable)
        if (o) o->SetActive(false);
    if (ObjectiveHandler* tracker = ObjectiveHandler::instance.get()) tracker->InitObjeiveMech();
    else ic::Log::Warning("LevelIntro: no objective tracker in the scene");
    // Removes this component and not its object, which stays in the scene; switching that object
    // on again no longer starts an intro.
    ic::Destroy(this);
}

void LevelManger::Register() {
    ic::Registry::Get()
        .Component<LevelManger>("LevelManger")
        .Field("ActiveLevels", &LevelManger::ActiveLevels)
        .Field("textStatment", &LevelManger::textStatment)
        .Field("clip", &LevelManger::clip)
        .Field("playerpos", &LevelManger::playerpos)
        .Field("playermodel", &LevelManger::playermodel)
        .Field("field", &LevelManger::field)
        .Field("selectedfield", &LevelManger::selectedfield, ic::StateOnly())
        .Field("remainder", &LevelManger::remainder, ic::StateOnly())
        .Handler("playSound", &LevelManger::playSound);
}

void ChangeEnviroment::Register() { ic::Registry::Get().Component<ChangeEnviroment>("ChangeEnviroment"); }

void LevelIntro::Register() {
    ic::Registry::Get()
        .Component<LevelIntro>("LevelIntro")
        .Field("Cam", &LevelIntro::Cam)
        .Field("ToEnable", &LevelIntro::ToEnable)
        .Field("CamDummie", &LevelIntro::CamDummie)
        .Field("DontRotate", &LevelIntro::DontRotate)
        .Field("delay", &LevelIntro::delay)
        .Handler("EndIt", &LevelIntro::EndIt);
}

} // namespace game
