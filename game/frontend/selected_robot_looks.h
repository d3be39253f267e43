// SelectedRobotLooks: at the level set-up of a gameplay scene, reads the
// robot chosen on the robot selection screen ("SelectedHorse"), writes it to
// the log ("Level set-up: SelectedHorse " + value) and gives the player's
// robot that robot's looks. Only the looks change: the body is the same robot
// with the same bones, colliders, behaviours and tuning whichever robot was
// chosen.
//
// Objects under `robot` named in `lookNames` are each one robot's pieces (its
// helmet, chest and back, shoulders): those named by the chosen robot's entry
// are switched on, the others off. Parts of `robot` whose colour is
// `bodyColor` take the chosen robot's entry of `bodyColors`, parts coloured
// `trimColor` its entry of `trimColors`, glowing parts coloured `glowColor`
// its entry of `glowColors` (the glow as bright against its colour as it
// was); other glowing parts, the hammer and the effects keep theirs. A stored choice
// outside the list, or a robot still locked (above the stored
// "Playerselect1", clamped as the selection screen does), plays as robot 0,
// with a log line saying why.
#pragma once

#include "engine/core/engine.h"

#include <string>
#include <vector>

namespace game {

class SelectedRobotLooks : public ic::Behaviour {
  public:
    ic::Ref<ic::GameObject> robot;                 // the player's robot body
    ic::Color bodyColor{0.55f, 0.58f, 0.62f, 1};   // the body's colour in the rig
    ic::Color trimColor{0.22f, 0.24f, 0.27f, 1};   // the joints' and limbs' colour in the rig
    std::vector<ic::Color> bodyColors;             // per robot index
    std::vector<ic::Color> trimColors;             // per robot index
    ic::Color glowColor{0.2f, 0.8f, 1, 1};         // the glowing details' colour in the rig
    std::vector<ic::Color> glowColors;             // per robot index (none: the glow stays)
    std::vector<std::string> lookNames;            // per robot index: the name of its pieces' objects
    int appliedRobot = -1;                         // the robot index whose looks are on

    void Start() override;

    // The robot index that plays for a stored choice (see above).
    static int PlayedRobot(int selected, int robots, int unlocked);

    static void Register();
};

} // namespace game
