/*
 * Runs timed value changes and reports them by message. ValueTo attaches and fills a component,
 * files it in one shared list and starts a routine that waits out the delay and calls Begin; from
 * then on Update computes the eased value, passes it to Send, and finally removes the component.
 * The easing functions are stateless: each maps a time and a duration to a value between or around
 * the two ends. Vectors are eased component by component, with unused components held at 0.
 */
#include "game/scenery/otween.h"

#include "engine/core/log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace game {

// ---------------------------------------------------------------------------
// Easing equations

namespace easing {
namespace {
constexpr float kTwoPi = 6.28318530718f;
// A duration of zero or less counts as already complete, which avoids dividing by zero.
float Fraction(float t, float duration) { return duration > 0 ? t / duration : 1.0f; }
} // namespace

float Linear(float start, float end, float t, float duration) {
    return start + (end - start) * Fraction(t, duration);
}

// Slow start: halfway through the time, 0.5 cubed gives only 0.125 of the change.
float CubicIn(float start, float end, float t, float duration) {
    const float f = Fraction(t, duration);
    return start + (end - start) * f * f * f;
}

// Mirror of CubicIn: halfway through, f is -0.5, so the result is 0.875 of the change.
float CubicOut(float start, float end, float t, float duration) {
    const float f = Fraction(t, duration) - 1;
    return start + (end - start) * (f * f * f + 1);
}

// Four parabolas with the same curvature, each shifted to its own centre. The first reaches the
// end value at f = 1/2.75, and the later ones dip to 0.75, 0.9375 and 0.984375 of the change
// before touching the end again. For f = 0.5 the second applies: f becomes about -0.045 and the
// result is 0.765625 of the change.
float BounceOut(float start, float end, float t, float duration) {
    const float c = end - start;
    float f = Fraction(t, duration);
    if (f < 1 / 2.75f) return c * (7.5625f * f * f) + start;
    if (f < 2 / 2.75f) {
        f -= 1.5f / 2.75f;
        return c * (7.5625f * f * f + 0.75f) + start;
    }
    if (f < 2.5f / 2.75f) {
        f -= 2.25f / 2.75f;
        return c * (7.5625f * f * f + 0.9375f) + start;
    }
    f -= 2.625f / 2.75f;
    return c * (7.5625f * f * f + 0.984375f) + start;
}

// BounceOut played backwards in time and subtracted from the whole change, so the small bounces
// come first.
float BounceIn(float start, float end, float t, float duration) {
    const float c = end - start;
    return start + c - BounceOut(0, c, duration - t, duration);
}

float ElasticIn(float start, float end, float t, float duration) {
    const float c = end - start;
    // The formula is about 0.0005 of the change off at t = 0, so both ends are returned exactly.
    // The return at f >= 1 also catches a zero duration before p, which would be 0, is used as a
    // divisor.
    if (t <= 0) return start;
    float f = Fraction(t, duration);
    if (f >= 1) return end;
    const float p = duration * 0.3f, s = p / 4;
    f -= 1;
    return -(c * std::pow(2.0f, 10 * f) * std::sin((f * duration - s) * kTwoPi / p)) + start;
}

// A decaying sine around the end value, with a period of 0.3 of the duration. It overshoots: at
// 0.15 of the duration the value is start plus about 1.354 times the change.
float ElasticOut(float start, float end, float t, float duration) {
    const float c = end - start;
    if (t <= 0) return start;
    const float f = Fraction(t, duration);
    if (f >= 1) return end;
    const float p = duration * 0.3f, s = p / 4;
    return c * std::pow(2.0f, -10 * f) * std::sin((f * duration - s) * kTwoPi / p) + c + start;
}

float Ease(EaseType type, float start, float end, float t, float duration) {
    switch (type) {
    case EaseType::Linear: return Linear(start, end, t, duration);
    case EaseType::CubicIn: return CubicIn(start, end, t, duration);
    case EaseType::CubicOut: return CubicOut(start, end, t, duration);
    case EaseType::BounceIn: return BounceIn(start, end, t, duration);
    case EaseType::BounceOut: return BounceOut(start, end, t, duration);
    case EaseType::ElasticIn: return ElasticIn(start, end, t, duration);
    case EaseType::ElasticOut: return ElasticOut(start, end, t, duration);
    }
    // Reached only by a value outside the enum, which then moves linearly.
    return Linear(start, end, t, duration);
}
} // namespace easing

// ---------------------------------------------------------------------------
// Tweens

namespace {

// Built on first use, so it does not depend on the initialisation order of other globals.
std::vector<ic::Ref<OTween>>& List() {
    static std::vector<ic::Ref<OTween>> list;
    return list;
}

// A version-4 identifier from a generator of its own, so tweens never draw on
// the game's seeded random source; the counter keeps two identifiers apart even
// if the generator repeated itself.
std::string NewIdentifier() {
    static std::mt19937_64 gen{std::random_device{}()};
    static uint64_t counter = 0;
    const uint64_t a = gen(), b = gen() ^ ++counter;
    // Holds 36 characters and the terminator. Setting 0x8000 over 14 random bits makes the fourth
    // group begin with 8, 9, a or b, the variant mark of such identifiers.
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-4%03x-%04x-%012llx", unsigned(a >> 32), unsigned(a >> 16) & 0xffffu,
                  unsigned(a) & 0xfffu, unsigned(0x8000u | ((b >> 48) & 0x3fffu)),
                  static_cast<unsigned long long>(b & 0xffffffffffffull));
    return text;
}

// Relies on the order of alternatives in TweenValue: float, Vec2, Vec3.
int Components(const TweenValue& v) { return v.index() == 0 ? 1 : v.index() == 1 ? 2 : 3; }

