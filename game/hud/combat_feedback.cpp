/*
 * Turns combat reports into short-lived marks over the play: floating numbers, enemy health bars,
 * an arrow to an off-screen goal and a red rim at low health. Static hooks forward hits and scores
 * to the one listening instance, which queues popups and bars. Update ages and prunes those lists,
 * then works out the vignette and the arrow. OnGUI draws what Update left, projecting popups and
 * bars through the main camera afresh in each pass. The free functions hold the arithmetic and
 * keep no state.
 */
#include "game/hud/combat_feedback.h"

#include "engine/render/camera.h"
#include "engine/render/draw2d.h"
#include "engine/render/gui.h"
#include "game/combat/combat_hooks.h"
#include "game/combat/damage_manager.h"
#include "game/hud/overlays.h"
#include "game/match/objective_handler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace game {

using ic::Color;
using ic::Vec2;
using ic::Vec3;

namespace {

constexpr size_t kMaxPopups = 24;   // the oldest goes first when more are up
constexpr float kGoalLookup = 0.25f; // seconds between goal look-ups
constexpr float kBarWidth = 64, kBarHeight = 7;

// A point in front of the camera, in GUI pixels (origin top-left), or false.
bool ToGui(const ic::CameraParams& cam, int w, int h, Vec3 world, Vec2& out) {
    const Vec3 s = ic::WorldToScreenPoint(cam, w, h, world);
    // The negated test also turns away a NaN depth, which a plain `<=` would let through.
    if (!(s.z > cam.nearClip)) return false;
    // Screen y counts up from the bottom, GUI y down from the top: with h 1080, a screen y of 1000
    // becomes 80.
    out = Vec2(s.x, float(h) - s.y);
    return std::isfinite(out.x) && std::isfinite(out.y);
}

// The shadow goes first so the text lands on top of it. Its opacity is scaled by the text's own,
// so the two fade together.
void ShadowedText(const ic::Rect& r, const std::string& text, float size, Color color) {
    ic::TextStyle style;
    style.fontSize = size;
    style.bold = true;
    style.alignment = ic::TextAnchor::MiddleCenter;
    style.color = Color(0, 0, 0, 0.7f * color.a);
    ic::Draw2D::Text({r.x + 2, r.y + 2, r.width, r.height}, text, style);
    style.color = color;
    ic::Draw2D::Text(r, text, style);
}

} // namespace

// Half of the rise eases out and half is linear, so the speed falls from 1.5 times the given rate
// to half of it. With rate 70, life 1 and age 0.5 the rise is 26.25 + 17.5 = 43.75 pixels, and it
// nears 70 at the end.
PopupLook LookOfPopup(const FeedbackPopup& p, float risePixelsPerSecond) {
    PopupLook look;
    // An expired popup keeps alpha 0, which DrawPopups skips; the test also keeps a zero life out
    // of the division below.
    if (p.life <= 0 || p.age >= p.life) return look;
    const float t = std::max(0.0f, p.age) / p.life;
    // Quick at first, then slowing: a number leaps off the hit and settles.
    look.rise = risePixelsPerSecond * p.life * (1.0f - (1.0f - t) * (1.0f - t)) * 0.5f + risePixelsPerSecond * p.age * 0.5f;
    look.alpha = t < 0.5f ? 1.0f : std::clamp(2.0f * (1.0f - t), 0.0f, 1.0f);
    return look;
}

// Runs a ray from the screen's centre toward the point and stops it at a box `margin` pixels
// inside the edge. On 1920 x 1080 with margin 44 the half sizes are 916 and 496. For d = (0.8,
// 0.6) the side is met at 1145 and the bottom at about 827, so the nearer one wins and the arrow
// stands near (1621, 1036).
EdgeArrow EdgeArrowToward(const ic::CameraParams& cam, int w, int h, Vec3 world, float margin) {
    EdgeArrow arrow;
    if (w <= 0 || h <= 0) return arrow;
    Vec2 gui;
    if (ToGui(cam, w, h, world, gui) && gui.x >= 0 && gui.x <= float(w) && gui.y >= 0 && gui.y <= float(h))
        return arrow; // in view
    // The direction in the camera's own frame (x right, y up): in front it is
    // the side the point leaves the screen on, behind the side it stands on.
    const ic::Vec4 v = cam.View() * ic::Vec4(world, 1.0f);
    Vec2 d(v.x, -v.y); // GUI: y down
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    if (!(len > 1e-5f)) d = Vec2(0, 1); // straight behind: the bottom edge
    else d /= len;
    // At least 1, so a margin wider than half the screen cannot turn the box inside out and flip
    // the arrow to the opposite side.
    const float hx = std::max(1.0f, float(w) * 0.5f - margin), hy = std::max(1.0f, float(h) * 0.5f - margin);
    // A direction almost parallel to an edge gets a huge distance to it, which leaves the choice
    // to the other axis.
    const float tx = std::abs(d.x) > 1e-6f ? hx / std::abs(d.x) : 1e9f;
    const float ty = std::abs(d.y) > 1e-6f ? hy / std::abs(d.y) : 1e9f;
    const float t = std::min(tx, ty);
    arrow.shown = true;
    arrow.position = Vec2(float(w) * 0.5f, float(h) * 0.5f) + d * t;
    arrow.angle = std::atan2(d.y, d.x);
    return arrow;
}

