/*
 * Turns a controller's JSON into an AnimatorController whose parts refer to each other by index,
 * and looks those parts up by name. Builder reads parameters first, then layers with their states,
 * motions and transitions, and bone masks last, since each stage needs names or bones gathered by
 * an earlier one. Clips, motion nodes and bones go into flat arrays shared by all layers, and the
 * bone list grows as clips are bound. A failed check leaves by exception, which ParseController
 * turns into an error text and a null result, so callers never receive a half-built controller.
 */
#include "engine/animation/controller.h"

#include "engine/animation/json_read.h"

#include <unordered_map>

namespace ic {

using namespace anim_json;

// Linear search returning the first match or -1. ReadParameters also uses it to refuse duplicate
// names.
int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return int(i);
    return -1;
}

int AnimatorController::FindLayer(std::string_view name) const {
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].name == name) return int(i);
    return -1;
}

int AnimatorController::FindState(int layer, std::string_view name) const {
    // The range check lets a failed FindLayer result (-1) be passed straight in.
    if (layer < 0 || layer >= int(layers.size())) return -1;
    const auto& states = layers[size_t(layer)].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return int(i);
    return -1;
}

// The first layer that has a state of this name decides the answer; a state with the same name in
// a later layer is not looked at. Blend trees and states without a usable clip give NoEvent, even
// if a clip inside the tree has the event.
AnimatorController::EventLookup AnimatorController::FindStateEvent(std::string_view state,
                                                                  std::string_view function) const {
    for (int l = 0; l < int(layers.size()); ++l) {
        const int s = FindState(l, state);
        if (s < 0) continue;
        const int motion = layers[size_t(l)].states[size_t(s)].motion;
        if (motion < 0 || motion >= int(motions.size())) return EventLookup::NoEvent;
        const MotionNode& node = motions[size_t(motion)];
        if (node.kind != MotionNode::Kind::Clip || node.clip < 0 || node.clip >= int(clips.size()) ||
            !clips[size_t(node.clip)].clip)
            return EventLookup::NoEvent;
        for (const AnimationEvent& e : clips[size_t(node.clip)].clip->events)
            if (e.function == function) return EventLookup::Found;
        return EventLookup::NoEvent;
    }
    return EventLookup::NoState;
}

// Compares whole paths, so "LegL" does not find "Hips/LegL". The empty path finds the animated
// object itself if some clip has a track for it.
int AnimatorController::FindBone(std::string_view path) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i] == path) return int(i);
    return -1;
}

namespace {

// Gives the same spellings that ReadParameters accepts, for use in messages. The final return
// covers values outside the enum.
const char* TypeName(ParameterType t) {
    switch (t) {
    case ParameterType::Float: return "float";
    case ParameterType::Int: return "int";
    case ParameterType::Bool: return "bool";
    case ParameterType::Trigger: return "trigger";
    }
    return "?";
}

// Fills one controller in a single Build call. It keeps references to the controller and the
// resolver, so both must outlive it.
class Builder {
  public:
    Builder(AnimatorController& c, const ClipResolver& resolver) : c_(c), resolver_(resolver) {}

    void Build(const Json& j) {
        RequireObject(j, "");
        // Parameters come before layers because speed parameters, conditions and blend trees turn
        // parameter names into indices as they are read.
        if (auto it = j.find("parameters"); it != j.end()) ReadParameters(RequireArray(*it, "parameters"));
        auto layers = j.find("layers");
        if (layers == j.end()) Fail("", "missing \"layers\"");
        RequireArray(*layers, "layers");
        // At least one layer, and in ReadLayer at least one state per layer, is required, so the
        // default state index 0 exists.
        if (layers->empty()) Fail("layers", "a controller needs at least one layer");
        for (size_t i = 0; i < layers->size(); ++i) ReadLayer((*layers)[i], Index("layers", i));
        // Masks are resolved once every clip (and so every bone) is known.
        for (size_t i = 0; i < layers->size(); ++i) ReadMask((*layers)[i], c_.layers[i], Index("layers", i));
    }

