#include "app/autoplay.h"

#include "engine/core/log.h"
#ifdef IC_HAVE_RENDER
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#endif
#ifdef IC_HAVE_UI
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#endif
#ifdef IC_HAVE_NAVIGATION
#include "engine/navigation/navigation_subsystem.h"
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <unistd.h>

namespace ic::app {

namespace {

// How far the robot's eyes reach: a player sees the enemies on screen and on
// the minimap, not those across the whole map.
constexpr float kSight = 160.0f;
constexpr float kJetSight = 260.0f;
constexpr float kFireRange = 90.0f;      // bullets fly 240 m; beyond this they rarely hit a walker
constexpr float kFireAngle = 9.0f;       // degrees between the robot's facing and the target
constexpr float kJetFireElevation = 10.0f; // the guns fire level: a jet higher than this is out of reach
constexpr float kJetFireRange = 150.0f;   // a jet in its low run comes straight at the guns
constexpr float kStrikeRange = 3.6f;
constexpr float kThrowMin = 5.0f, kThrowMax = 14.0f;
constexpr float kBikeDistance = 90.0f;   // take the bike for goals farther than this with nothing in sight
constexpr float kZoneMargin = 3.5f;

const char* const kEnemyTags[] = {"Enemy", "Jet", "Mech", "Target"};

float Flat(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
Vec3 FlatDir(Vec3 v) {
    v.y = 0;
    float l = std::hypot(v.x, v.z);
    return l > 1e-4f ? v / l : Vec3(0.0f);
}

std::string Meters(float d) { return std::to_string(int(std::lround(d))) + " m"; }

#ifdef IC_HAVE_UI
// A text the screen shows, or empty when it is hidden.
std::string Shown(const Engine& e, const std::string& path) {
    GameObject* o = e.Find(path);
    if (!o || !o->activeInHierarchy()) return {};
    auto* t = o->GetComponent<ui::Text>();
    return t && t->enabled() ? t->text : std::string();
}
// A button a player can press: shown and interactable.
bool Pressable(const Engine& e, const std::string& path) {
    GameObject* o = e.Find(path);
    if (!o || !o->activeInHierarchy()) return false;
    auto* b = o->GetComponent<ui::Button>();
    return b && b->IsInteractable();
}
#endif

bool Visible(const GameObject& o) {
    if (!o.activeInHierarchy()) return false;
#ifdef IC_HAVE_RENDER
    // Something of it is drawn: an invisible helper object is nothing a player sees.
    for (Renderer* r : o.GetComponentsInChildren<Renderer>())
        if (r->enabled()) return true;
    return false;
#else
    return true;
#endif
}

// Shots in flight carry their shooter's tag; a player tells them from robots by their look.
bool IsShot(const std::string& name) {
    for (const char* w : {"Bullet", "Rocket", "Shell", "Shot"})
        if (name.find(w) != std::string::npos) return true;
    return false;
}

// Resident memory of this process in MB (Linux), -1 when unknown.
double ResidentMb() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    long pages = 0, resident = 0;
    const int n = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return n == 2 ? double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : -1;
}

} // namespace

void Autoplay::FrameTimed(double ms) {
    ++frames_;
    worstMs_ = std::max(worstMs_, ms);
    // A level load replaces the scene's objects; its frame and the two after
    // (mesh check, first Starts) are load frames, not play.
    uint64_t root = 0;
    if (!engine_.roots().empty()) {
        const ObjectId id = engine_.roots().front()->id();
        root = uint64_t(id.gen) << 32 | id.index;
    }
    if (root != lastRootId_) {
        lastRootId_ = root;
        sinceLoad_ = 0;
    }
    if (++sinceLoad_ > 3 && ms > worstPlayMs_) {
        worstPlayMs_ = ms;
        worstPlayFrame_ = engine_.frameCount();
    }
}

std::string Autoplay::Summary() const {
    char line[320];
    std::snprintf(line, sizeof line,
                  "autoplay: %lld frames, %.0f s of game time, %d levels played, %d won, %d lost; worst frame %.2f ms, "
                  "%.2f ms outside level loads (frame %lld); memory %.1f MB at the first level, %.1f MB now",
                  (long long)frames_, engine_.time(), levels_, won_, lost_, worstMs_, worstPlayMs_,
                  (long long)worstPlayFrame_, memStartMb_, ResidentMb());
    return line;
}

Autoplay::Autoplay(Engine& engine, AutoplaySettings settings)
    : engine_(engine), settings_(settings), rng_(settings.seed) {}

void Autoplay::Say(const std::string& line) { Log::Info("bot: " + line); }

bool Autoplay::Act(const char* action, const Json& value, std::string& error) {
    const Engine::ScriptAction* a = engine_.FindScriptAction(action);
    if (!a) return true; // a build without that device: nothing to press
    std::string err;
    if (!(*a)(value, err)) {
        error = std::string("autoplay: ") + action + ": " + err;
        return false;
    }
    return true;
}

bool Autoplay::Press(const std::string& button, std::string& error) {
    if (std::find(release_.begin(), release_.end(), button) != release_.end()) return true;
    release_.push_back(button);
    return Act("button_down", button, error);
}

bool Autoplay::Hold(const std::string& button, bool down, std::string& error) {
    auto it = std::find(held_.begin(), held_.end(), button);
    if (down == (it != held_.end())) return true;
    if (down) held_.push_back(button);
    else held_.erase(it);
    return Act(down ? "button_down" : "button_up", button, error);
}

bool Autoplay::Click(const std::string& path, std::string& error) { return Act("click", path, error); }

bool Autoplay::SetAxes(float h, float v, std::string& error) {
    h = std::clamp(h, -1.0f, 1.0f);
    v = std::clamp(v, -1.0f, 1.0f);
    if (std::fabs(h - axisH_) < 1e-3f && std::fabs(v - axisV_) < 1e-3f) return true;
    axisH_ = h;
    axisV_ = v;
    return Act("axis", Json{{"Horizontal", h}, {"Vertical", v}}, error);
}

void Autoplay::Release() {
    std::string err;
    for (auto& b : release_) Act("button_up", b, err);
    release_.clear();
    for (auto& b : held_) Act("button_up", b, err);
    held_.clear();
    SetAxes(0, 0, err);
}

bool Autoplay::Step(std::string& error) {
    // Buttons pressed last frame go up now, so each press is one "went down".
    for (auto& b : release_)
        if (!Act("button_up", b, error)) return false;
    release_.clear();
#ifdef IC_HAVE_UI
    if (!Menus(error)) return false;
    if (ended_ || engine_.timeScale <= 0) {
        Release();
        return true;
    }
    GameObject* self = Self();
    GameObject* hud = engine_.Find("HUDCanvas");
    if (!self || !hud || !hud->activeInHierarchy()) {
        Release();
        return true;
    }
    return Play(*self, error);
#else
    (void)error;
    return true;
#endif
}

bool Autoplay::Menus(std::string& error) {
#ifdef IC_HAVE_UI
    // A new level (or a reload of this one) waits behind its play button.
    const bool briefing = Pressable(engine_, "Canvas/PlayPanel/Play");
    if (briefing) {
        std::string key = engine_.activeScene().name + " " + Shown(engine_, "Canvas/PlayPanel/Briefing/Statement");
        if (ended_ || key != levelKey_) {
            levelKey_ = key;
            ended_ = false;
            panel_.clear();
            startHealth_ = 0;
            path_.clear();
            roaming_ = false;
            target_.clear();
            Say("level \"" + Shown(engine_, "Canvas/PlayPanel/Briefing/Statement") + "\" in " +
                engine_.activeScene().name);
            if (levels_++ == 0) memStartMb_ = ResidentMb();
        }
        // Read the briefing for a moment, as a player would, then press PLAY.
        if (panel_ != "play") {
            panel_ = "play";
            panelSince_ = engine_.unscaledTime();
        } else if (engine_.unscaledTime() - panelSince_ >= 1.0) {
            Say("press PLAY");
            panel_.clear();
            return Click("Canvas/PlayPanel/Play", error);
        }
        return true;
    }
    if (panel_ == "play") panel_.clear();

    // Pop-ups that wait for OK.
    if (Pressable(engine_, "Canvas/Intel/Close")) {
        Say("orders: " + Shown(engine_, "Canvas/Intel/Text"));
        return Click("Canvas/Intel/Close", error);
    }
    if (Pressable(engine_, "Canvas/CommercialPanel/Box/Close")) return Click("Canvas/CommercialPanel/Box/Close", error);

    struct End {
        const char* panel;
        const char* button;
        bool won;
    };
    const End ends[] = {{"Canvas/SuccessPanel", "Canvas/SuccessPanel/Box/Next", true},
                        {"Canvas/FailedPanel", "Canvas/FailedPanel/Box/Restart", false}};
    for (const End& e : ends) {
        GameObject* p = engine_.Find(e.panel);
        if (!p || !p->activeInHierarchy()) continue;
        if (!ended_) {
            ended_ = true;
            panelSince_ = engine_.unscaledTime();
            (e.won ? won_ : lost_)++;
            Say(e.won ? "level won" : "level lost");
        }
        if (engine_.unscaledTime() - panelSince_ < 1.0) return true;
        if (settings_.next || settings_.demo) {
            if (Pressable(engine_, e.button)) {
                Say(std::string("press ") + (e.won ? "NEXT LEVEL" : "RESTART"));
                panelSince_ = engine_.unscaledTime() + 5; // one press; the scene reloads
                return Click(e.button, error);
            }
        } else if (settings_.quitAtEnd) {
            engine_.RequestQuit();
        }
        return true;
    }
    ended_ = false;
#endif
    (void)error;
    return true;
}

GameObject* Autoplay::Self() const {
    // The player's body: the outermost active object tagged "Player" (robot or bike).
    for (GameObject* o : engine_.FindGameObjectsWithTag("Player")) {
        if (!o->activeInHierarchy()) continue;
        Transform* p = o->transform().parent();
        bool outer = true;
        for (; p; p = p->parent())
            if (p->gameObject().CompareTag("Player")) outer = false;
        if (outer) return o;
    }
    return nullptr;
}

void Autoplay::Look(const Vec3& self) {
    enemies_.clear();
    for (const char* tag : kEnemyTags) {
        for (GameObject* o : engine_.FindGameObjectsWithTag(tag)) {
            if (!Visible(*o) || IsShot(o->name)) continue;
            // Only the outermost tagged object of an enemy counts.
            bool inner = false;
            for (Transform* p = o->transform().parent(); p; p = p->parent())
                if (p->gameObject().CompareTag(tag)) inner = true;
            if (inner) continue;
            Seen s;
            s.object = Ref<GameObject>(o);
            s.position = o->transform().position();
            s.jet = std::string(tag) == "Jet";
            s.mech = std::string(tag) == "Mech";
            s.distance = glm::length(s.position - self);
            if (s.distance > (s.jet ? kJetSight : kSight)) continue;
            enemies_.push_back(s);
        }
    }
    // The mech that marches on the level's reactor first; then by distance, jets
    // counting a little farther than they are (walkers are surer kills).
    std::stable_sort(enemies_.begin(), enemies_.end(), [](const Seen& a, const Seen& b) {
        if (a.mech != b.mech) return a.mech;
        return a.distance * (a.jet ? 1.6f : 1.0f) < b.distance * (b.jet ? 1.6f : 1.0f);
    });

    // The markers the level paints on the ground: green goals, red places to keep out of.
    fail_.clear();
    goals_.clear();
#ifdef IC_HAVE_RENDER
    engine_.VisitObjects(
        [&](GameObject& o) {
            if (o.name != "Marker") return false;
            auto* r = o.GetComponent<MeshRenderer>();
            if (!r || !r->enabled()) return false;
            Zone z;
            z.center = o.transform().position();
            Vec3 s = o.transform().lossyScale();
            z.half = Vec2(std::fabs(s.x), std::fabs(s.z)) * 0.5f;
            const Color c = r->color;
            if (c.r > 0.7f && c.g < 0.4f && c.b < 0.4f) fail_.push_back(z);
            else if (c.g > 0.7f && c.r < 0.4f && c.b < 0.6f) goals_.push_back(z);
            return false;
        },
        false);
#endif
}

Vec3 Autoplay::AvoidZones(const Vec3& self, Vec3 dir) const {
    for (const Zone& z : fail_) {
        // Distance from the robot to the marker's rectangle, grown by a margin.
        const float hx = z.half.x + kZoneMargin, hz = z.half.y + kZoneMargin;
        const float dx = self.x - z.center.x, dz = self.z - z.center.z;
        const Vec3 ahead = self + dir * 4.0f;
        const bool near = std::fabs(dx) < hx + 4 && std::fabs(dz) < hz + 4;
        const bool into = std::fabs(ahead.x - z.center.x) < hx && std::fabs(ahead.z - z.center.z) < hz;
        if (!near && !into) continue;
        // Step outwards along the rectangle's nearer side, then along it.
        Vec3 out(0.0f);
        if (std::fabs(dx) / hx > std::fabs(dz) / hz) out.x = dx >= 0 ? 1.0f : -1.0f;
        else out.z = dz >= 0 ? 1.0f : -1.0f;
        if (std::fabs(dx) < hx && std::fabs(dz) < hz) return out; // inside the margin: straight out
        if (into) {
            Vec3 along = Vec3(-out.z, 0, out.x);
            if (glm::dot(along, dir) < 0) along = -along;
            return FlatDir(along + out * 0.3f);
        }
    }
    return dir;
}

Vec3 Autoplay::Steer(const Vec3& self, const Vec3& goal) {
#ifdef IC_HAVE_NAVIGATION
    const float t = Now();
    if (t >= nextPlan_ || Flat(goal, pathGoal_) > 4.0f || corner_ >= path_.size()) {
        nextPlan_ = t + 0.5f;
        pathGoal_ = goal;
        Vec3 to = goal;
        Vec3 onMesh;
        if (Navigation::SamplePosition(goal, 8.0f, onMesh)) to = onMesh;
        NavMeshPath p = Navigation::CalculatePath(self, to);
        path_.clear();
        corner_ = 0;
        if (p.status != NavMeshPath::Status::Invalid && p.corners.size() >= 2) {
            path_ = p.corners;
            corner_ = 1;
        }
    }
    while (corner_ < path_.size() && Flat(self, path_[corner_]) < 1.5f) ++corner_;
    if (corner_ < path_.size()) return FlatDir(path_[corner_] - self);
#endif
    return FlatDir(goal - self);
}

bool Autoplay::Drive(GameObject& self, const Vec3& dir, bool bike, std::string& error) {
    if (glm::length(dir) < 1e-3f) return SetAxes(0, 0, error);
    if (bike) {
        // The bike goes where it faces: throttle, and steer toward the way.
        const Vec3 fwd = FlatDir(self.transform().forward());
        const float angle = SignedAngle(fwd, dir, axis::kUp);
        const float steer = std::clamp(angle / 35.0f, -1.0f, 1.0f);
        const float throttle = std::fabs(angle) > 100 ? 0.4f : 1.0f;
        return SetAxes(steer, throttle, error);
    }
    // The robot walks relative to the camera: stick up is the camera's forward.
    Vec3 f = axis::kForward, r = axis::kRight;
#ifdef IC_HAVE_RENDER
    if (Camera* cam = Camera::main()) {
        f = FlatDir(cam->transform().forward());
        r = FlatDir(cam->transform().right());
        if (glm::length(f) < 0.5f) f = FlatDir(cam->transform().up()); // looking straight down
        if (glm::length(r) < 0.5f) r = Vec3(f.z, 0, -f.x);
    }
#endif
    // Full stick along the way, or less to turn on the spot (a short `dir`).
    const float want = std::min(1.0f, glm::length(dir));
    float h = glm::dot(dir, r), v = glm::dot(dir, f);
    const float m = std::max(std::fabs(h), std::fabs(v));
    if (m > 1e-4f) {
        h *= want / m;
        v *= want / m;
    }
    return SetAxes(h, v, error);
}

bool Autoplay::Play(GameObject& self, std::string& error) {
    const Vec3 pos = self.transform().position();
    const float t = Now();
    const bool bike = self.name.find("Bike") != std::string::npos;

    if (t >= nextLook_) {
        nextLook_ = t + 0.25f;
        Look(pos);
    }
    // Drop what went out of sight or died since the last look.
    enemies_.erase(std::remove_if(enemies_.begin(), enemies_.end(),
                                  [](const Seen& s) { return !s.object || !s.object->activeInHierarchy(); }),
                   enemies_.end());
    for (Seen& s : enemies_) {
        s.position = s.object->transform().position();
        s.distance = glm::length(s.position - pos);
    }

    // Health from the HUD.
    float health = 0;
    {
        std::string hp = Shown(engine_, "HUDCanvas/HUD/Health/Value");
        health = hp.empty() ? 0 : std::strtof(hp.c_str(), nullptr);
        if (health > startHealth_) startHealth_ = health;
    }
    const bool low = startHealth_ > 0 && health < startHealth_ * 0.3f;

    // Choose: the nearest walker in sight, else a jet, else a goal marker, else roam.
    const Seen* target = enemies_.empty() ? nullptr : &enemies_.front();
    if (target && !target->mech) {
        // Jets are fought when they come in low; among them the lowest first.
        const Seen* onRun = nullptr;
        float lowest = 20.0f; // metres over the robot: a jet this low is on its run in
        for (const Seen& s : enemies_) {
            if (!s.jet) continue;
            const float h = s.position.y - pos.y;
            if (h < lowest) lowest = h, onRun = &s;
        }
        if (target->jet && onRun) target = onRun;
        // Keep the enemy being fought unless another is much nearer: turning away costs more.
        for (const Seen& s : enemies_)
            if (s.object.get() && s.object->name == target_ && s.jet == target->jet &&
                s.distance < target->distance * 1.4f)
                target = &s;
    }
    Vec3 goal = pos;
    std::string name;
    if (target) {
        goal = target->position;
        name = target->object->name;
    } else if (!goals_.empty()) {
        const Zone* best = &goals_.front();
        for (const Zone& z : goals_)
            if (Flat(z.center, pos) < Flat(best->center, pos)) best = &z;
        goal = best->center;
        name = "goal marker";
    } else {
        if (!roaming_ || Flat(roam_, pos) < 4.0f) {
            // Somewhere on the mesh within the level's middle, chosen by the seed.
            std::uniform_real_distribution<float> u(-40.0f, 40.0f);
            roam_ = Vec3(u(rng_), 0, u(rng_) * 1.5f);
#ifdef IC_HAVE_NAVIGATION
            Vec3 hit;
            if (Navigation::SamplePosition(roam_, 20.0f, hit)) roam_ = hit;
#endif
            roaming_ = true;
            Say("nothing in sight: roam to " + std::to_string(int(roam_.x)) + ", " + std::to_string(int(roam_.z)));
        }
        goal = roam_;
        name = "roam";
    }
    if (name != "roam") roaming_ = false;
    const float dist = Flat(goal, pos);
    if (name != target_) {
        target_ = name;
        if (target) Say("target " + name + " at " + Meters(target->distance));
        else if (name == "goal marker") Say("goal marker at " + Meters(dist));
    }

    // The bike for far goals with nothing to fight; the robot again near enemies.
    if (t >= nextTransform_) {
        const bool want = !target && name == "goal marker" && dist > kBikeDistance;
        const bool fight = target && target->distance < 60.0f;
        if ((want && !bike) || (bike && (fight || (!want && dist < 12.0f)))) {
            Say(std::string(bike ? "robot again" : "take the bike") + ": " + name + " at " + Meters(dist));
            nextTransform_ = t + 4.0f;
            if (!Press("Transform", error)) return false;
        }
    }

    // Movement.
    Vec3 dir(0.0f);
    const Vec3 toGoal = FlatDir(goal - pos);
    if (t < unstickUntil_) {
        dir = unstickDir_;
    } else if (target && target->jet) {
        // Jets come in low from the robot's front: stand and face the one to fight
        // (a full step turns faster when it is far off to the side).
        const float off = Angle(FlatDir(self.transform().forward()), toGoal);
        dir = toGoal * (off > 25.0f ? 1.0f : 0.3f);
    } else if (target && dist < 2.2f) {
        dir = toGoal * 0.35f; // close enough to strike: keep facing it
    } else {
        dir = Steer(pos, goal);
    }
    if (low && target && dist < 20.0f && t >= unstickUntil_) {
        // Low health: keep moving across the enemy's line of fire instead of standing.
        if (t >= nextStrafe_) {
            nextStrafe_ = t + 1.5f;
            strafeSign_ = std::bernoulli_distribution(0.5)(rng_) ? 1.0f : -1.0f;
        }
        dir = FlatDir(Vec3(-toGoal.z, 0, toGoal.x) * strafeSign_ + toGoal * 0.4f);
    }
    dir = AvoidZones(pos, dir);

    // Stuck against something: back off sideways for a moment.
    if (t >= nextStuckCheck_) {
        if (nextStuckCheck_ > 0 && Flat(pos, lastPos_) < 0.6f && glm::length(dir) > 0.5f && dist > 4.0f &&
            t >= unstickUntil_ && !(target && target->jet)) {
            std::uniform_real_distribution<float> a(-kPi, kPi);
            float ang = a(rng_);
            unstickDir_ = Vec3(std::sin(ang), 0, std::cos(ang));
            if (glm::dot(unstickDir_, toGoal) > 0.5f) unstickDir_ = -unstickDir_;
            unstickUntil_ = t + 1.0f;
            nextPlan_ = 0;
            Say("stuck: step aside");
        }
        lastPos_ = pos;
        nextStuckCheck_ = t + 1.5f;
    }
    if (!Drive(self, dir, bike, error)) return false;

    // Weapons: the robot aims by facing; the guns fire level.
    bool fire = false;
    if (target && !bike) {
        const Vec3 fwd = FlatDir(self.transform().forward());
        // Whatever enemy stands in the line of fire is shot at, the target or another.
        for (const Seen& s : enemies_) {
            const Vec3 to = s.position - (pos + Vec3(0, 1.4f, 0));
            const float elevation = std::atan2(to.y, std::hypot(to.x, to.z)) * kRad2Deg;
            const float range = s.jet ? kJetFireRange : s.mech ? 2 * kFireRange : kFireRange;
            if (Angle(fwd, FlatDir(to)) <= kFireAngle && s.distance <= range &&
                (!s.jet || std::fabs(elevation) <= kJetFireElevation))
                fire = true;
        }
        const float yaw = Angle(fwd, FlatDir(target->position - pos));
        if (!target->jet) {
            if (dist <= kStrikeRange && t >= nextStrike_ && yaw < 40) {
                const char* hit = strike_++ % 2 ? "hit2" : "hit1";
                nextStrike_ = t + 0.6f;
                Say(std::string("hammer strike ") + hit);
                if (!Press(hit, error)) return false;
            } else if (dist >= kThrowMin && dist <= kThrowMax && yaw <= kFireAngle && t >= nextThrow_) {
                nextThrow_ = t + 4.0f;
                Say("hammer throw");
                if (!Press("hit3", error)) return false;
            }
            int close = 0;
            for (const Seen& s : enemies_)
                if (!s.jet && s.distance < 14.0f) ++close;
            if (close >= 3 && t >= nextTornado_) {
                nextTornado_ = t + 12.0f;
                Say("tornado into " + std::to_string(close) + " enemies");
                if (!Press("Tornado", error)) return false;
            }
        }
    }
    // A jet still coming down passes over the guns: a jump lifts them into its way.
    if (target && target->jet && !bike) {
        const float h = target->position.y - pos.y;
        if (h > 2.6f && h < 8.0f && target->distance < 90.0f && t >= nextJump_) {
            nextJump_ = t + 1.0f;
            if (!Press("Jump", error)) return false;
        }
    }
    return Hold("Fire1", fire, error);
}

} // namespace ic::app
