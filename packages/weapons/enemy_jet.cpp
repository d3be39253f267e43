#include "packages/weapons/enemy_jet.h"

#include "packages/weapons/projectile.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

constexpr float kHalfSpan = 4.5f;       // half the wingspan with a margin
constexpr float kProbeRadius = 6;       // the ground probe: the jet's half-diagonal and a margin
constexpr float kCorridorHeight = 10;   // metres over the target's feet where an approach must be clear
constexpr float kHopClearance = 6;      // metres over rocks and the like in a low run
constexpr float kLookAhead = 3.5f;       // seconds of flight ahead whose ground counts
constexpr double kFloorEvery = 0.1;      // seconds between two looks at the ground ahead
constexpr float kEntryBeyond = 100;     // metres past the run's length where the run starts (room to line up)
constexpr float kFireMargin = 15;       // metres before the pull-up where firing stops
constexpr float kAimHeight = 1;         // metres over the target's feet that shots go for
constexpr float kApproachHeight = 25;   // metres over the target's feet a jet flies out to the entry of a run at
constexpr float kExtendDistance = 120;  // metres from the target before a pulled-up jet comes round
constexpr double kSetupTimeout = 40;    // seconds to reach the entry of a run
constexpr double kPullUpTimeout = 8;
constexpr float kLevelOffShare = 0.3f;  // share of the pitch rate a level-off counts on
constexpr float kMaxBank = 35;          // degrees of bank in a full-rate turn

ic::Vec3 Flat(ic::Vec3 v) { return {v.x, 0.0f, v.z}; }

float FlatDistance(ic::Vec3 a, ic::Vec3 b) { return glm::length(Flat(a - b)); }

bool PartOf(const ic::GameObject& obj, const ic::GameObject* root) {
    return root && obj.transform().IsChildOf(root->transform());
}

// Colliders that the floor and corridor probes look through.
bool IsObstacle(const ic::Collider& c, const ic::GameObject* ignore) {
    const ic::GameObject& obj = c.gameObject();
    if (c.isTrigger() || PartOf(obj, ignore)) return false;
    if (obj.GetComponentInParent<EnemyJet>() || obj.GetComponentInParent<Projectile>()) return false;
    return true;
}

// The first obstacle along a ray, or a negative distance.
float FirstObstacle(ic::Vec3 from, ic::Vec3 dir, float length, uint32_t layers, const ic::GameObject* ignore,
                    ic::Vec3* point = nullptr) {
    for (const ic::RaycastHit& hit :
         ic::Physics::RaycastAll(from, dir, length, layers, ic::QueryTriggerInteraction::Ignore)) {
        if (!hit.collider || !IsObstacle(*hit.collider, ignore)) continue;
        if (point) *point = hit.point;
        return hit.distance;
    }
    return -1;
}

// Turns the nose from `forward` toward `want`, yaw and pitch each at most
// `step` degrees, with the wings banked into the turn when there is room under them.
ic::Quat Steer(ic::Vec3 forward, ic::Vec3 want, float step, float height) {
    const float yaw = glm::degrees(std::atan2(forward.x, forward.z));
    const float pitch = glm::degrees(std::asin(glm::clamp(forward.y, -1.0f, 1.0f)));
    const ic::Vec3 w = glm::normalize(want);
    const float wantYaw = glm::degrees(std::atan2(w.x, w.z));
    const float wantPitch = glm::clamp(glm::degrees(std::asin(glm::clamp(w.y, -1.0f, 1.0f))), -80.0f, 80.0f);
    const float turn = glm::clamp(ic::DeltaAngle(yaw, wantYaw), -step, step);
    const float newYaw = yaw + turn, newPitch = ic::MoveTowards(pitch, wantPitch, step);
    const float bank = step > 0 ? kMaxBank * (turn / step) * glm::clamp((height - 4.0f) / 10.0f, 0.0f, 1.0f) : 0.0f;
    // Euler angles: x pitches the nose down, y yaws to the right, z rolls.
    return ic::EulerToQuat({-newPitch, newYaw, -bank});
}

} // namespace