// Jumps to 0.3 as soon as the limit is crossed, then deepens evenly. With hpMax 4000 and fraction
// 0.3 the limit is 1200, so 600 hit points give depth 0.5 and opacity 0.525.
float VignetteAlpha(int hp, int hpMax, float fraction) {
    if (hpMax <= 0 || fraction <= 0) return 0;
    const float limit = float(hpMax) * fraction;
    if (float(hp) >= limit) return 0;
    const float depth = 1.0f - std::max(0.0f, float(hp)) / limit; // 0 at the limit, 1 at none left
    return 0.3f + 0.45f * depth;
}

// The lambdas capture nothing and read `listening_` at call time, so the instance enabled last
// gets the reports.
void CombatFeedback::OnEnable() {
    listening_ = this;
    CombatHooks::hit = [](const HitReport& r) {
        if (listening_) listening_->OnHit(r.target, r.position, r.damage, r.hp, r.hpMax);
    };
    CombatHooks::scored = [](Vec3 at, int score) {
        if (listening_) listening_->OnScore(at, score);
    };
}

void CombatFeedback::OnDisable() {
    // An instance that has been replaced must not clear the hooks, or the newer one would stop
    // hearing of hits.
    if (listening_ != this) return;
    listening_ = nullptr;
    CombatHooks::hit = nullptr;
    CombatHooks::scored = nullptr;
}

void CombatFeedback::OnHit(ic::GameObject* target, Vec3 position, int damage, int hp, int hpMax) {
    if (damage <= 0) return;
    FeedbackPopup p;
    p.world = position + Vec3(0, numberHeight, 0);
    p.text = std::to_string(damage);
    p.life = numberSeconds;
    // Cycles 0, 1, 2; DrawPopups turns these into offsets of -22, 0 and 22 pixels.
    p.slot = slots_++ % 3;
    if (popups_.size() >= kMaxPopups) popups_.erase(popups_.begin());
    popups_.push_back(p);
    lastNumber = p.text;
    if (!target) return;
    // One bar per target: a later hit refreshes the bar already there. A killing hit is stored
    // too, and the next Update removes its bar.
    auto it = std::find_if(bars_.begin(), bars_.end(), [&](const Bar& b) { return b.target.get() == target; });
    if (it == bars_.end()) {
        bars_.push_back({ic::Ref<ic::GameObject>(target), hp, hpMax});
    } else {
        it->hp = hp;
        it->hpMax = hpMax;
    }
}

void CombatFeedback::OnScore(Vec3 position, int score) {
    FeedbackPopup p;
    // The extra 0.6 starts the score above a damage number put up for the same position.
    p.world = position + Vec3(0, numberHeight + 0.6f, 0);
    p.text = "+" + std::to_string(score);
    p.score = true;
    p.life = scoreSeconds;
    if (popups_.size() >= kMaxPopups) popups_.erase(popups_.begin());
    popups_.push_back(p);
    lastScore = p.text;
    ++scoresPutUp;
}

void CombatFeedback::FindGoal() {
    goal_ = nullptr;
    ic::Camera* cam = ic::Camera::main();
    if (!cam) return;
    const Vec3 from = cam->transform().position();
    float best = 1e30f;
    // Keeps the nearest active object offered so far. Squared distances sort the same way as real
    // ones, so no root is needed; on a tie the first stays.
    auto consider = [&](ic::GameObject* o) {
        if (!o || !o->activeInHierarchy()) return;
        const Vec3 d = o->transform().position() - from;
        const float d2 = glm::dot(d, d);
        if (d2 < best) best = d2, goal_ = o;
    };
    // A step that is not about kills points at its own objects (the place to
    // secure, the one to rescue).
    if (const ObjectiveHandler* tracker = ObjectiveHandler::instance.get())
        if (const Objective* step = tracker->Started ? tracker->CurrentStep() : nullptr)
            if (step->type != ObjectiveTypes::Kill)
                for (const AssociatedObject& a : step->AsociatedObjects) consider(a.AObject.get());
    // An active object of the step wins over enemies, however close they are. If the step offers
    // none, the search goes on to the enemies.
    if (goal_) return;
    for (ic::GameObject* o : ic::FindGameObjectsWithTag("Enemy")) {
        if (!o->activeInHierarchy()) continue;
        const DamageManager* dm = o->GetComponent<DamageManager>();
        if (!dm || !dm->isActiveAndEnabled() || dm->HP <= 0) continue; // shots and the fallen
        consider(o);
    }
}