ic::Vec3 AsVec3(const TweenValue& v) {
    if (auto f = std::get_if<float>(&v)) return {*f, 0, 0};
    if (auto p = std::get_if<ic::Vec2>(&v)) return {p->x, p->y, 0};
    return std::get<ic::Vec3>(v);
}

// Keeps six significant digits, so 1234567 is sent as 1.23457e+06; receivers must accept
// exponents.
std::string Format(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(v));
    return text;
}

} // namespace

std::string OTween::ValueTo(ic::GameObject* obj, EaseType easeType, TweenValue startValue, TweenValue endValue,
                            float duration, float delaytToStart, const std::string& startCallBack,
                            const std::string& updateCallBack, const std::string& endCallBack) {
    if (!obj) return {};
    OTween* t = obj->AddComponent<OTween>();
    if (!t) return {};
    t->easeType = easeType;
    // NaN and infinity become 0 here and for the duration, as do negative values; a tween with
    // zero duration goes straight to its end value.
    t->delaytToStart = std::isfinite(delaytToStart) ? std::max(delaytToStart, 0.0f) : 0.0f;
    t->duration = std::isfinite(duration) ? std::max(duration, 0.0f) : 0.0f;
    t->startCallBack = startCallBack;
    t->updateCallBack = updateCallBack;
    t->endCallBack = endCallBack;
    t->id = NewIdentifier();
    t->count_ = Components(startValue);
    // The start value decides how many components are sent. A float start with the end value (3,
    // 4) moves x to 3 and never sends the 4.
    if (Components(endValue) != t->count_)
        ic::Log::Warning("OTween on '" + obj->name + "': the end value has " + std::to_string(Components(endValue)) +
                         " components, the start value " + std::to_string(t->count_) + "; missing ones read 0");
    t->from_ = AsVec3(startValue);
    t->to_ = AsVec3(endValue);
    t->current_ = t->from_;
    List().push_back(ic::Ref<OTween>(t));
    // Comes last because, without a delay, the routine goes straight on to Begin, which reads the
    // start message name.
    t->StartCoroutine(t->WaitAndStart());
    return t->id;
}

ic::Routine OTween::WaitAndStart() {
    if (delaytToStart > 0) co_await ic::WaitForSeconds{delaytToStart};
    Begin();
}

void OTween::Begin() {
    started = true;
    startTime_ = ic::Time::realtimeSinceStartup();
    if (!startCallBack.empty()) gameObject().SendMessage(startCallBack);
}

void OTween::Send(const ic::Vec3& value) const {
    if (updateCallBack.empty()) return;
    if (count_ == 1) {
        gameObject().SendMessage(updateCallBack, value.x);
        return;
    }
    std::string text = Format(value.x) + "," + Format(value.y);
    if (count_ == 3) text += "," + Format(value.z);
    gameObject().SendMessage(updateCallBack, text);
}

void OTween::Update() {
    if (!started || finished_) return;
    // Subtracted in double and only then narrowed, so frame steps stay accurate after a long
    // uptime.
    const float t = float(ic::Time::realtimeSinceStartup() - startTime_);
    if (t < duration) {
        for (int i = 0; i < count_; ++i) current_[i] = easing::Ease(easeType, from_[i], to_[i], t, duration);
        Send(current_);
        return;
    }
    // Set before the messages go out, so another Update on this component returns at once and the
    // end is reported once.
    finished_ = true;
    // The end value is copied, not eased. With a duration of 1 s and frames at 0.9 and 1.1 s, the
    // second one sends exactly the end value.
    current_ = to_;
    Send(current_);
    if (!endCallBack.empty()) gameObject().SendMessage(endCallBack);
    std::erase_if(List(), [this](const ic::Ref<OTween>& r) { return !r || r.get() == this; });
    ic::Destroy(this);
}

// Covers a component destroyed before its tween finished; after a normal finish the entry is
// already gone.
void OTween::OnDestroy() {
    std::erase_if(List(), [this](const ic::Ref<OTween>& r) { return !r || r.get() == this; });
}

// Drops dead entries, then returns the live list itself. Starting a tween while iterating over it
// can invalidate the iterators.
const std::vector<ic::Ref<OTween>>& OTween::tweens() {
    std::erase_if(List(), [](const ic::Ref<OTween>& r) { return !r; });
    return List();
}

OTween* OTween::Find(const std::string& id) {
    // tweens() has just removed the null references, so each entry can be dereferenced.
    for (auto& r : tweens())
        if (r->id == id) return r.get();
    return nullptr;
}

void OTween::Register() {
    auto& r = ic::Registry::Get();
    r.Enum<EaseType>("EaseType", {{"Linear", EaseType::Linear},
                                  {"CubicIn", EaseType::CubicIn},
                                  {"CubicOut", EaseType::CubicOut},
                                  {"BounceIn", EaseType::BounceIn},
                                  {"BounceOut", EaseType::BounceOut},
                                  {"ElasticIn", EaseType::ElasticIn},
                                  {"ElasticOut", EaseType::ElasticOut}});
    // Every field is set by ValueTo: a tween is made at run time, never written in a file.
    r.Component<OTween>("OTween")
        .Field("easeType", &OTween::easeType, ic::StateOnly())
        .Field("duration", &OTween::duration, ic::StateOnly())
        .Field("delaytToStart", &OTween::delaytToStart, ic::StateOnly())
        .Field("startCallBack", &OTween::startCallBack, ic::StateOnly())
        .Field("updateCallBack", &OTween::updateCallBack, ic::StateOnly())
        .Field("endCallBack", &OTween::endCallBack, ic::StateOnly())
        .Field("id", &OTween::id, ic::StateOnly())
        .Field("started", &OTween::started, ic::StateOnly());
}

} // namespace game