float EnemyJet::GroundHeight(ic::Vec3 point, float halfSpan, uint32_t layers, const ic::GameObject* ignore,
                             float fallback) {
    constexpr float kTop = 400; // above every building and cliff of the levels
    const ic::Vec3 from(point.x, std::max(kTop, point.y + 150.0f), point.z);
    const float length = from.y + 1000.0f;
    // A ball as wide as the wings, dropped from above; when what it lands on
    // is no obstacle (another jet, the target), a ray down the middle decides.
    ic::RaycastHit hit;
    if (ic::Physics::SphereCast(from, halfSpan, -ic::axis::kUp, hit, length, layers,
                                ic::QueryTriggerInteraction::Ignore)) {
        if (hit.collider && IsObstacle(*hit.collider, ignore)) return hit.point.y;
    }
    ic::Vec3 point2;
    if (FirstObstacle(from, -ic::axis::kUp, length, layers, ignore, &point2) >= 0) return point2.y;
    return fallback;
}

float EnemyJet::ClearLength(ic::Vec3 from, ic::Vec3 dir, float length, float halfSpan, uint32_t layers,
                            const ic::GameObject* ignore) {
    const ic::Vec3 side = glm::normalize(glm::cross(ic::axis::kUp, dir));
    float clear = length;
    for (float k : {0.0f, -1.0f, 1.0f}) {
        const float d = FirstObstacle(from + side * (halfSpan * k), dir, length, layers, ignore);
        if (d >= 0) clear = std::min(clear, d);
    }
    return clear;
}

void EnemyJet::Start() {
    const ic::Vec3 pos = transform().position();
    cruise_ = pos.y;
    // Start on the circuit, not at its centre.
    center_ = pos - transform().right() * circuitRadius;
    center_.y = cruise_;
    if (!weapon) weapon = GetComponentInChildren<WeaponController>();
    phaseStart_ = ic::Time::time();
}

void EnemyJet::LookAround() {
    // The nearest active body with the target tag; shots carry their side's tag too.
    ic::GameObject* best = nullptr;
    float bestDistance = 0;
    const ic::Vec3 pos = transform().position();
    for (ic::GameObject* o : ic::FindGameObjectsWithTag(targetTag)) {
        if (!o->activeInHierarchy() || o->GetComponent<Projectile>()) continue;
        const float d = glm::length(o->transform().position() - pos);
        if (!best || d < bestDistance) best = o, bestDistance = d;
    }
    target_ = best;
    if (best && std::find(untouchable_.begin(), untouchable_.end(), best) == untouchable_.end()) {
        // A jet that brushes the player's body passes through it instead of hurling it away.
        for (ic::Collider* mine : gameObject().GetComponentsInChildren<ic::Collider>())
            for (ic::Collider* theirs : best->GetComponents<ic::Collider>()) ic::Physics::IgnoreCollision(*mine, *theirs);
        untouchable_.emplace_back(best);
    }
    others_.clear();
    for (EnemyJet* j : ic::FindObjectsOfType<EnemyJet>())
        if (j != this) others_.emplace_back(j);
    // Robots on foot move about the jet's path: it keeps their tops in mind as well as what its probes find.
    walkers_.clear();
    for (ic::CharacterController* c : ic::FindObjectsOfType<ic::CharacterController>())
        if (!PartOf(c->gameObject(), best)) walkers_.emplace_back(c);
}