  private:
    void ReadParameters(const Json& arr) {
        for (size_t i = 0; i < arr.size(); ++i) {
            const std::string w = Index("parameters", i);
            const Json& p = RequireObject(arr[i], w);
            ParameterDef d;
            d.name = RequireString(p, "name", w);
            // FindParameter stops at the first match, so a second parameter of the same name could
            // never be reached.
            if (c_.FindParameter(d.name) >= 0) Fail(w, "parameter \"" + d.name + "\" is defined twice");
            const std::string type = RequireString(p, "type", w);
            if (type == "float") d.type = ParameterType::Float, d.defaultFloat = OptFloat(p, "default", 0, w);
            else if (type == "int") d.type = ParameterType::Int, d.defaultInt = OptInt(p, "default", 0, w);
            else if (type == "bool") d.type = ParameterType::Bool, d.defaultBool = OptBool(p, "default", false, w);
            else if (type == "trigger") d.type = ParameterType::Trigger;
            else Fail(Join(w, "type"), "unknown parameter type \"" + type + "\" (float, int, bool or trigger)");
            c_.parameters.push_back(std::move(d));
        }
    }

    void ReadLayer(const Json& l, const std::string& w) {
        RequireObject(l, w);
        LayerDef layer;
        // The layer is not in c_.layers yet, so the size is its own index: the first unnamed layer
        // at the top becomes "Layer 0".
        layer.name = OptString(l, "name", "Layer " + std::to_string(c_.layers.size()), w);
        layer.weight = std::clamp(OptFloat(l, "weight", 1, w), 0.0f, 1.0f);
        auto states = l.find("states");
        if (states == l.end()) Fail(w, "missing \"states\"");
        RequireArray(*states, Join(w, "states"));
        if (states->empty()) Fail(Join(w, "states"), "a layer needs at least one state");
        // Names first, so transitions may point forward.
        for (size_t i = 0; i < states->size(); ++i) {
            const std::string sw = Index(Join(w, "states"), i);
            StateDef s;
            s.name = RequireString(RequireObject((*states)[i], sw), "name", sw);
            for (const auto& other : layer.states)
                if (other.name == s.name) Fail(sw, "state \"" + s.name + "\" is defined twice in this layer");
            layer.states.push_back(std::move(s));
        }
        // The state list no longer grows in this pass, so the StateDef reference handed to
        // ReadState stays valid while transitions look up its neighbours.
        for (size_t i = 0; i < states->size(); ++i)
            ReadState((*states)[i], layer, layer.states[i], Index(Join(w, "states"), i));
        // The first state in the file is the default unless "defaultState" names another.
        layer.defaultState = 0;
        if (auto it = l.find("defaultState"); it != l.end()) {
            const std::string name = ReadString(*it, Join(w, "defaultState"));
            layer.defaultState = StateIndex(layer, name, Join(w, "defaultState"));
        }
        if (auto it = l.find("anyStateTransitions"); it != l.end()) {
            const std::string aw = Join(w, "anyStateTransitions");
            RequireArray(*it, aw);
            for (size_t i = 0; i < it->size(); ++i) layer.anyState.push_back(ReadTransition((*it)[i], layer, Index(aw, i), true));
        }
        // Layers are added in file order, which lets Build pair c_.layers[i] with the i-th JSON
        // layer when it reads the masks.
        c_.layers.push_back(std::move(layer));
    }

    // Each entry selects a bone and everything below it. Without a "mask" key boneMask stays
    // empty, whereas an empty array gives a mask with all bones at 0. Entries that match no bone
    // have no effect.
    void ReadMask(const Json& l, LayerDef& layer, const std::string& w) {
        auto it = l.find("mask");
        if (it == l.end()) return;
        const std::string mw = Join(w, "mask");
        RequireArray(*it, mw);
        layer.boneMask.assign(c_.bones.size(), 0);
        for (size_t i = 0; i < it->size(); ++i) {
            const std::string prefix = ReadString((*it)[i], Index(mw, i));
            for (size_t b = 0; b < c_.bones.size(); ++b) {
                const std::string& path = c_.bones[b];
                // The character after the prefix must be a slash: "Hips" selects "Hips" and
                // "Hips/LegL" but not "HipsExtra".
                if (path == prefix || (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
                                       path[prefix.size()] == '/'))
                    layer.boneMask[b] = 1;
            }
        }
    }

    // Searches the layer passed in, because that layer joins c_.layers only after its transitions
    // are read and FindState could not see it yet.
    int StateIndex(const LayerDef& layer, const std::string& name, const std::string& w) {
        for (size_t i = 0; i < layer.states.size(); ++i)
            if (layer.states[i].name == name) return int(i);
        Fail(w, "no state \"" + name + "\" in layer \"" + layer.name + "\"");
    }

    // Like FindParameter, but an unknown name is an error, so callers can use the result as an
    // index unchecked.
    int Parameter(const std::string& name, const std::string& w) {
        const int p = c_.FindParameter(name);
        if (p < 0) Fail(w, "unknown parameter \"" + name + "\"");
        return p;
    }

