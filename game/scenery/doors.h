// Sliding doors opened by trigger volumes.
//
// HoriDoorManager / VertDoorManager sit on a trigger volume: whenever any
// collider enters it they call OpenDoor on their doors (door1, then door2),
// each only if set. There is no tag or type filter: the robot, the bike and
// enemies all open them.
//
// DoorHori slides along its local X axis, DoorVert along its local Y axis:
//   OpenDoor        a tween 0 -> -translateValue over easeTime (real seconds),
//                   messages "StartOpen", "UpdateOpenDoor", "EndOpen"; plays the
//                   door's audio source
//   UpdateOpenDoor  local position = StartlocalPos + axis * value
//   EndOpen         endlocalPos = local position; waits waitTime game seconds,
//                   then a tween 0 -> +translateValue with "StartClose",
//                   "UpdateCloseDoor", "EndClose" and the sound again
//   UpdateCloseDoor local position = endlocalPos + axis * value
// The axis is the door's local axis expressed as a world direction. OpenDoor
// does not look at the door's state: an entry while the door moves or stands
// open starts another opening slide from the closed position, and every
// opening slide that finishes schedules its own close. The slides run on real
// time (on through a pause), the open wait on game time (a pause holds the door
// open).
#pragma once

#include "engine/core/engine.h"
#include "game/scenery/otween.h"

namespace game {

class SlidingDoor : public ic::Behaviour {
  public:
    float translateValue = 0;             // metres the door travels
    float easeTime = 1;                   // seconds of real time per slide
    EaseType ease = EaseType::Linear;
    float waitTime = 3;                   // seconds of game time the door stays open

    void Start() override;
    void OpenDoor();
    void UpdateOpenDoor(float value);
    void EndOpen();
    void UpdateCloseDoor(float value);

    ic::Vec3 StartlocalPos{0}, endlocalPos{0};

  protected:
    explicit SlidingDoor(ic::Vec3 localAxis) : axis_(localAxis) {}
    template <class T> static void RegisterDoor(const char* name);

  private:
    ic::Routine CloseAfterWait();
    void PlaySound();
    ic::Vec3 axis_;
};

class DoorHori : public SlidingDoor {
  public:
    DoorHori() : SlidingDoor(ic::axis::kRight) {}
    static void Register();
};

class DoorVert : public SlidingDoor {
  public:
    DoorVert() : SlidingDoor(ic::axis::kUp) {}
    static void Register();
};

class HoriDoorManager : public ic::Behaviour {
  public:
    ic::Ref<DoorHori> door1, door2;

    void OnTriggerEnter(ic::Collider& other) override;
    static void Register();
};

class VertDoorManager : public ic::Behaviour {
  public:
    ic::Ref<DoorVert> door1;

    void OnTriggerEnter(ic::Collider& other) override;
    static void Register();
};

} // namespace game
