#include "engine/animation/clip.h"

#include "engine/animation/json_read.h"

#include <fstream>
#include <sstream>

namespace ic {

using namespace anim_json;

namespace {

// Index of the last key at or before t (t within the curve's range).
inline size_t KeyBefore(const std::vector<float>& times, float t) {
    auto it = std::upper_bound(times.begin(), times.end(), t);
    return size_t(it - times.begin()) - 1;
}

Vec3 SampleVec3(const Curve<Vec3>& c, float t, Interpolation mode) {
    const size_t n = c.times.size();
    if (n == 1 || t <= c.times[0]) return c.values[0];
    if (t >= c.times[n - 1]) return c.values[n - 1];
    const size_t i = KeyBefore(c.times, t);
    if (mode == Interpolation::Step) return c.values[i];
    const float f = (t - c.times[i]) / (c.times[i + 1] - c.times[i]);
    return c.values[i] + (c.values[i + 1] - c.values[i]) * f;
}

Quat SampleQuat(const Curve<Quat>& c, float t, Interpolation mode) {
    const size_t n = c.times.size();
    if (n == 1 || t <= c.times[0]) return c.values[0];
    if (t >= c.times[n - 1]) return c.values[n - 1];
    const size_t i = KeyBefore(c.times, t);
    if (mode == Interpolation::Step) return c.values[i];
    const float f = (t - c.times[i]) / (c.times[i + 1] - c.times[i]);
    // Keys were sign-aligned on load, so both paths take the short arc. Close
    // keys (the usual case) use a normalised lerp, which is within 0.01 degree there.
    const Quat& a = c.values[i];
    const Quat& b = c.values[i + 1];
    const float d = glm::dot(a, b);
    if (d > 0.9995f)
        return glm::normalize(Quat(a.w + (b.w - a.w) * f, a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f,
                                   a.z + (b.z - a.z) * f));
    const float theta = std::acos(std::min(d, 1.0f));
    const float s = 1 / std::sin(theta);
    const float wa = std::sin((1 - f) * theta) * s, wb = std::sin(f * theta) * s;
    return Quat(a.w * wa + b.w * wb, a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb);
}

template <class T> std::string CheckCurve(const Curve<T>& c, const std::string& where) {
    if (c.times.size() != c.values.size()) return where + ": key times and values differ in count";
    for (size_t i = 0; i < c.times.size(); ++i) {
        if (!std::isfinite(c.times[i]) || c.times[i] < 0) return Index(where, i) + ": key time must be 0 or more";
        if (i > 0 && !(c.times[i] > c.times[i - 1])) return Index(where, i) + ": key times must ascend";
    }
    return "";
}

void AlignQuats(Curve<Quat>& c) {
    for (size_t i = 0; i < c.values.size(); ++i) {
        c.values[i] = glm::normalize(c.values[i]);
        if (i > 0 && glm::dot(c.values[i - 1], c.values[i]) < 0) c.values[i] = -c.values[i];
    }
}

// [[t, x, y, z], ...]
Curve<Vec3> ReadVec3Curve(const Json& j, const std::string& where) {
    RequireArray(j, where);
    Curve<Vec3> c;
    for (size_t i = 0; i < j.size(); ++i) {
        const std::string w = Index(where, i);
        const Json& k = j[i];
        if (!k.is_array() || k.size() != 4) Fail(w, "expected a key [time, x, y, z]");
        c.times.push_back(ReadFloat(k[0], w + "[0]"));
        c.values.push_back({ReadFloat(k[1], w + "[1]"), ReadFloat(k[2], w + "[2]"), ReadFloat(k[3], w + "[3]")});
    }
    if (c.empty()) Fail(where, "a curve needs at least one key");
    return c;
}

// [[t, pitch, yaw, roll], ...] in degrees.
Curve<Quat> ReadRotationCurve(const Json& j, const std::string& where) {
    Curve<Vec3> e = ReadVec3Curve(j, where);
    Curve<Quat> c;
    c.times = std::move(e.times);
    for (const Vec3& deg : e.values) c.values.push_back(EulerToQuat(deg));
    return c;
}

EventArg ReadEventArg(const Json& e, const std::string& where) {
    int count = 0;
    EventArg arg;
    if (auto it = e.find("int"); it != e.end()) arg = ReadInt(*it, Join(where, "int")), ++count;
    if (auto it = e.find("float"); it != e.end()) arg = ReadFloat(*it, Join(where, "float")), ++count;
    if (auto it = e.find("string"); it != e.end()) arg = ReadString(*it, Join(where, "string")), ++count;
    if (count > 1) Fail(where, "an event takes at most one of \"int\", \"float\", \"string\"");
    return arg;
}

} // namespace

float AnimationClip::LocalTime(double playTime) const {
    if (playTime <= 0) return 0;
    if (loop) {
        const double r = std::fmod(playTime, double(length));
        return float(r);
    }
    return playTime >= length ? length : float(playTime);
}

void AnimationClip::SampleTrack(size_t track, float t, BonePose& out) const {
    const BoneTrack& b = tracks[track];
    if (!b.position.empty()) out.position = SampleVec3(b.position, t, interpolation);
    if (!b.rotation.empty()) out.rotation = SampleQuat(b.rotation, t, interpolation);
    if (!b.scale.empty()) out.scale = SampleVec3(b.scale, t, interpolation);
}

Vec3 AnimationClip::SampleRootPosition(float t) const {
    return rootPosition.empty() ? Vec3(0) : SampleVec3(rootPosition, t, interpolation);
}

Quat AnimationClip::SampleRootRotation(float t) const {
    return rootRotation.empty() ? Quat(1, 0, 0, 0) : SampleQuat(rootRotation, t, interpolation);
}

RootDelta AnimationClip::RootMotion(double a, double b) const {
    RootDelta out;
    if (!hasRootMotion() || !(b > a)) return out;
    auto segment = [this](float ta, float tb) {
        RootDelta d;
        const Quat ra = SampleRootRotation(ta);
        const Quat inv = glm::conjugate(ra);
        d.position = inv * (SampleRootPosition(tb) - SampleRootPosition(ta));
        d.rotation = glm::normalize(inv * SampleRootRotation(tb));
        return d;
    };
    if (!loop) {
        const float ta = LocalTime(a), tb = LocalTime(b);
        return tb > ta ? segment(ta, tb) : out;
    }
    if (b <= 0) return out;
    a = std::max(a, 0.0);
    const double len = length;
    const double ka = std::floor(a / len), kb = std::floor(b / len);
    const float ta = float(a - ka * len), tb = float(b - kb * len);
    if (ka == kb) return segment(ta, tb);
    out = segment(ta, length);
    const double loops = std::min(kb - ka - 1, 1000.0);
    if (loops > 0) {
        const RootDelta whole = segment(0, length);
        for (int i = 0; i < int(loops); ++i) out.Append(whole);
    }
    out.Append(segment(0, tb));
    return out;
}

std::string AnimationClip::Finish() {
    float last = 0;
    for (size_t i = 0; i < tracks.size(); ++i) {
        const std::string w = "bones." + tracks[i].path;
        for (auto err : {CheckCurve(tracks[i].position, w + ".position"), CheckCurve(tracks[i].rotation, w + ".rotation"),
                         CheckCurve(tracks[i].scale, w + ".scale")})
            if (!err.empty()) return err;
        AlignQuats(tracks[i].rotation);
        for (const auto* t : {&tracks[i].position.times, &tracks[i].rotation.times, &tracks[i].scale.times})
            if (!t->empty()) last = std::max(last, t->back());
    }
    for (auto err : {CheckCurve(rootPosition, "root.position"), CheckCurve(rootRotation, "root.rotation")})
        if (!err.empty()) return err;
    AlignQuats(rootRotation);
    for (const auto* t : {&rootPosition.times, &rootRotation.times})
        if (!t->empty()) last = std::max(last, t->back());
    if (!std::isfinite(length) || length < 0) return "length: must be 0 or more";
    if (length <= 0) length = last;
    if (length <= 1e-4f) length = 1e-4f; // a single pose still has a duration for timing
    std::stable_sort(events.begin(), events.end(),
                     [](const AnimationEvent& x, const AnimationEvent& y) { return x.time < y.time; });
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].time < 0 || events[i].time > length)
            return Index("events", i) + ": time " + std::to_string(events[i].time) + " lies outside the clip (0.." +
                   std::to_string(length) + ")";
        if (events[i].function.empty()) return Index("events", i) + ": empty function name";
    }
    return "";
}

