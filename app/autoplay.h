// A bot that plays the game as a player does (`--autoplay`). It looks only at
// what a player could know -- the HUD and dialog texts, the markers a level
// shows, the robot's own place and camera, enemies that are in sight -- and
// acts only through the input layer: the same named axes and buttons and the
// same UI clicks a player's devices produce (through the input script's
// actions). It never calls a behaviour, moves an object or changes a value.
//
// In a gameplay scene it presses PLAY, hunts the enemies in sight along the
// navigation mesh, aims by turning the robot and fires, strikes and throws the
// hammer at close range, raises the tornado into groups, rides the bike to
// far goals, walks around the red fail markers, and keeps moving when its
// health runs low. At the end of a level it stops (quits a headless run) or,
// in "next" mode, presses NEXT LEVEL (RESTART after a failure). In menus it
// does nothing. Its choices are deterministic for a given seed.
#pragma once

#include "engine/core/engine.h"
#include "engine/math/math.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace ic::app {

struct AutoplaySettings {
    bool next = false;       // press Next at the end of a level instead of stopping
    bool quitAtEnd = false;  // stop the run when a level ends (headless)
    uint64_t seed = 1;
    bool demo = false;       // attract mode: plays on, never stops the run
};

class Autoplay {
  public:
    Autoplay(Engine& engine, AutoplaySettings settings);
    // Looks at the screen and presses what a player would, before the frame's Tick.
    // False with a message when an input action failed.
    bool Step(std::string& error);
    // Lets go of everything held (the attract mode hands the devices back).
    void Release();
    int levelsWon() const { return won_; }
    int levelsLost() const { return lost_; }

    // Soak and benchmark figures: the runner reports each frame's wall time.
    void FrameTimed(double ms);
    // One line: frames, levels, worst frame (with and without the frames that
    // load a level), resident memory at the first level's start and now.
    std::string Summary() const;

  private:
    struct Seen {
        Ref<GameObject> object;
        Vec3 position{0.0f};
        float distance = 0;
        bool jet = false;
        bool mech = false;
    };
    struct Zone {
        Vec3 center{0.0f};
        Vec2 half{0.0f};
    };

    bool Act(const char* action, const Json& value, std::string& error);
    bool Press(const std::string& button, std::string& error); // down now, up next frame
    bool Click(const std::string& path, std::string& error);
    bool SetAxes(float h, float v, std::string& error);
    bool Hold(const std::string& button, bool down, std::string& error);

    bool Menus(std::string& error);              // dialogs, play button, end of a level
    bool Play(GameObject& self, std::string& error);
    GameObject* Self() const;
    void Look(const Vec3& self);
    Vec3 Steer(const Vec3& self, const Vec3& goal);
    Vec3 AvoidZones(const Vec3& self, Vec3 dir) const;
    bool Drive(GameObject& self, const Vec3& dir, bool bike, std::string& error);
    void Say(const std::string& line);
    float Now() const { return float(engine_.time()); }

    Engine& engine_;
    AutoplaySettings settings_;
    std::mt19937_64 rng_;
    // Buttons pressed this frame, released at the next.
    std::vector<std::string> release_;
    std::vector<std::string> held_;
    float axisH_ = 0, axisV_ = 0;

    // Per level.
    std::string levelKey_;
    double panelSince_ = -1; // unscaled time a dialog was first seen
    std::string panel_;
    bool ended_ = false;
    int won_ = 0, lost_ = 0;
    int levels_ = 0;
    // Frame figures.
    int64_t frames_ = 0;
    double worstMs_ = 0, worstPlayMs_ = 0;
    int64_t worstPlayFrame_ = 0;
    uint64_t lastRootId_ = 0;
    int sinceLoad_ = 0;
    double memStartMb_ = -1;
    float startHealth_ = 0;

    // Perception, refreshed a few times a second.
    float nextLook_ = 0;
    std::vector<Seen> enemies_;
    std::vector<Zone> fail_, goals_;
    std::string target_;
    // Path following.
    std::vector<Vec3> path_;
    size_t corner_ = 0;
    Vec3 pathGoal_{1e9f};
    float nextPlan_ = 0;
    // Weapons.
    float nextJump_ = 0, nextStrike_ = 0, nextThrow_ = 0, nextTornado_ = 0, nextTransform_ = 0;
    int strike_ = 0;
    // Wandering when nothing is in sight; strafing.
    Vec3 roam_{0.0f};
    bool roaming_ = false;
    float strafeSign_ = 1, nextStrafe_ = 0;
    // Unsticking: progress check.
    Vec3 lastPos_{0.0f};
    float nextStuckCheck_ = 0, unstickUntil_ = 0;
    Vec3 unstickDir_{0.0f};
};

} // namespace ic::app
