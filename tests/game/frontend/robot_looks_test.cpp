// Each robot of the robot selection screen plays in its own looks: the stored
// choice switches on that robot's helmet, chest and back and shoulders on the
// player's robot (the other robots' pieces off) with its colours and glow, and
// the selection screen shows the same pieces.
#include "tests/game/frontend/headless_game.h"

namespace gametest {
namespace {

class RobotLooks : public HeadlessGame {};

const char* const kLooks[] = {"Ironclad", "Vulcan", "Striker"};
const char* const kBones[] = {"Hips/Torso", "Hips/Torso/Head", "Hips/Torso/ArmL", "Hips/Torso/ArmR"};

void ExpectColour(const Json& c, std::initializer_list<double> want, const std::string& what) {
    ASSERT_TRUE(c.is_array()) << what;
    size_t k = 0;
    for (double v : want) EXPECT_NEAR(c[k++].get<double>(), v, 0.01) << what << " component " << k - 1;
}

TEST_F(RobotLooks, EachStoredChoicePlaysWithItsOwnPiecesColoursAndGlow) {
    struct Case {
        int robot;
        std::initializer_list<double> body, glow;
    };
    const Case cases[] = {{0, {0.18, 0.5, 0.88}, {0.3, 0.9, 1}},
                          {1, {0.94, 0.54, 0.14}, {1, 0.42, 0.08}},
                          {2, {0.18, 0.75, 0.36}, {0.55, 1, 0.6}}};
    const std::string body = "PlayerRig/Vozododize/";
    for (const Case& c : cases) {
        SCOPED_TRACE(kLooks[c.robot]);
        Seed({{"SelectedHorse", c.robot}, {"Playerselect1", 2}});
        GameRun r = Play("--scene GamePlay --frames 2");
        ASSERT_EQ(r.code, 0) << r.output;
        EXPECT_EQ(r.Fields("RobotLooks", "SelectedRobotLooks")["appliedRobot"], c.robot);
        for (const char* bone : kBones)
            for (int look = 0; look < 3; ++look) {
                const std::string piece = body + bone + "/" + kLooks[look];
                ASSERT_NE(r.Object(piece), nullptr) << piece;
                EXPECT_EQ(r.Active(piece), look == c.robot) << piece;
            }
        const std::string head = body + "Hips/Torso/Head/" + kLooks[c.robot];
        std::string model = kLooks[c.robot];
        model[0] = char(std::tolower(model[0]));
        EXPECT_EQ(r.Fields(head, "MeshRenderer")["mesh"], "models/robot/" + model + "_head.json");
        ExpectColour(r.Fields(head, "MeshRenderer")["color"], c.body, "helmet");
        ExpectColour(r.Fields(body + "Hips/Torso/Mesh", "MeshRenderer")["color"], c.body, "torso");
        const Json visor = r.Fields(head + "/Visor", "MeshRenderer");
        ASSERT_FALSE(visor.is_null());
        EXPECT_TRUE(visor["emissionEnabled"].get<bool>());
        ExpectColour(visor["color"], c.glow, "visor");
        // The hammer keeps its own glow whichever robot plays.
        ExpectColour(r.Fields(body + "Hips/Torso/ArmR/ForearmR/HandR/Hammer/Head/Glow", "MeshRenderer")["color"],
                     {1, 0.55, 0.15}, "hammer");
    }

    // The selection screen turns the same robots (one shown at a time): each wears its own pieces.
    GameRun s = Play("--scene RobotSelection --frames 3");
    ASSERT_EQ(s.code, 0) << s.output;
    for (int robot = 0; robot < 3; ++robot)
        for (int look = 0; look < 3; ++look) {
            const std::string head = "Robots/Robot" + std::to_string(robot) + "/Hips/Torso/Head/" + kLooks[look];
            const Json* o = s.Object(head);
            ASSERT_NE(o, nullptr) << head;
            EXPECT_EQ((*o)["active_self"].get<bool>(), look == robot) << head;
        }
}

} // namespace
} // namespace gametest