bool EnemyJet::Attacked() const {
    // One jet lines up at a time; the next sets out once the last one is in
    // firing range, and it is the free jet nearest to the target's front (where runs begin).
    const ic::GameObject* target = target_.get();
    if (!target) return true;
    ic::Vec3 front = Flat(target->transform().forward());
    front = glm::length(front) > 1e-3f ? glm::normalize(front) : ic::axis::kForward;
    const ic::Vec3 start = target->transform().position() + front * (runLength + kEntryBeyond);
    const float mine = FlatDistance(transform().position(), start);
    for (const auto& ref : others_) {
        const EnemyJet* j = ref.get();
        if (!j || j->target_ != target_ || !j->gameObject().activeInHierarchy()) continue;
        if (j->phase_ == Phase::Setup) return true;
        if (j->phase_ == Phase::Run && FlatDistance(j->transform().position(), target->transform().position()) > fireDistance)
            return true;
        if (j->phase_ == Phase::Circuit && ic::Time::time() >= j->nextPass_ &&
            FlatDistance(j->transform().position(), start) < mine)
            return true;
    }
    return false;
}

void EnemyJet::BeginPass(ic::GameObject& target) {
    const ic::Vec3 at = target.transform().position();
    ic::Vec3 front = Flat(target.transform().forward());
    front = glm::length(front) > 1e-3f ? glm::normalize(front) : ic::axis::kForward;
    // Come in from the target's front, or the nearest bearing to it with a clear low approach.
    const float bearings[] = {0, 20, -20, 40, -40, 60, -60, 90, -90, 135, -135, 180};
    const ic::Vec3 low = at + ic::axis::kUp * kCorridorHeight;
    float bestClear = -1;
    for (float b : bearings) {
        const ic::Vec3 dir = ic::EulerToQuat({0, b, 0}) * front;
        const float clear = ClearLength(low, dir, runLength, kHalfSpan, groundLayers.bits, &target);
        if (clear > bestClear + 1) bestClear = clear, runDir_ = dir;
        if (clear >= runLength) break;
    }
    runTarget_ = at;
    phase_ = Phase::Setup;
    phaseStart_ = ic::Time::time();
}

bool EnemyJet::LineOfFireClear(ic::Vec3 from, ic::Vec3 to) const {
    const ic::Vec3 seg = to - from;
    const float len2 = glm::dot(seg, seg);
    for (const auto& ref : others_) {
        const EnemyJet* j = ref.get();
        if (!j || !j->gameObject().activeInHierarchy()) continue;
        const ic::Vec3 p = j->transform().position();
        const float s = len2 > 0 ? glm::clamp(glm::dot(p - from, seg) / len2, 0.0f, 1.0f) : 0.0f;
        if (glm::length(p - (from + seg * s)) < separation * 0.5f) return false;
    }
    return true;
}

float EnemyJet::FloorAhead(ic::Vec3 pos, ic::Vec3 flat, ic::Vec3 heading, float reach) const {
    const ic::GameObject* ignore = target_.get();
    const float ahead = std::min(speed * kLookAhead, reach);
    const float spacing = kProbeRadius * 1.5f; // probes overlap, so nothing slips between them
    // The path it will fly: turning from its nose toward `heading` at the full
    // rate, then straight on; and, while it turns, straight along the nose too.
    std::vector<ic::Vec3> path{pos};
    float yaw = glm::degrees(std::atan2(flat.x, flat.z));
    float turn = ic::DeltaAngle(yaw, glm::degrees(std::atan2(heading.x, heading.z)));
    const float perStep = speed > 0 ? turnRate * spacing / speed : 0.0f;
    ic::Vec3 p = pos;
    for (float d = spacing; d < ahead + spacing; d += spacing) {
        const float step = glm::clamp(turn, -perStep, perStep);
        yaw += step, turn -= step;
        p += ic::Vec3(std::sin(glm::radians(yaw)), 0.0f, std::cos(glm::radians(yaw))) * spacing;
        path.push_back(p);
        if (std::abs(turn) > 1) path.push_back(pos + flat * d);
    }
    float floor = -1e30f;
    for (const ic::Vec3& at : path)
        floor = std::max(floor, GroundHeight(at, kProbeRadius, groundLayers.bits, ignore, lastFloor_));
    for (const auto& ref : walkers_) {
        const ic::CharacterController* c = ref.get();
        if (!c || !c->gameObject().activeInHierarchy()) continue;
        const ic::Vec3 w = c->transform().position();
        const float top = w.y + c->center().y + c->height() * 0.5f;
        for (const ic::Vec3& at : path)
            if (FlatDistance(w, at) < kProbeRadius + c->radius() + spacing * 0.5f) {
                floor = std::max(floor, top);
                break;
            }
    }
    return floor;
}