void CombatFeedback::Update() {
    const float dt = ic::Time::deltaTime();
    for (FeedbackPopup& p : popups_) p.age += dt;
    popups_.erase(std::remove_if(popups_.begin(), popups_.end(), [](const FeedbackPopup& p) { return p.age >= p.life; }),
                  popups_.end());
    bars_.erase(std::remove_if(bars_.begin(), bars_.end(),
                               [](const Bar& b) {
                                   // The null test comes first because the next ones dereference
                                   // the target. `hp` is the value from the last reported hit, not
                                   // a live reading.
                                   return !b.target || !b.target->activeInHierarchy() || b.target->destroyRequested() ||
                                          b.hp <= 0 || b.hp >= b.hpMax;
                               }),
                bars_.end());
    numbersShown = int(std::count_if(popups_.begin(), popups_.end(), [](const FeedbackPopup& p) { return !p.score; }));
    scoresShown = int(popups_.size()) - numbersShown;
    barsShown = int(bars_.size());

    vignette = VignetteAlpha(DamageManager::PlayerHP, DamageManager::kPlayerStartHP, lowHealthFraction);

    // Unscaled time keeps the look-ups independent of the time scale. `goalAge_` starts huge, so
    // the first Update searches at once, and a goal that goes inactive is replaced without waiting
    // out the interval.
    goalAge_ += ic::Time::unscaledDeltaTime();
    if (goalAge_ >= kGoalLookup || (goal_ && !goal_->activeInHierarchy())) {
        goalAge_ = 0;
        FindGoal();
    }
    // Cleared first, so the arrow goes away when there is no camera or no goal.
    arrow_ = {};
    ic::Camera* cam = ic::Camera::main();
    if (cam && goal_) {
        const int w = ic::GUI::screenWidth(), h = ic::GUI::screenHeight();
        const Vec3 at = goal_->transform().position() + Vec3(0, 1, 0);
        arrow_ = EdgeArrowToward(cam->params(), w, h, at, arrowMargin);
        goalDistance_ = glm::length(at - cam->transform().position());
    }
    arrowShown = arrow_.shown;
}

void CombatFeedback::DrawPopups(const ic::CameraParams& cam, int w, int h) {
    for (const FeedbackPopup& p : popups_) {
        Vec2 at;
        if (!ToGui(cam, w, h, p.world, at)) continue;
        // Scores climb at 0.6 of the rate: with the defaults 42 pixels a second, about 67 over
        // their 1.6 seconds.
        const PopupLook look = LookOfPopup(p, p.score ? risePixels * 0.6f : risePixels);
        if (look.alpha <= 0) continue;
        const float size = p.score ? 40.0f : 28.0f;
        const float dx = p.score ? 0.0f : float(p.slot - 1) * 22.0f;
        const Color c = p.score ? Color(1.0f, 0.82f, 0.2f, look.alpha) : Color(1.0f, 0.95f, 0.75f, look.alpha);
        ShadowedText({at.x + dx - 80, at.y - look.rise - size, 160, size * 1.4f}, p.text, size, c);
    }
}

void CombatFeedback::DrawBars(const ic::CameraParams& cam, int w, int h) {
    for (const Bar& b : bars_) {
        Vec2 at;
        if (!b.target || !ToGui(cam, w, h, b.target->transform().position() + Vec3(0, numberHeight - 0.3f, 0), at))
            continue;
        // The divisor is at least 1, so a target reported with no maximum cannot cause a division
        // by zero.
        const float f = std::clamp(float(b.hp) / float(std::max(1, b.hpMax)), 0.0f, 1.0f);
        const ic::Rect back{at.x - kBarWidth * 0.5f - 1, at.y - 1, kBarWidth + 2, kBarHeight + 2};
        ic::Draw2D::FillRect(back, Color(0, 0, 0, 0.65f), 2);
        // The colour passes through yellow at half health: f = 0.75 gives red 0.5 and green 1, f =
        // 0.25 gives red 1 and green 0.5.
        const Color fill(std::min(1.0f, 2.0f * (1.0f - f)), std::min(1.0f, 2.0f * f), 0.15f, 0.95f);
        ic::Draw2D::FillRect({back.x + 1, back.y + 1, kBarWidth * f, kBarHeight}, fill, 2);
    }
}

