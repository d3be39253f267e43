/*
 * Loads animation clips from JSON and samples them by time. Loading runs from file to text to
 * parsed JSON to a filled clip, and ends in Finish, which checks the curves, aligns rotation
 * signs, detects even key spacing and settles the length. Sampling relies on what Finish
 * established: ascending key times, a length above zero and neighbouring rotations in the same
 * hemisphere. Play time, which may be negative or span many loops, goes through LocalTime to
 * become a time within the clip, while RootMotion splits a play-time range into passes itself.
 * Readers report errors by throwing, and ParseClip turns those into a null result and a message.
 */
#include "engine/animation/clip.h"

#include "engine/animation/json_read.h"

#include <fstream>
#include <sstream>

namespace ic {

using namespace anim_json;

namespace {

// Index of the last key at or before t (t strictly inside the curve's range).
template <class T> inline size_t KeyBefore(const Curve<T>& c, float t) {
    // Evenly spaced keys, as marked by FindStep, are found by one multiplication instead of a
    // search. With keys every 0.1, t = 0.3 may give 2.9999 and so index 2; the checks below then
    // move it to 3.
    if (c.invStep > 0) {
        const size_t i = size_t(t * c.invStep);
        // Rounding can land one key off near a key time.
        if (i + 1 < c.times.size() && c.times[i + 1] <= t) return i + 1;
        if (i > 0 && c.times[i] > t) return i - 1;
        // Callers read key i + 1 as well, so the result stops at the last but one key.
        return std::min(i, c.times.size() - 2);
    }
    // The first key after t is neither the first nor past the last, because t lies strictly inside
    // the range, so stepping back by one is valid.
    auto it = std::upper_bound(c.times.begin(), c.times.end(), t);
    return size_t(it - c.times.begin()) - 1;
}

// The curve must have at least one key. Times outside the keys hold the first or last value, and
// these early returns also give KeyBefore the strictly inside time it requires.
inline Vec3 SampleVec3Curve(const Curve<Vec3>& c, float t, Interpolation mode) {
    const size_t n = c.times.size();
    if (n == 1 || t <= c.times[0]) return c.values[0];
    if (t >= c.times[n - 1]) return c.values[n - 1];
    const size_t i = KeyBefore(c, t);
    if (mode == Interpolation::Step) return c.values[i];
    const float f = (t - c.times[i]) / (c.times[i + 1] - c.times[i]);
    return c.values[i] + (c.values[i + 1] - c.values[i]) * f;
}

// The result is not unit length between keys in linear mode; a caller that needs a rotation
// normalises it, as SampleTrack does.
inline Quat SampleQuatCurve(const Curve<Quat>& c, float t, Interpolation mode) {
    const size_t n = c.times.size();
    if (n == 1 || t <= c.times[0]) return c.values[0];
    if (t >= c.times[n - 1]) return c.values[n - 1];
    const size_t i = KeyBefore(c, t);
    if (mode == Interpolation::Step) return c.values[i];
    const float f = (t - c.times[i]) / (c.times[i + 1] - c.times[i]);
    // Keys were sign-aligned on load, so this takes the short arc. A lerp with
    // its fraction corrected toward constant angular speed: after normalising,
    // within about 0.05 degree of a true slerp at any key spacing.
    const Quat& a = c.values[i];
    const Quat& b = c.values[i + 1];
    // d is the cosine of the angle between the two quaternions, and the correction g grows as d
    // falls. It leaves f = 0, 0.5 and 1 unchanged. At f = 0.25, nearly equal keys (d = 1) give g
    // of about 0.2501, while keys half a turn apart (d = 0) give about 0.293.
    const float d = std::fabs(a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z);
    const float A = 1.0904f + d * (-3.2452f + d * (3.55645f - d * 1.43519f));
    const float B = 0.848013f + d * (-1.06021f + d * 0.215638f);
    const float k = A * (f - 0.5f) * (f - 0.5f) + B;
    const float g = f + f * (f - 0.5f) * (f - 1) * k;
    return Quat(a.w + (b.w - a.w) * g, a.x + (b.x - a.x) * g, a.y + (b.y - a.y) * g, a.z + (b.z - a.z) * g);
}

// Sets invStep only when the keys start at 0 and each lies within a thousandth of a step of its
// even position; 0, 0.5, 1 gives 2. Otherwise it stays 0 and KeyBefore searches. Measuring against
// the ideal position rather than the previous key stops small errors from adding up. Times must
// already be known to ascend, or the step could be zero.
template <class T> void FindStep(Curve<T>& c) {
    c.invStep = 0;
    const size_t n = c.times.size();
    if (n < 3 || c.times[0] != 0) return;
    const float step = c.times[1];
    for (size_t i = 2; i < n; ++i)
        if (std::fabs(c.times[i] - step * float(i)) > step * 1e-3f) return;
    c.invStep = 1 / step;
}

// Returns an empty string when the curve is sound, which includes a curve without keys.
template <class T> std::string CheckCurve(const Curve<T>& c, const std::string& where) {
    if (c.times.size() != c.values.size()) return where + ": key times and values differ in count";
    for (size_t i = 0; i < c.times.size(); ++i) {
        if (!std::isfinite(c.times[i]) || c.times[i] < 0) return Index(where, i) + ": key time must be 0 or more";
        // Equal times are refused too, since sampling divides by the gap between neighbouring
        // keys.
        if (i > 0 && !(c.times[i] > c.times[i - 1])) return Index(where, i) + ": key times must ascend";
    }
    return "";
}

// A quaternion and its negation are the same rotation, but blending between opposite signs would
// take the long way round. Each key is compared with its already aligned predecessor, so the pass
// must run from first to last.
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
    // An empty curve means an absent channel to the samplers, so a channel that is present must
    // hold a key.
    if (c.empty()) Fail(where, "a curve needs at least one key");
    return c;
}

// [[t, pitch, yaw, roll], ...] in degrees.
Curve<Quat> ReadRotationCurve(const Json& j, const std::string& where) {
    // Angles become quaternions here, so playback blends orientations, not angles. Keys at yaw 0
    // and 270 therefore turn 90 degrees the other way; a longer turn needs keys in between.
    Curve<Vec3> e = ReadVec3Curve(j, where);
    Curve<Quat> c;
    c.times = std::move(e.times);
    for (const Vec3& deg : e.values) c.values.push_back(EulerToQuat(deg));
    return c;
}

// With none of the three keys present, the argument keeps its default value.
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

// Takes seconds of play time. For a looping clip of length 2, time 5 gives 1 and time 4 gives 0,
// the start of the next pass; a non-looping clip gives 2 for both. Negative time holds the start.
float AnimationClip::LocalTime(double playTime) const {
    if (playTime <= 0) return 0;
    if (loop) {
        const double r = std::fmod(playTime, double(length));
        return float(r);
    }
    return playTime >= length ? length : float(playTime);
}

// Channels without a curve leave their part of out untouched, so the caller fills in the fallback
// pose beforehand.
void AnimationClip::SampleTrack(size_t track, float t, BonePose& out) const {
    const BoneTrack& b = tracks[track];
    if (!b.position.empty()) out.position = SampleVec3Curve(b.position, t, interpolation);
    if (!b.rotation.empty()) out.rotation = glm::normalize(SampleQuatCurve(b.rotation, t, interpolation));
    if (!b.scale.empty()) out.scale = SampleVec3Curve(b.scale, t, interpolation);
}

Vec3 AnimationClip::SampleVec3(const Curve<Vec3>& c, float t) const { return SampleVec3Curve(c, t, interpolation); }
Quat AnimationClip::SampleQuatRaw(const Curve<Quat>& c, float t) const { return SampleQuatCurve(c, t, interpolation); }

Vec3 AnimationClip::SampleRootPosition(float t) const {
    return rootPosition.empty() ? Vec3(0) : SampleVec3Curve(rootPosition, t, interpolation);
}

Quat AnimationClip::SampleRootRotation(float t) const {
    return rootRotation.empty() ? Quat(1, 0, 0, 0) : glm::normalize(SampleQuatCurve(rootRotation, t, interpolation));
}

// Returns the root's movement from play time a to b, relative to its orientation at a. An empty or
// reversed range gives no movement.
RootDelta AnimationClip::RootMotion(double a, double b) const {
    RootDelta out;
    if (!hasRootMotion() || !(b > a)) return out;
    auto segment = [this](float ta, float tb) {
        RootDelta d;
        const Quat ra = SampleRootRotation(ta);
        const Quat inv = glm::conjugate(ra);
        // Turning the offset into the root's own space at ta lets consecutive segments be chained
        // with Append.
        d.position = inv * (SampleRootPosition(tb) - SampleRootPosition(ta));
        d.rotation = glm::normalize(inv * SampleRootRotation(tb));
        return d;
    };
    if (!loop) {
        // Clamped times make any range wholly before the start or past the end produce nothing.
        const float ta = LocalTime(a), tb = LocalTime(b);
        return tb > ta ? segment(ta, tb) : out;
    }
    if (b <= 0) return out;
    // The wait before time 0 contributes no movement.
    a = std::max(a, 0.0);
    const double len = length;
    // With length 2, a = 1.5 and b = 6.5, ka is 0 and kb is 3, so the result joins 1.5 to 2, two
    // whole passes, and 0 to 0.5.
    const double ka = std::floor(a / len), kb = std::floor(b / len);
    const float ta = float(a - ka * len), tb = float(b - kb * len);
    if (ka == kb) return segment(ta, tb);
    // Uses length directly, because LocalTime would wrap the end of a looping clip to 0.
    out = segment(ta, length);
    // Bounds the work when a step covers very many passes of a tiny clip; whole passes beyond 1000
    // are dropped.
    const double loops = std::min(kb - ka - 1, 1000.0);
    if (loops > 0) {
        const RootDelta whole = segment(0, length);
        for (int i = 0; i < int(loops); ++i) out.Append(whole);
    }
    out.Append(segment(0, tb));
    return out;
}

// Must run before sampling. Returns an empty string on success, otherwise the first problem found.
std::string AnimationClip::Finish() {
    float last = 0;
    for (size_t i = 0; i < tracks.size(); ++i) {
        const std::string w = "bones." + tracks[i].path;
        for (auto err : {CheckCurve(tracks[i].position, w + ".position"), CheckCurve(tracks[i].rotation, w + ".rotation"),
                         CheckCurve(tracks[i].scale, w + ".scale")})
            if (!err.empty()) return err;
        AlignQuats(tracks[i].rotation);
        FindStep(tracks[i].position);
        FindStep(tracks[i].rotation);
        FindStep(tracks[i].scale);
        for (const auto* t : {&tracks[i].position.times, &tracks[i].rotation.times, &tracks[i].scale.times})
            if (!t->empty()) last = std::max(last, t->back());
    }
    for (auto err : {CheckCurve(rootPosition, "root.position"), CheckCurve(rootRotation, "root.rotation")})
        if (!err.empty()) return err;
    AlignQuats(rootRotation);
    FindStep(rootPosition);
    FindStep(rootRotation);
    for (const auto* t : {&rootPosition.times, &rootRotation.times})
        if (!t->empty()) last = std::max(last, t->back());
    if (!std::isfinite(length) || length < 0) return "length: must be 0 or more";
    // A given length wins over the keys: with keys up to 2, a length of 1 cuts the clip at 1.
    // Without one, the last key of any bone or root curve sets it.
    if (length <= 0) length = last;
    if (length <= 1e-4f) length = 1e-4f; // a single pose still has a duration for timing
    // Stable, so events at the same time keep their file order.
    std::stable_sort(events.begin(), events.end(),
                     [](const AnimationEvent& x, const AnimationEvent& y) { return x.time < y.time; });
    for (size_t i = 0; i < events.size(); ++i) {
        // Needs the final length, so it comes after the length is settled.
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
                // Walking the keys present, rather than looking up known ones, makes a misspelt
                // channel an error instead of silently missing animation.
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
        // Finish returns its error as text; throwing it lets the handler below add the file name
        // as for any other error.
        if (std::string err = clip->Finish(); !err.empty()) throw ParseError(err);
    } catch (const ParseError& e) {
        error = file + ": " + e.what();
        return nullptr;
    } catch (const std::exception& e) {
        // A value of the wrong kind that the JSON layer refused.
        error = file + ": " + JsonErrorText(e);
        return nullptr;
    }
    return clip;
}

std::shared_ptr<AnimationClip> ParseClipText(const std::string& text, const std::string& file, std::string& error) {
    Json j;
    if (!ParseText(text, file, j, error)) return nullptr;
    return ParseClip(j, file, error);
}

// The path also serves as the file name in error messages.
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