    // Fills in a state whose name ReadLayer has already set. Clips are loaded from here, so this
    // step also extends the bone list.
    void ReadState(const Json& s, const LayerDef& layer, StateDef& state, const std::string& w) {
        state.tag = OptString(s, "tag", "", w);
        state.speed = OptFloat(s, "speed", 1, w);
        if (auto it = s.find("speedParameter"); it != s.end()) {
            state.speedParameter = Parameter(ReadString(*it, Join(w, "speedParameter")), Join(w, "speedParameter"));
            if (c_.parameters[size_t(state.speedParameter)].type != ParameterType::Float)
                Fail(Join(w, "speedParameter"), "the speed parameter must be a float");
        }
        const bool hasClip = s.contains("clip"), hasTree = s.contains("blendTree");
        // A state may have neither: its motion then keeps the StateDef default, and FindStateEvent
        // checks for a negative index.
        if (hasClip && hasTree) Fail(w, "a state has either a \"clip\" or a \"blendTree\", not both");
        if (hasClip) state.motion = ReadClipNode(s["clip"], Join(w, "clip"));
        if (hasTree) state.motion = ReadTree(s["blendTree"], Join(w, "blendTree"));
        if (auto it = s.find("behaviours"); it != s.end()) {
            RequireArray(*it, Join(w, "behaviours"));
            for (size_t i = 0; i < it->size(); ++i)
                state.behaviours.push_back(ReadString((*it)[i], Index(Join(w, "behaviours"), i)));
        }
        if (auto it = s.find("transitions"); it != s.end()) {
            const std::string tw = Join(w, "transitions");
            RequireArray(*it, tw);
            for (size_t i = 0; i < it->size(); ++i) state.transitions.push_back(ReadTransition((*it)[i], layer, Index(tw, i), false));
        }
    }

    // Reads both kinds of transition; anyState picks which keys are refused. The target must be in
    // the same layer, as names are looked up only there.
    TransitionDef ReadTransition(const Json& t, const LayerDef& layer, const std::string& w, bool anyState) {
        RequireObject(t, w);
        TransitionDef d;
        d.to = StateIndex(layer, RequireString(t, "to", w), Join(w, "to"));
        d.hasExitTime = OptBool(t, "hasExitTime", false, w);
        d.exitTime = OptFloat(t, "exitTime", 1, w);
        if (d.exitTime < 0) Fail(Join(w, "exitTime"), "must be 0 or more");
        d.duration = OptFloat(t, "duration", 0, w);
        if (d.duration < 0) Fail(Join(w, "duration"), "must be 0 or more");
        d.fixedDuration = OptBool(t, "fixedDuration", true, w);
        d.offset = OptFloat(t, "offset", 0, w);
        d.canTransitionToSelf = OptBool(t, "canTransitionToSelf", false, w);
        // Refused rather than ignored on an ordinary transition, even when its value is false.
        if (!anyState && t.contains("canTransitionToSelf"))
            Fail(Join(w, "canTransitionToSelf"), "only any-state transitions take this");
        if (auto it = t.find("conditions"); it != t.end()) {
            const std::string cw = Join(w, "conditions");
            RequireArray(*it, cw);
            for (size_t i = 0; i < it->size(); ++i) d.conditions.push_back(ReadCondition((*it)[i], Index(cw, i)));
        }
        if (d.conditions.empty() && !d.hasExitTime)
            Fail(w, "a transition needs conditions or an exit time, or it would fire every frame");
        // Together with the check above, this means an any-state transition must have at least one
        // condition.
        if (anyState && d.hasExitTime) Fail(Join(w, "hasExitTime"), "any-state transitions have no exit time");
        return d;
    }

