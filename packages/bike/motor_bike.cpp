#include "packages/bike/motor_bike.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "packages/joystick/virtual_input.h"
#include "packages/weapons/player_input_controller.h"

#include <algorithm>
#include <cmath>

namespace bike {

namespace {

constexpr float kDeg = 3.14159265f / 180.0f;
constexpr float kStandStill = 0.3f; // metres per second under which the bike counts as standing

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

} // namespace

void MotorBike::OnEnable() {
    // A bike brought up (placed by code while hidden) starts at rest.
    if (auto* rb = GetComponent<ic::Rigidbody>()) {
        rb->setVelocity(ic::Vec3(0));
        rb->setAngularVelocity(ic::Vec3(0));
    }
    forwardSpeed = 0;
    gear = 0;
    engineGear = 1;
    engineRevs = 0;
    throttleLevel_ = 0;
    steerInput_ = 0;
    steerAngle = 0;
    righting = false;
    armed_ = false;
    // One watch over the steps, also when only this behaviour was switched off and on again.
    if (watch_) StopCoroutine(watch_);
    watch_ = StartCoroutine(AfterEachStep());
}

// A knock on the nose (riding into a robot or a wall) spins the bike about its low centre of mass
// nose up within one physics step; left to run on, that turn drives its tail into the road, which
// throws it up. So a step that turned the nose of a bike on its wheels up faster than knockPitchRate
// is taken back: the bike keeps the speed the knock left it, not the turn.
ic::Routine MotorBike::AfterEachStep() {
    for (;;) {
        co_await ic::NextFixedStep{};
        if (!armed_) continue; // off the road or righting itself: nothing to check
        ic::Rigidbody* rb = GetComponent<ic::Rigidbody>();
        if (!rb || rb->isKinematic()) continue;
        armed_ = false;
        // Nose up (a turn about the level right axis lifts the nose when negative), and only off a
        // bike not already pointing down: a nose-first landing levels itself as before.
        const float turn = glm::dot(rb->angularVelocity() - stepAngular_, stepSide_);
        if (turn >= -knockPitchRate * kDeg || stepNoseY_ < -0.2f) continue;
        transform().setRotation(stepRotation_);
        rb->setAngularVelocity(stepAngular_);
        ++knocks;
    }
}

void MotorBike::SetThrottle(float value) {
    scripted_ = true;
    scriptThrottle_ = std::clamp(Finite(value), -1.0f, 1.0f);
}

void MotorBike::SetSteer(float value) {
    scripted_ = true;
    scriptSteer_ = std::clamp(Finite(value), -1.0f, 1.0f);
}

void MotorBike::ReleaseControls() {
    scripted_ = false;
    scriptThrottle_ = scriptSteer_ = 0;
    brakeHeld_ = false;
}

void MotorBike::ReadInput(float& throttle, float& steer, bool& brake) const {
    throttle = steer = 0;
    brake = brakeHeld_;
    const kit::PlayerInputController* gate = control ? control.get() : GetComponent<kit::PlayerInputController>();
    if (gate && !gate->active) return;
    if (scripted_) {
        throttle = scriptThrottle_;
        steer = scriptSteer_;
        return;
    }
    if (!throttleAxis.empty()) throttle = joystick::VirtualInput::GetAxis(throttleAxis);
    if (!steerAxis.empty()) steer = joystick::VirtualInput::GetAxis(steerAxis);
    if (!brakeButton.empty()) brake = brake || joystick::VirtualInput::GetButton(brakeButton);
    throttle = std::clamp(Finite(throttle), -1.0f, 1.0f);
    steer = std::clamp(Finite(steer), -1.0f, 1.0f);
}

// The spring is measured straight down from a point `suspensionTravel` above
// the wheel's rest centre and pushes straight up, so a leaning bike keeps its
// wheels on the road and the spring never pushes it sideways.
MotorBike::WheelContact MotorBike::Suspend(ic::Rigidbody& rb, ic::Vec3 localCenter) {
    WheelContact contact;
    const ic::Vec3 up = ic::axis::kUp;
    const ic::Vec3 anchor = transform().TransformPoint(localCenter) + up * suspensionTravel;
    const float reach = suspensionTravel + wheelRadius;
    // A tyre within a few centimetres of the road still grips (springs at full length).
    constexpr float kContactSlack = 0.05f; // metres
    for (const ic::RaycastHit& hit : ic::Physics::RaycastAll(anchor, -up, reach + kContactSlack,
                                                             ic::kDefaultRaycastLayers,
                                                             ic::QueryTriggerInteraction::Ignore)) {
        if (hit.collider && hit.collider->attachedRigidbody() == &rb) continue;
        const float compression = std::max(0.0f, reach - hit.distance);
        const float closing = -glm::dot(rb.GetPointVelocity(anchor), up);
        const float force =
            compression > 0 ? std::max(0.0f, suspensionSpring * compression + suspensionDamper * closing) : 0.0f;
        // Pushed on the bike's centre line (fore and aft of its origin), so the
        // springs pitch the bike on bumps but never roll it: the lean is steered.
        const ic::Vec3 origin = transform().position(), fwd = transform().forward();
        rb.AddForceAtPosition(up * force, origin + fwd * glm::dot(anchor - origin, fwd));
        contact.grounded = true;
        contact.normal = hit.normal;
        break;
    }
    return contact;
}

void MotorBike::UpdateGear(float throttle) {
    if (throttle > 0.05f) {
        if (forwardSpeed > -kStandStill) gear = 1;
    } else if (throttle < -0.05f) {
        if (forwardSpeed < kStandStill) gear = -1;
    } else if (std::fabs(forwardSpeed) < kStandStill) {
        gear = 0;
    }
}

void MotorBike::UpdateEngineSound(float throttle, float dt) {
    // Shift up near the top of a gear, down well below the top of the one under it,
    // so the box never hunts between two gears.
    constexpr float kUpshiftRevs = 0.92f, kDownshiftRevs = 0.55f;
    constexpr float kThrottleResponse = 10; // per second: how fast the engine takes up the throttle
    const int gears = std::max(gearCount, 1);
    const float speed = std::isfinite(forwardSpeed) ? std::fabs(forwardSpeed) : 0.0f;
    const bool reverse = gear < 0;
    const float band = reverse ? std::max(maxReverseSpeed, 0.1f) : std::max(maxSpeed, 0.1f) / float(gears);
    if (reverse) {
        engineGear = 1;
    } else {
        const int before = engineGear;
        engineGear = std::clamp(engineGear, 1, gears);
        while (engineGear < gears && speed >= kUpshiftRevs * band * float(engineGear)) ++engineGear;
        while (engineGear > 1 && speed < kDownshiftRevs * band * float(engineGear - 1)) --engineGear;
        if (engineGear != before)
            ic::Log::Debug("bike: gear " + std::to_string(before) + " to " + std::to_string(engineGear) + " at " +
                           std::to_string(int(std::lround(speed * 3.6f))) + " km/h (frame " +
                           std::to_string(ic::Time::frameCount()) + ")");
    }
    // The revs follow the road speed through the engaged gear at once (so a shift is heard as a
    // step); at a stand the throttle, eased in and out, revs the engine a little.
    throttleLevel_ += (std::fabs(throttle) - throttleLevel_) * (1.0f - std::exp(-kThrottleResponse * dt));
    engineRevs = std::clamp(std::max(speed / (band * float(engineGear)), 0.25f * throttleLevel_), 0.0f, 1.0f);

    ic::AudioSource* engine = GetComponent<ic::AudioSource>();
    if (!engine) return;
    if (sourceVolume_ < 0) sourceVolume_ = engine->volume();
    engine->setPitch(idlePitch + (topPitch - idlePitch) * engineRevs);
    engine->setVolume(sourceVolume_ * (idleVolume + (1.0f - idleVolume) * throttleLevel_));
}

void MotorBike::FixedUpdate() {
    ic::Rigidbody* rb = GetComponent<ic::Rigidbody>();
    if (!rb || rb->isKinematic()) return;
    const float dt = ic::Time::deltaTime();
    if (!(dt > 0)) return;
    float throttle, steer;
    bool brake;
    ReadInput(throttle, steer, brake);
    if (throttle != 0 || steer != 0) rb->WakeUp();

    const WheelContact front = Suspend(*rb, frontWheelCenter);
    const WheelContact rear = Suspend(*rb, rearWheelCenter);
    groundedWheels = int(front.grounded) + int(rear.grounded);

    ic::Transform& t = transform();
    const ic::Vec3 fwd = t.forward(), up = t.up(), right = t.right();
    const ic::Vec3 velocity = rb->velocity();
    forwardSpeed = glm::dot(velocity, fwd);
    UpdateGear(throttle);
    UpdateEngineSound(throttle, dt);

    // Steering: the lock narrows with speed; the bars follow the input smoothly.
    steerInput_ = ic::MoveTowards(steerInput_, steer, steerRate * dt);
    const float lock = ic::Lerp(maxSteerAngle, highSpeedSteerAngle, std::fabs(forwardSpeed) / std::max(maxSpeed, 0.1f));
    steerAngle = steerInput_ * lock;
    if (ic::Transform* f = fork.get()) f->setLocalRotation(ic::AngleAxis(steerAngle, ic::axis::kUp));

    // Turn rates are taken in a level frame along the heading, so yaw never
    // turns lean into pitch and the three rates stay independent.
    const ic::Vec3 level = ic::axis::kUp;
    ic::Vec3 heading = ic::ProjectOnPlane(fwd, level);
    heading = glm::dot(heading, heading) > 1e-6f ? glm::normalize(heading) : ic::SafeNormalize(ic::ProjectOnPlane(up, level));
    const ic::Vec3 side = glm::cross(level, heading); // level right
    const ic::Vec3 angular = rb->angularVelocity();
    float yawRate = glm::dot(angular, level);
    float pitchRate = glm::dot(angular, side);
    // On the road the tyres and fork soak up rocking; in the air it keeps its pitch.
    if (groundedWheels > 0) pitchRate *= std::exp(-pitchDamping * dt);
    float targetLean = 0;

    if (groundedWheels > 0) {
        ic::Vec3 normal = ic::SafeNormalize((front.grounded ? front.normal : ic::Vec3(0)) +
                                            (rear.grounded ? rear.normal : ic::Vec3(0)));
        if (glm::dot(normal, normal) < 0.5f) normal = up;
        const ic::Vec3 drive = ic::SafeNormalize(ic::ProjectOnPlane(fwd, normal));
        const ic::Vec3 across = ic::SafeNormalize(ic::ProjectOnPlane(right, normal));
        const float mass = rb->mass();

        // Longitudinal: motor on the rear wheel, brakes on both, rolling resistance.
        float push = 0;   // newtons along `drive`
        float retard = 0; // newtons against the motion
        if (throttle > 0.05f) {
            if (forwardSpeed < -kStandStill) retard = brakeForce * throttle;
            else if (rear.grounded && forwardSpeed < maxSpeed) push = motorForce * throttle;
        } else if (throttle < -0.05f) {
            if (forwardSpeed > kStandStill) retard = brakeForce * -throttle;
            else if (rear.grounded && forwardSpeed > -maxReverseSpeed) push = reverseForce * throttle;
        } else {
            retard = rollingResistance * mass;
        }
        if (brake) retard = std::max(retard, brakeForce);
        rb->AddForce(drive * push);
        if (retard > 0 && std::fabs(forwardSpeed) > 1e-3f) {
            // Never more than stops the bike in this step.
            const float stop = std::min(retard * dt / mass, std::fabs(forwardSpeed));
            rb->AddForce(drive * (forwardSpeed > 0 ? -stop : stop), ic::ForceMode::VelocityChange);
        }

        // Sideways: the tyres take out most of the slip each step.
        const float slip = glm::dot(velocity, across);
        rb->AddForce(across * (-slip * std::min(1.0f, lateralGrip * dt)), ic::ForceMode::VelocityChange);

        // Bicycle rule for the yaw; lean balances the turn.
        yawRate = forwardSpeed * std::tan(steerAngle * kDeg) / std::max(wheelBase, 0.1f);
        const float lateralAccel = forwardSpeed * yawRate;
        targetLean = std::clamp(std::atan2(lateralAccel, 9.81f) / kDeg, -maxLeanAngle, maxLeanAngle);
    }

    // Lean: positive leaning right, measured from the right axis against the world's up.
    leanAngle = std::asin(std::clamp(-right.y, -1.0f, 1.0f)) / kDeg;
    // A positive turn about the forward axis tilts the top to the left.
    const float rollRate = -(targetLean - leanAngle) * kDeg * leanResponse;

    // Tipped too far (on its tail, its nose, its side or its back): turn the up axis straight
    // back towards the world's up, about a level axis, so the heading stays.
    const float tilt = std::acos(std::clamp(up.y, -1.0f, 1.0f)) / kDeg;
    const bool wasRighting = righting;
    if (tilt > rightingAngle) righting = true;
    else if (tilt < 0.5f * rightingAngle || groundedWheels == 2) righting = false;
    if (wasRighting && !righting) pitchRate = 0; // upright again: no swing on past it
    if (righting) {
        ic::Vec3 axis = glm::cross(up, level);
        axis = glm::dot(axis, axis) > 1e-6f ? glm::normalize(axis) : heading; // on its back: roll over
        rb->setAngularVelocity(axis * (std::max(rightingRate, 1.0f) * kDeg));
        rb->WakeUp();
        return;
    }
    rb->setAngularVelocity(side * pitchRate + level * yawRate + heading * rollRate);
    // What the coming step is checked against (see AfterEachStep).
    armed_ = groundedWheels > 0;
    stepRotation_ = t.rotation();
    stepAngular_ = rb->angularVelocity();
    stepSide_ = side;
    stepNoseY_ = fwd.y;
}

void MotorBike::Register() {
    ic::Registry::Get()
        .Component<MotorBike>("MotorBike")
        .Field("motorForce", &MotorBike::motorForce)
        .Field("reverseForce", &MotorBike::reverseForce)
        .Field("brakeForce", &MotorBike::brakeForce)
        .Field("maxSpeed", &MotorBike::maxSpeed)
        .Field("maxReverseSpeed", &MotorBike::maxReverseSpeed)
        .Field("rollingResistance", &MotorBike::rollingResistance)
        .Field("lateralGrip", &MotorBike::lateralGrip)
        .Field("maxSteerAngle", &MotorBike::maxSteerAngle)
        .Field("highSpeedSteerAngle", &MotorBike::highSpeedSteerAngle)
        .Field("steerRate", &MotorBike::steerRate)
        .Field("wheelBase", &MotorBike::wheelBase)
        .Field("maxLeanAngle", &MotorBike::maxLeanAngle)
        .Field("leanResponse", &MotorBike::leanResponse)
        .Field("frontWheelCenter", &MotorBike::frontWheelCenter)
        .Field("rearWheelCenter", &MotorBike::rearWheelCenter)
        .Field("wheelRadius", &MotorBike::wheelRadius)
        .Field("suspensionTravel", &MotorBike::suspensionTravel)
        .Field("suspensionSpring", &MotorBike::suspensionSpring)
        .Field("suspensionDamper", &MotorBike::suspensionDamper)
        .Field("pitchDamping", &MotorBike::pitchDamping)
        .Field("knockPitchRate", &MotorBike::knockPitchRate, ic::Above(0))
        .Field("rightingAngle", &MotorBike::rightingAngle, ic::InRange(20, 175))
        .Field("rightingRate", &MotorBike::rightingRate, ic::Above(0))
        .Field("fork", &MotorBike::fork)
        .Field("gearCount", &MotorBike::gearCount, ic::InRange(1, 8))
        .Field("idlePitch", &MotorBike::idlePitch, ic::InRange(0.1f, 3))
        .Field("topPitch", &MotorBike::topPitch, ic::InRange(0.1f, 3))
        .Field("idleVolume", &MotorBike::idleVolume, ic::InRange(0, 1))
        .Field("throttleAxis", &MotorBike::throttleAxis)
        .Field("steerAxis", &MotorBike::steerAxis)
        .Field("brakeButton", &MotorBike::brakeButton)
        .Field("control", &MotorBike::control)
        .Field("forwardSpeed", &MotorBike::forwardSpeed, ic::StateOnly())
        .Field("gear", &MotorBike::gear, ic::StateOnly())
        .Field("steerAngle", &MotorBike::steerAngle, ic::StateOnly())
        .Field("leanAngle", &MotorBike::leanAngle, ic::StateOnly())
        .Field("groundedWheels", &MotorBike::groundedWheels, ic::StateOnly())
        .Field("engineGear", &MotorBike::engineGear, ic::StateOnly())
        .Field("engineRevs", &MotorBike::engineRevs, ic::StateOnly())
        .Field("righting", &MotorBike::righting, ic::StateOnly())
        .Field("knocks", &MotorBike::knocks, ic::StateOnly())
        .Handler("SetThrottle", &MotorBike::SetThrottle)
        .Handler("SetSteer", &MotorBike::SetSteer)
        .Handler("ReleaseControls", &MotorBike::ReleaseControls)
        .Handler("BrakeDown", &MotorBike::BrakeDown)
        .Handler("BrakeUp", &MotorBike::BrakeUp);
}

} // namespace bike