void EnemyJet::Update() {
    const float dt = ic::Time::deltaTime();
    if (dt <= 0) return;
    const double now = ic::Time::time();
    ic::Transform& t = transform();
    const ic::Vec3 pos = t.position();

    // The target and the other jets are looked up twice a second, not every frame.
    if (now >= nextLook_) {
        LookAround();
        nextLook_ = now + 0.5;
    }
    ic::GameObject* target = target_.get();
    if (target && !target->activeInHierarchy()) target = nullptr;
    if (target) lastFloor_ = target->transform().position().y; // what the ground is where no probe finds it

    ic::Vec3 flat = Flat(t.forward());
    flat = glm::length(flat) > 1e-3f ? glm::normalize(flat) : ic::axis::kForward;

    // Where to head (horizontally), how high, and how close to the ground it may come.
    ic::Vec3 heading = flat;
    float height = cruise_;
    float clearance = minClearance;
    float reach = 1e9f; // how far ahead the ground matters
    bool fire = false;

    if (phase_ == Phase::Circuit && target && now >= nextPass_ &&
        FlatDistance(target->transform().position(), pos) <= engageDistance && !Attacked())
        BeginPass(*target);
    if (phase_ != Phase::Circuit && phase_ != Phase::PullUp && !target) {
        phase_ = Phase::PullUp;
        phaseStart_ = now;
    }

    switch (phase_) {
    case Phase::Circuit: {
        // Head along the tangent of the circle (clockwise seen from above),
        // steered back toward the circle by the radial error.
        ic::Vec3 radial = Flat(pos - center_);
        const float r = glm::length(radial);
        const ic::Vec3 out = r > 1e-3f ? radial / r : ic::axis::kRight;
        const ic::Vec3 tangent = glm::cross(out, ic::axis::kUp);
        const float error = circuitRadius > 0 ? (r - circuitRadius) / circuitRadius : 0.0f;
        heading = tangent - out * glm::clamp(error * 2.0f, -1.0f, 1.0f);
        break;
    }
    case Phase::Setup: {
        const ic::Vec3 entry = runTarget_ + runDir_ * (runLength + kEntryBeyond);
        heading = Flat(entry - pos);
        // Down from the circuit on the way out, still `minClearance` over what lies ahead, so the run
        // starts low and most of it is flown at `passHeight`, in the target's line of fire.
        height = std::min(cruise_, runTarget_.y + kApproachHeight);
        if (glm::length(heading) < 70.0f) {
            phase_ = Phase::Run;
            phaseStart_ = now;
        } else if (now - phaseStart_ > kSetupTimeout) {
            phase_ = Phase::Circuit;
            nextPass_ = now + passInterval;
        }
        break;
    }
    case Phase::Run: {
        const ic::Vec3 goal = target->transform().position();
        runTarget_ = goal;
        // Follow the line from the entry to the target: aim at a point on it ahead of the jet.
        const float along = glm::dot(Flat(pos - goal), runDir_);
        heading = Flat(goal + runDir_ * std::max(along - 50.0f, 0.0f) - pos);
        const float distance = FlatDistance(goal, pos);
        reach = distance; // the ground behind the target is the pull-up's business
        // Down to the pass only once lined up: a dive in a hard turn has no pitch to spare for the level-off.
        if (along <= runLength + kEntryBeyond && ic::Angle(flat, Flat(heading)) < 20.0f) {
            height = goal.y + passHeight;
            clearance = passHeight;
        } else {
            height = std::max(pos.y, goal.y + minClearance);
        }
        const ic::Vec3 aim = goal + ic::axis::kUp * kAimHeight;
        fire = distance <= fireDistance && distance >= pullUpDistance + kFireMargin &&
               ic::Angle(t.forward(), aim - pos) <= fireAngle && LineOfFireClear(pos, aim);
        if (distance <= pullUpDistance || along < 0) {
            phase_ = Phase::PullUp;
            phaseStart_ = now;
        }
        break;
    }
    case Phase::PullUp: {
        const bool away = !target || FlatDistance(target->transform().position(), pos) >= kExtendDistance;
        if ((away && pos.y >= cruise_ * 0.6f) || now - phaseStart_ > kPullUpTimeout) {
            phase_ = Phase::Circuit;
            nextPass_ = now + passInterval;
        }
        break;
    }
    }
    if (phase_ == Phase::PullUp) height = cruise_, clearance = minClearance, reach = 1e9f;

    heading = glm::length(heading) > 1e-3f ? glm::normalize(heading) : flat;
    const bool limited = reach < 1e8f; // a run looks only as far as the target
    if (now >= nextFloor_ || limited != floorLimited_) {
        floor_ = FloorAhead(pos, flat, heading, reach);
        floorLimited_ = limited;
        nextFloor_ = now + kFloorEvery;
    }
    const float floor = floor_;
    // Low over the target's own ground; over anything standing on it, a hop.
    if (clearance < minClearance && target && floor > target->transform().position().y + 0.5f)
        clearance = std::max(clearance, kHopClearance);
    const float wanted = std::max(height, floor + clearance);
    // Climb rate toward the wanted height; coming down, no faster than a level-off at the pitch rate allows.
    const float error = wanted - pos.y;
    const float levelOff = std::sqrt(2.0f * kLevelOffShare * speed * glm::radians(turnRate) * std::max(-error, 0.0f));
    float climb = glm::clamp(error * 3.0f, -std::min(speed * std::sin(glm::radians(maxDive)), levelOff),
                             speed * std::sin(glm::radians(maxClimb)));
    if (phase_ == Phase::PullUp) climb = std::max(climb, 0.0f);

    // Keep clear of the other jets.
    ic::Vec3 push(0.0f);
    for (const auto& ref : others_) {
        const EnemyJet* j = ref.get();
        if (!j || !j->gameObject().activeInHierarchy()) continue;
        const ic::Vec3 off = pos - j->transform().position();
        const float d = glm::length(off);
        if (d > 1e-3f && d < separation) push += off / d * (1.0f - d / separation);
    }
    ic::Vec3 want = heading * std::sqrt(std::max(speed * speed - climb * climb, 1.0f)) + ic::axis::kUp * climb;
    want += push * speed;
    if (pos.y - floor < clearance) want.y = std::max(want.y, 0.0f); // never dodge into the ground
    if (glm::length(want) > 1e-4f) t.setRotation(Steer(t.forward(), want, turnRate * dt, pos.y - floor));

    const ic::Vec3 velocity = t.forward() * speed;
    auto* body = GetComponent<ic::Rigidbody>();
    if (body && !body->isKinematic()) {
        body->setVelocity(velocity);
        body->setAngularVelocity(ic::Vec3(0.0f));
    } else {
        t.setPosition(pos + velocity * dt);
    }

    if (fire && weapon) {
        // The launcher swivels onto the target within the firing cone.
        if (WeaponLauncher* w = weapon->current()) {
            ic::Transform& muzzle = w->muzzle ? *w->muzzle : w->transform();
            const ic::Vec3 aim = target->transform().position() + ic::axis::kUp * kAimHeight;
            muzzle.setRotation(ic::LookRotation(aim - muzzle.position()));
        }
        weapon->LaunchWeapon();
    }
}

} // namespace kit
