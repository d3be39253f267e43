/*
 * Moves sliding doors through chained tweens. A trigger manager calls OpenDoor, the tween's
 * messages drive UpdateOpenDoor and then EndOpen, and EndOpen starts a routine that waits and
 * launches the closing tween, whose messages drive UpdateCloseDoor. The message names given to
 * ValueTo are plain strings that must match the handler names in RegisterDoor, so rename both
 * together.
 */
#include "game/scenery/doors.h"

#include "engine/audio/audio_source.h"

namespace game {

// Each opening slide is measured from this stored position, so repeated openings do not add up.
void SlidingDoor::Start() { StartlocalPos = transform().localPosition(); }

void SlidingDoor::PlaySound() {
    if (auto* source = GetComponent<ic::AudioSource>()) source->Play();
}

void SlidingDoor::OpenDoor() {
    // With translateValue 2, an unrotated DoorHori resting at x = 5 slides to 3; the close then
    // adds 0 to 2 and ends at 5 again.
    OTween::ValueTo(&gameObject(), ease, 0.0f, -translateValue, easeTime, 0, "StartOpen", "UpdateOpenDoor", "EndOpen");
    PlaySound();
}

void SlidingDoor::UpdateOpenDoor(float value) {
    transform().setLocalPosition(StartlocalPos + transform().TransformDirection(axis_) * value);
}

void SlidingDoor::EndOpen() {
    // The tween sends its exact end value before the end message, so this reads the fully open
    // position.
    endlocalPos = transform().localPosition();
    StartCoroutine(CloseAfterWait());
}

ic::Routine SlidingDoor::CloseAfterWait() {
    co_await ic::WaitForSeconds{waitTime};
    OTween::ValueTo(&gameObject(), ease, 0.0f, translateValue, easeTime, 0, "StartClose", "UpdateCloseDoor", "EndClose");
    PlaySound();
}

void SlidingDoor::UpdateCloseDoor(float value) {
    transform().setLocalPosition(endlocalPos + transform().TransformDirection(axis_) * value);
}

// The template body is defined in this source file, so the Register methods that use it belong
// here too.
template <class T> void SlidingDoor::RegisterDoor(const char* name) {
    ic::Registry::Get()
        .Component<T>(name)
        .Field("translateValue", &T::translateValue, ic::FieldHint().Unit("m"))
        .Field("easeTime", &T::easeTime, ic::AtLeast(0).Unit("s"))
        .Field("ease", &T::ease)
        .Field("waitTime", &T::waitTime, ic::AtLeast(0).Unit("s"))
        .Field("StartlocalPos", &T::StartlocalPos, ic::StateOnly())
        .Field("endlocalPos", &T::endlocalPos, ic::StateOnly())
        .Handler("OpenDoor", &T::OpenDoor)
        .Handler("UpdateOpenDoor", &T::UpdateOpenDoor)
        .Handler("EndOpen", &T::EndOpen)
        .Handler("UpdateCloseDoor", &T::UpdateCloseDoor);
}

void DoorHori::Register() { RegisterDoor<DoorHori>("DoorHori"); }
void DoorVert::Register() { RegisterDoor<DoorVert>("DoorVert"); }

void HoriDoorManager::OnTriggerEnter(ic::Collider&) {
    if (DoorHori* d = door1.get()) d->OpenDoor();
    if (DoorHori* d = door2.get()) d->OpenDoor();
}

void HoriDoorManager::Register() {
    ic::Registry::Get()
        .Component<HoriDoorManager>("HoriDoorManager")
        .Field("door1", &HoriDoorManager::door1)
        .Field("door2", &HoriDoorManager::door2);
}

void VertDoorManager::OnTriggerEnter(ic::Collider&) {
    if (DoorVert* d = door1.get()) d->OpenDoor();
}

void VertDoorManager::Register() {
    ic::Registry::Get().Component<VertDoorManager>("VertDoorManager").Field("door1", &VertDoorManager::door1);
}

} // namespace game
