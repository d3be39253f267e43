// Scene bindings of buttons: arguments, checks when loading, copies.
#include "ui_fixture.h"

namespace ic::test {
namespace {

using UiBindingTest = UiTest;

// Builds a scene whose button is 'Canvas/B', with a CallLog on 'Log' and a bare 'Target' for
// bindings to point at. onClick is a whole JSON array. The text of more is pasted straight after
// the button, so a sibling passed there must start with a comma.
std::string OneButton(const std::string& onClick, const std::string& more = "") {
    return R"([{"name": "Log", "components": [{"type": "CallLog"}]},
               {"name": "Target", "id": "tgt"},
               {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
           ButtonJson("B", 0, 0, 100, 40, "", onClick) + more + "]}]";
}

TEST_F(UiBindingTest, ArgumentsOfEveryKindReachTheHandlerInOrder) {
    // The whole number 2 is accepted by the float handler. "#tgt" finds the object by its id, and
    // the handler gets the object named Target, while null arrives as a null object. The last two
    // bindings name no component, so the handler is looked up among those on the target.
    Load(OneButton(R"([
        {"target": "Log", "component": "CallLog", "handler": "Hit"},
        {"target": "Log", "component": "CallLog", "handler": "HitInt", "arg": 3},
        {"target": "Log", "component": "CallLog", "handler": "HitFloat", "arg": 2},
        {"target": "Log", "component": "CallLog", "handler": "HitFloat", "arg": 0.5},
        {"target": "Log", "component": "CallLog", "handler": "HitText", "arg": "GamePlay"},
        {"target": "Log", "component": "CallLog", "handler": "HitBool", "arg": true},
        {"target": "Log", "component": "CallLog", "handler": "HitObject", "object": "#tgt"},
        {"target": "Log", "component": "CallLog", "handler": "HitObject", "object": null},
        {"target": "Log", "handler": "HitInt", "arg": 9},
        {"target": "Log", "handler": "HitFloat", "arg": 4}])"));
    // The screen centre, where a button with offset 0, 0 lies.
    Tap({640, 360});
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Hit", "Int 3", "Float 2", "Float 0.5", "Text GamePlay", "Bool true",
                                                 "Object Target", "Object null", "Int 9", "Float 4"}));
}

TEST_F(UiBindingTest, CodeListenersRunAfterTheBindings) {
    Load(OneButton(R"([{"target": "Log", "component": "CallLog", "handler": "Hit"}])"));
    // Added after loading, yet the position in the list is what matters: the scene's binding must
    // have logged "Hit" before this appends its entry.
    Comp<ui::Button>("Canvas/B").AddListener([this] { Calls().push_back("listener"); });
    Tap({640, 360});
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Hit", "listener"}));
}

TEST_F(UiBindingTest, LoadingRefusesBindingsThatCannotWork) {
    // The field what labels a failure, binding is a single JSON object, and message is a fragment
    // the load error must contain, not the full text.
    struct Case {
        const char* what;
        std::string binding;
        std::string message;
    };
    // The cases cover names that do not resolve, arguments of the wrong kind, and malformed keys.
    // A binding without "component" gets its argument checked too, once the handler has been found
    // through the target.
    const Case cases[] = {
        {"unknown component type", R"({"target": "Log", "component": "Nope", "handler": "Hit"})",
         "unknown component type 'Nope'"},
        {"unknown handler", R"({"target": "Log", "component": "CallLog", "handler": "Missing"})",
         "CallLog has no handler 'Missing'"},
        {"text for an int", R"({"target": "Log", "component": "CallLog", "handler": "HitInt", "arg": "x"})",
         "CallLog.HitInt takes an int"},
        {"fraction for an int", R"({"target": "Log", "component": "CallLog", "handler": "HitInt", "arg": 1.5})",
         "CallLog.HitInt takes an int"},
        {"argument for a handler without one", R"({"target": "Log", "component": "CallLog", "handler": "Hit", "arg": 1})",
         "CallLog.Hit takes no argument"},
        {"object for a text handler", R"({"target": "Log", "component": "CallLog", "handler": "HitText", "object": "Log"})",
         "takes a text, not an object"},
        {"target without the component", R"({"target": "Target", "component": "CallLog", "handler": "Hit"})",
         "'Target' is not a GameObject carrying CallLog"},
        {"target without the handler", R"({"target": "Target", "handler": "Hit"})",
         "'Target' is not a GameObject with a handler 'Hit'"},
        {"dangling target", R"({"target": "Nobody", "component": "CallLog", "handler": "Hit"})",
         "dangling reference 'Nobody'"},
        {"wrong argument found through the target", R"({"target": "Log", "handler": "HitInt", "arg": "x"})",
         "CallLog.HitInt takes an int"},
        {"missing handler key", R"({"target": "Log", "component": "CallLog"})", "a binding needs a \"handler\" name"},
        {"unknown key", R"({"target": "Log", "component": "CallLog", "handler": "Hit", "args": 1})",
         "unknown key of a binding"},
    };
    for (const auto& c : cases) {
        // Wrapping the binding in brackets makes it the first and only entry, which is why the
        // error must point at onClick[0].
        std::string err = LoadError(OneButton("[" + c.binding + "]"));
        // Each error must say what is wrong, on which object, and at which entry. These are
        // EXPECTs, so one bad case does not hide the rest.
        EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
        EXPECT_NE(err.find("object 'Canvas/B'"), std::string::npos) << c.what << ": " << err;
        EXPECT_NE(err.find("onClick[0]"), std::string::npos) << c.what << ": " << err;
    }
}