std::shared_ptr<AnimationClip> ParseClip(const Json& j, const std::string& file, std::string& error) {
    auto clip = std::make_shared<AnimationClip>();
    try {
        RequireObject(j, "");
        clip->name = OptString(j, "name", "", "");
        clip->length = OptFloat(j, "length", 0, "");
        clip->loop = OptBool(j, "loop", false, "");
        const std::string interp = OptString(j, "interpolation", "linear", "");
        if (interp == "linear") clip->interpolation = Interpolation::Linear;
        else if (interp == "step") clip->interpolation = Interpolation::Step;
        else Fail("interpolation", "unknown interpolation \"" + interp + "\" (linear or step)");
        if (auto it = j.find("bones"); it != j.end()) {
            RequireObject(*it, "bones");
            for (auto b = it->begin(); b != it->end(); ++b) {
                const std::string w = "bones." + b.key();
                RequireObject(b.value(), w);
                BoneTrack t;
                t.path = b.key();
                for (auto k = b.value().begin(); k != b.value().end(); ++k) {
                    if (k.key() == "position") t.position = ReadVec3Curve(k.value(), w + ".position");
                    else if (k.key() == "rotation") t.rotation = ReadRotationCurve(k.value(), w + ".rotation");
                    else if (k.key() == "scale") t.scale = ReadVec3Curve(k.value(), w + ".scale");
                    else Fail(w + "." + k.key(), "unknown channel (position, rotation or scale)");
                }
                clip->tracks.push_back(std::move(t));
            }
        }
        if (auto it = j.find("root"); it != j.end()) {
            RequireObject(*it, "root");
            for (auto k = it->begin(); k != it->end(); ++k) {
                if (k.key() == "position") clip->rootPosition = ReadVec3Curve(k.value(), "root.position");
                else if (k.key() == "rotation") clip->rootRotation = ReadRotationCurve(k.value(), "root.rotation");
                else Fail("root." + k.key(), "unknown channel (position or rotation)");
            }
        }
        if (auto it = j.find("events"); it != j.end()) {
            RequireArray(*it, "events");
            for (size_t i = 0; i < it->size(); ++i) {
                const std::string w = Index("events", i);
                const Json& e = RequireObject((*it)[i], w);
                AnimationEvent ev;
                ev.time = ReadFloat(e.contains("time") ? e["time"] : Json(), Join(w, "time"));
                ev.function = RequireString(e, "function", w);
                ev.arg = ReadEventArg(e, w);
                clip->events.push_back(std::move(ev));
            }
        }
        if (std::string err = clip->Finish(); !err.empty()) throw ParseError(err);
    } catch (const ParseError& e) {
        error = file + ": " + e.what();
        return nullptr;
    }
    return clip;
}

std::shared_ptr<AnimationClip> ParseClipText(const std::string& text, const std::string& file, std::string& error) {
    Json j;
    if (!ParseText(text, file, j, error)) return nullptr;
    return ParseClip(j, file, error);
}

std::shared_ptr<AnimationClip> LoadClipFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the file";
        return nullptr;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return ParseClipText(ss.str(), path, error);
}

} // namespace ic
