// Shared set-up of the UI tests: an engine with the UI types, an input module
// driven by the frame, and a behaviour that records the handler calls it gets.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/spinner.h"
#include "engine/input/input.h"
#include "engine/render/render_subsystem.h"
#include "engine/ui/ui.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace ic::test {

// Handlers of every argument kind; each call appends one line to `calls`.
class CallLog : public Behaviour {
  public:
    std::vector<std::string> calls;
    void Hit() { calls.push_back("Hit"); }
    void HitInt(int v) { calls.push_back("Int " + std::to_string(v)); }
    void HitFloat(float v) {
        std::ostringstream s;
        s << "Float " << v;
        calls.push_back(s.str());
    }
    void HitText(std::string v) { calls.push_back("Text " + v); }
    void HitBool(bool v) { calls.push_back(v ? "Bool true" : "Bool false"); }
    void HitObject(GameObject* o) { calls.push_back("Object " + (o ? o->name : std::string("null"))); }

    static void Register() {
        Registry::Get()
            .Component<CallLog>("CallLog")
            .Handler("Hit", &CallLog::Hit)
            .Handler("HitInt", &CallLog::HitInt)
            .Handler("HitFloat", &CallLog::HitFloat)
            .Handler("HitText", &CallLog::HitText)
            .Handler("HitBool", &CallLog::HitBool)
            .Handler("HitObject", &CallLog::HitObject);
    }
};

// Starts and ends the input module's frame around the engine's frame.
class InputDriver : public Subsystem {
  public:
    explicit InputDriver(Input& input) : input_(input) {}
    const char* name() const override { return "test input"; }
    void BeginFrame() override { input_.BeginFrame(1.0f / 60); }
    void EndFrame() override { input_.EndFrame(); }

  private:
    Input& input_;
};

class UiTest : public ::testing::Test {
  public:
    void SetUp() override {
        Log::SetStderrLevel(LogLevel::Error);
        Assets::SetRoot(std::string(IC_SOURCE_DIR) + "/assets");
        engine = std::make_unique<Engine>();
        RegisterRenderTypes(); // the sample scene has a camera and a mesh
        ui::RegisterUITypes();
        Spinner::Register();
        CallLog::Register();
        engine->AddSubsystem(std::make_unique<InputDriver>(input));
        AddSubsystemsBeforeUI();
        ui = engine->AddSubsystem(std::make_unique<ui::UISubsystem>(*engine, &input));
        ui->SetHeadlessScreenSize(1280, 720);
        input.SetScreenSize(1280, 720);
    }
    void TearDown() override { engine.reset(); }
    virtual void AddSubsystemsBeforeUI() {}

    void Load(const std::string& objectsJson) {
        std::string err;
        ASSERT_TRUE(engine->LoadSceneFromText("{\"objects\": " + objectsJson + "}", "Test", err)) << err;
    }
    std::string LoadError(const std::string& objectsJson) {
        std::string err;
        EXPECT_FALSE(engine->LoadSceneFromText("{\"objects\": " + objectsJson + "}", "Test", err));
        return err;
    }
    void Frame() { engine->Tick(1.0f / 60); }
    // A finger lands and lifts (one frame each), at screen pixels with the origin bottom-left.
    void Tap(Vec2 down, Vec2 up, int finger = 0) {
        input.InjectTouch(finger, TouchPhase::Began, down.x, down.y);
        Frame();
        input.InjectTouch(finger, TouchPhase::Ended, up.x, up.y);
        Frame();
    }
    void Tap(Vec2 at) { Tap(at, at); }

    GameObject& Obj(const std::string& path) {
        GameObject* o = nullptr;
        for (GameObject* g : engine->allObjects())
            if (g->transform().path() == path) o = g;
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    template <class T> T& Comp(const std::string& path) {
        T* c = Obj(path).GetComponent<T>();
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }
    std::vector<std::string>& Calls(const std::string& path = "Log") { return Comp<CallLog>(path).calls; }

    Input input;
    std::unique_ptr<Engine> engine;
    ui::UISubsystem* ui = nullptr;
};

// JSON of a button object: fixed size, anchored at the canvas centre plus `pos`,
// clicking calls CallLog.Hit on "Log" (or the given bindings).
inline std::string ButtonJson(const std::string& name, float x, float y, float w = 100, float h = 40,
                              const std::string& extraFields = "",
                              const std::string& onClick = R"([{"target": "Log", "component": "CallLog", "handler": "Hit"}])") {
    std::ostringstream s;
    s << R"({"name": ")" << name << R"(", "components": [)"
      << R"({"type": "UIRect", "fields": {"anchoredPosition": [)" << x << ", " << y << R"(], "sizeDelta": [)" << w
      << ", " << h << "]}},"
      << R"({"type": "Image"},)"
      << R"({"type": "Button", "fields": {"onClick": )" << onClick << extraFields << "}}]}";
    return s.str();
}

} // namespace ic::test