TEST_F(UiBindingTest, BindingsRoundTripThroughTheDumpForm) {
    // One binding names its component and the other does not. The written form must keep that
    // difference and not fill in the component that was found.
    Load(OneButton(R"([{"target": "Log", "component": "CallLog", "handler": "HitObject", "object": "Target"},
                       {"target": "Log", "handler": "HitFloat", "arg": 1.5}])"));
    // The field's own writer is reached through the registry. Both lookups are asserted because
    // the results are dereferenced next.
    const TypeInfo* t = Registry::Get().Find("Button");
    ASSERT_NE(t, nullptr);
    const FieldInfo* f = t->FindField("onClick");
    ASSERT_NE(f, nullptr);
    Json written = f->write(&Comp<ui::Button>("Canvas/B"), WriteContext{});
    // Compared as parsed values, so spacing in the text does not count.
    EXPECT_EQ(written, Json::parse(R"([{"target": "Log", "component": "CallLog", "handler": "HitObject", "object": "Target"},
                                       {"target": "Log", "handler": "HitFloat", "arg": 1.5}])"));
}

TEST_F(UiBindingTest, CopiesOfAnObjectCallIntoTheCopy) {
    // A dialog whose button calls a CallLog inside the same dialog.
    Load(R"([{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Dialog", "components": [{"type": "UIRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}],
         "children": [{"name": "Log", "components": [{"type": "CallLog"}]},
           )" + ButtonJson("B", 0, 0, 100, 40, "", R"([{"target": "Canvas/Dialog/Log", "component": "CallLog", "handler": "Hit"}])") +
         "]}]}]");
    GameObject& original = Obj("Canvas/Dialog");
    // Taken before the copy is made, so the check after the tap surely reads the original's list.
    CallLog& originalLog = Comp<CallLog>("Canvas/Dialog/Log");
    // The copy goes under the same canvas, and both dialogs stretch over all of it, so the two
    // buttons lie on the same spot.
    GameObject* copy = engine->Instantiate(original, &Obj("Canvas").transform());
    ASSERT_NE(copy, nullptr);
    // With the original switched off, the tap at the centre can reach only the copy's button.
    original.SetActive(false);
    Tap({640, 360});
    EXPECT_TRUE(originalLog.calls.empty());
    // Looked up from the copy's own transform, since the path 'Canvas/Dialog/Log' is the one the
    // original uses.
    auto* copyLog = copy->transform().Find("Log")->gameObject().GetComponent<CallLog>();
    EXPECT_EQ(copyLog->calls, std::vector<std::string>{"Hit"});
}

TEST_F(UiBindingTest, GoneTargetIsLoggedAndTheOtherBindingsStillRun) {
    Load(R"([{"name": "Log", "components": [{"type": "CallLog"}]},
             {"name": "Other", "components": [{"type": "CallLog"}]},
             {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
         ButtonJson("B", 0, 0, 100, 40, "", R"([{"target": "Other", "component": "CallLog", "handler": "Hit"},
                                                {"target": "Log", "component": "CallLog", "handler": "Hit"}])") +
         "]}]");
    // The button still holds its binding to Other. A frame passes before the tap, so the click
    // happens after the target has gone.
    engine->Destroy(&Obj("Other"));
    Frame();
    // Cleared after the destruction, so the warning found below must come from the tap itself.
    Log::ClearLines();
    Tap({640, 360});
    // The binding with the lost target is listed first, so this "Hit" shows that the run goes on
    // past it.
    EXPECT_EQ(Calls(), std::vector<std::string>{"Hit"});
    bool warned = false;
    // The whole line must match, including the path of the button and the name of the handler.
    for (auto& l : Log::Lines()) warned |= l == "'Canvas/B' Button: the binding of 'Hit' has no target";
    EXPECT_TRUE(warned);
}

} // namespace
} // namespace ic::test