void CombatFeedback::DrawArrow() {
    if (!arrow_.shown) return;
    const Vec2 d(std::cos(arrow_.angle), std::sin(arrow_.angle));
    const Vec2 n(-d.y, d.x);
    const Vec2 tip = arrow_.position + d * 22.0f, base = arrow_.position - d * 14.0f;
    // The corners go round the outline of a dart: tip, one barb, the notch 6 pixels in from the
    // base, the other barb.
    const Vec2 corners[4] = {tip, base + n * 16.0f, base + d * 6.0f, base - n * 16.0f};
    const Vec2 shadow[4] = {corners[0] + Vec2(2), corners[1] + Vec2(2), corners[2] + Vec2(2), corners[3] + Vec2(2)};
    ic::Draw2D::FillQuad(shadow, Color(0, 0, 0, 0.5f));
    ic::Draw2D::FillQuad(corners, Color(1.0f, 0.62f, 0.1f, 0.95f));
    char label[32];
    std::snprintf(label, sizeof label, "%.0f m", double(goalDistance_));
    // The arrow lies along `d` from the screen's centre, so stepping back along `d` puts the label
    // on its inner side, away from the edge.
    const Vec2 at = arrow_.position - d * 40.0f;
    ShadowedText({at.x - 50, at.y - 14, 100, 28}, label, 20, Color(1, 1, 1, 0.9f));
}

void CombatFeedback::DrawVignette(int w, int h) {
    if (vignette <= 0) return;
    // Both ends share the same red, so only the opacity changes across the band.
    const Color edge(0.85f, 0.0f, 0.0f, vignette), none(0.85f, 0.0f, 0.0f, 0.0f);
    const float band = float(std::min(w, h)) * 0.22f;
    ic::Draw2D::FillRectGradient({0, 0, float(w), band}, edge, none);
    ic::Draw2D::FillRectGradient({0, float(h) - band, float(w), band}, none, edge);
    // The sides in strips, fading inwards (the gradient runs top to bottom only).
    constexpr int kStrips = 8;
    const float strip = band / kStrips;
    // Each strip takes the opacity at its middle: 0.9375 of the vignette for the outermost, 0.0625
    // for the innermost. The strips run between the top and bottom bands, so the corners are not
    // painted twice.
    for (int i = 0; i < kStrips; ++i) {
        const Color c(0.85f, 0.0f, 0.0f, vignette * (1.0f - (float(i) + 0.5f) / kStrips));
        ic::Draw2D::FillRect({float(i) * strip, band, strip, float(h) - 2 * band}, c);
        ic::Draw2D::FillRect({float(w) - float(i + 1) * strip, band, strip, float(h) - 2 * band}, c);
    }
}

// The vignette goes down first so that bars, numbers and the arrow stay readable on top of it.
void CombatFeedback::OnGUI() {
    if (CoverPanel::Shown() > 0) return; // nothing of play shows through a dialog
    const int w = ic::GUI::screenWidth(), h = ic::GUI::screenHeight();
    DrawVignette(w, h);
    if (ic::Camera* cam = ic::Camera::main()) {
        const ic::CameraParams params = cam->params();
        DrawBars(params, w, h);
        DrawPopups(params, w, h);
    }
    // Needs no camera here, because Update has already worked out the arrow's place in GUI pixels.
    DrawArrow();
}

void CombatFeedback::Register() {
    using F = CombatFeedback;
    ic::Registry::Get()
        .Component<F>("CombatFeedback")
        .Field("numberSeconds", &F::numberSeconds, ic::Above(0).Unit("s"))
        .Field("scoreSeconds", &F::scoreSeconds, ic::Above(0).Unit("s"))
        .Field("risePixels", &F::risePixels, ic::AtLeast(0).Unit("px"))
        .Field("numberHeight", &F::numberHeight, ic::InRange(0, 20).Unit("m"))
        .Field("lowHealthFraction", &F::lowHealthFraction, ic::InRange(0, 1))
        .Field("arrowMargin", &F::arrowMargin, ic::AtLeast(0).Unit("px"))
        .Field("numbersShown", &F::numbersShown, ic::StateOnly())
        .Field("scoresShown", &F::scoresShown, ic::StateOnly())
        .Field("lastNumber", &F::lastNumber, ic::StateOnly())
        .Field("lastScore", &F::lastScore, ic::StateOnly())
        .Field("scoresPutUp", &F::scoresPutUp, ic::StateOnly())
        .Field("barsShown", &F::barsShown, ic::StateOnly())
        .Field("arrowShown", &F::arrowShown, ic::StateOnly())
        .Field("vignette", &F::vignette, ic::StateOnly());
}

} // namespace game