    ConditionDef ReadCondition(const Json& c, const std::string& w) {
        RequireObject(c, w);
        ConditionDef d;
        // The parameter is looked up first because its type decides which modes are allowed and
        // how the threshold is read.
        d.parameter = Parameter(RequireString(c, "parameter", w), Join(w, "parameter"));
        const ParameterType type = c_.parameters[size_t(d.parameter)].type;
        const std::string mode = RequireString(c, "mode", w);
        bool needsThreshold = false;
        auto expect = [&](bool ok) {
            if (!ok)
                Fail(Join(w, "mode"), "mode \"" + mode + "\" does not apply to the " + TypeName(type) + " parameter \"" +
                                          c_.parameters[size_t(d.parameter)].name + "\"");
        };
        // "Trigger" is a stricter spelling of "If": both are stored as ConditionMode::If, but
        // "Trigger" refuses bool parameters. Code that evaluates the condition must look at the
        // parameter's type to tell the two apart.
        if (mode == "If" || mode == "Trigger") {
            d.mode = ConditionMode::If;
            expect(type == ParameterType::Bool || type == ParameterType::Trigger);
            if (mode == "Trigger") expect(type == ParameterType::Trigger);
        } else if (mode == "IfNot") {
            d.mode = ConditionMode::IfNot;
            expect(type == ParameterType::Bool);
        } else if (mode == "Greater" || mode == "Less") {
            d.mode = mode == "Greater" ? ConditionMode::Greater : ConditionMode::Less;
            expect(type == ParameterType::Float || type == ParameterType::Int);
            needsThreshold = true;
        } else if (mode == "Equals" || mode == "NotEqual") {
            d.mode = mode == "Equals" ? ConditionMode::Equals : ConditionMode::NotEqual;
            // Exact comparison is limited to ints; a float parameter has to use Greater or Less.
            expect(type == ParameterType::Int);
            needsThreshold = true;
        } else {
            Fail(Join(w, "mode"), "unknown condition mode \"" + mode + "\" (If, IfNot, Trigger, Greater, Less, Equals, NotEqual)");
        }
        if (needsThreshold) {
            auto it = c.find("threshold");
            if (it == c.end()) Fail(w, "missing \"threshold\"");
            // Int thresholds go through ReadInt before they are stored in the shared float field,
            // which holds whole numbers exactly up to 16777216.
            d.threshold = type == ParameterType::Int ? float(ReadInt(*it, Join(w, "threshold"))) : ReadFloat(*it, Join(w, "threshold"));
        }
        return d;
    }

    // Accepts a path or an inline clip and returns the index of a new motion node. Two states
    // using the same path get separate nodes that share one entry in c_.clips.
    int ReadClipNode(const Json& j, const std::string& w) {
        int clip = -1;
        if (j.is_string()) {
            const std::string path = j.get<std::string>();
            auto found = byPath_.find(path);
            if (found != byPath_.end()) {
                clip = found->second;
            } else {
                std::string err;
                // An empty resolver counts as a failed load, so a controller with only inline
                // clips can be read without one.
                auto loaded = resolver_ ? resolver_(path, err) : nullptr;
                if (!loaded) Fail(w, "cannot load clip \"" + path + "\"" + (err.empty() ? "" : ": " + err));
                clip = AddClip(path, std::move(loaded));
                byPath_[path] = clip;
            }
        } else if (j.is_object()) {
            std::string err;
            auto inlineClip = ParseClip(j, "<inline>", err);
            // Cuts the 10 characters of "<inline>: " off the front, since Fail puts the place in
            // the controller there instead. This relies on ParseClip starting its errors with the
            // file name, a colon and a space.
            if (!inlineClip) Fail(w, err.substr(std::string("<inline>: ").size()));
            clip = AddClip("<inline>", std::move(inlineClip));
        } else {
            Fail(w, "expected a clip path or an inline clip object");
        }
        MotionNode n;
        n.kind = MotionNode::Kind::Clip;
        n.clip = clip;
        c_.motions.push_back(std::move(n));
        return int(c_.motions.size()) - 1;
    }

    // Maps each track to a shared bone index, adding unknown paths at the end. If the first clip
    // has "Hips" and "Hips/LegL" (0 and 1) and the next has "Hips/LegL" and "Head", the second
    // gets trackBone [1, 2].
    int AddClip(const std::string& source, std::shared_ptr<const AnimationClip> clip) {
        BoundClip b;
        b.source = source;
        for (const auto& t : clip->tracks) {
            int bone = c_.FindBone(t.path);
            if (bone < 0) {
                c_.bones.push_back(t.path);
                // boneChannels must keep the same length and order as bones.
                c_.boneChannels.push_back(0);
                bone = int(c_.bones.size()) - 1;
            }
            b.trackBone.push_back(bone);
            // Flags are combined over all clips: a bone with position keys in one clip and
            // rotation keys in another ends up with both.
            uint8_t& ch = c_.boneChannels[size_t(bone)];
            if (!t.position.empty()) ch |= AnimatorController::kChannelPosition;
            if (!t.rotation.empty()) ch |= AnimatorController::kChannelRotation;
            if (!t.scale.empty()) ch |= AnimatorController::kChannelScale;
        }
        b.clip = std::move(clip);
        c_.clips.push_back(std::move(b));
        return int(c_.clips.size()) - 1;
    }

    // Calls itself for nested trees. Children are stored before their parent, so a tree of two
    // clips in an empty list gets nodes 0 and 1 and takes index 2 itself. The node is built in a
    // local variable because reading children grows c_.motions, which could move its elements.
    int ReadTree(const Json& j, const std::string& w) {
        RequireObject(j, w);
        MotionNode n;
        const std::string type = RequireString(j, "type", w);
        auto floatParam = [&](const char* key) {
            const int p = Parameter(RequireString(j, key, w), Join(w, key));
            if (c_.parameters[size_t(p)].type != ParameterType::Float)
                Fail(Join(w, key), "blend parameters must be floats");
            return p;
        };
        if (type == "1D") {
            n.kind = MotionNode::Kind::Blend1D;
            n.parameterX = floatParam("parameter");
        } else if (type == "2D") {
            n.kind = MotionNode::Kind::Blend2D;
            n.parameterX = floatParam("parameterX");
            n.parameterY = floatParam("parameterY");
        } else {
            Fail(Join(w, "type"), "unknown blend tree type \"" + type + "\" (1D or 2D)");
        }
        auto children = j.find("children");
        if (children == j.end()) Fail(w, "missing \"children\"");
        const std::string cw = Join(w, "children");
        RequireArray(*children, cw);
        if (children->empty()) Fail(cw, "a blend tree needs at least one child");
        for (size_t i = 0; i < children->size(); ++i) {
            const std::string iw = Index(cw, i);
            const Json& cj = RequireObject((*children)[i], iw);
            MotionNode::Child child;
            child.speed = OptFloat(cj, "speed", 1, iw);
            if (n.kind == MotionNode::Kind::Blend1D) {
                auto it = cj.find("threshold");
                if (it == cj.end()) Fail(iw, "missing \"threshold\"");
                child.threshold = ReadFloat(*it, Join(iw, "threshold"));
            } else {
                auto it = cj.find("position");
                if (it == cj.end() || !it->is_array() || it->size() != 2) Fail(Join(iw, "position"), "expected [x, y]");
                child.position = {ReadFloat((*it)[0], Join(iw, "position[0]")), ReadFloat((*it)[1], Join(iw, "position[1]"))};
            }
            const bool hasClip = cj.contains("clip"), hasTree = cj.contains("blendTree");
            // Equal flags mean both keys or neither, and both cases are errors here, unlike in
            // ReadState.
            if (hasClip == hasTree) Fail(iw, "a child has either a \"clip\" or a \"blendTree\"");
            child.node = hasClip ? ReadClipNode(cj["clip"], Join(iw, "clip")) : ReadTree(cj["blendTree"], Join(iw, "blendTree"));
            n.children.push_back(child);
        }
        // Thresholds end up ascending whatever the file order: 5, 0, 2 becomes 0, 2, 5. The stable
        // sort keeps children with equal thresholds in file order. 2D children stay as written.
        if (n.kind == MotionNode::Kind::Blend1D)
            std::stable_sort(n.children.begin(), n.children.end(),
                             [](const MotionNode::Child& a, const MotionNode::Child& b) { return a.threshold < b.threshold; });
        c_.motions.push_back(std::move(n));
        return int(c_.motions.size()) - 1;
    }

    AnimatorController& c_;
    const ClipResolver& resolver_;
    // Index in c_.clips for each path already loaded, so the resolver is asked once per path in a
    // build. Inline clips are not entered.
    std::unordered_map<std::string, int> byPath_;
};

} // namespace

// On failure the shared pointer goes out of scope with everything built so far. On success `error`
// is left as it was, so test the returned pointer and not the text.
std::shared_ptr<AnimatorController> ParseController(const Json& j, const std::string& file, const ClipResolver& clips,
                                                    std::string& error) {
    auto c = std::make_shared<AnimatorController>();
    c->file = file;
    try {
        Builder(*c, clips).Build(j);
    } catch (const ParseError& e) {
        error = file + ": " + e.what();
        return nullptr;
    } catch (const std::exception& e) {
        // A value of the wrong kind that the JSON layer refused.
        error = file + ": " + JsonErrorText(e);
        return nullptr;
    }
    return c;
}

std::shared_ptr<AnimatorController> ParseControllerText(const std::string& text, const std::string& file,
                                                        const ClipResolver& clips, std::string& error) {
    Json j;
    // Text that does not parse ends here, before a controller is created.
    if (!ParseText(text, file, j, error)) return nullptr;
    return ParseController(j, file, clips, error);
}

} // namespace ic
