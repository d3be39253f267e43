// A virtual SDL game controller driven through SDL's own event queue.
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

namespace ic {
namespace {

class VirtualGamepad : public ::testing::Test {
  protected:
    void SetUp() override {
        // Skips the test where SDL cannot start. TearDown still runs then, with device at -1.
        if (SDL_Init(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << SDL_GetError();
        const char* dir = std::getenv("IC_ASSETS_DIR");
        ASSERT_TRUE(input.LoadConfig(std::string(dir ? dir : IC_SOURCE_DIR "/assets") + "/input.json"));
        // Asks for the full set of controller axes and buttons, so SDL's controller constants
        // serve as indices below. There are no hats, and the D-pad arrives as buttons.
        device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(device, 0) << SDL_GetError();
        // The attach event has to reach the input module, which opens the controller. SDL finds a
        // joystick by instance id only while it is open, so the lookup below depends on this.
        Pump();
        ASSERT_EQ(input.gamepadCount(), 1) << "the controller was announced and opened";
        joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
        ASSERT_NE(joystick, nullptr);
    }
    void TearDown() override {
        input.ShutdownDevices();
        // The test sets device back to -1 after unplugging it, so it is not detached twice.
        if (device >= 0) SDL_JoystickDetachVirtual(device);
        SDL_Quit();
    }
    // Lets SDL turn state changes into events and hands them to the input module, then starts a frame.
    void Pump() {
        SDL_JoystickUpdate();
        SDL_PumpEvents();
        SDL_Event e;
        while (SDL_PollEvent(&e)) input.HandleSdlEvent(e);
        input.EndFrame();
        input.BeginFrame(1.0f / 60);
    }
    Input input;
    int device = -1;
    SDL_Joystick* joystick = nullptr;
};

TEST_F(VirtualGamepad, ButtonsSticksAndDpadArriveAsNamedInputs) {
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1);
    // SDL reports a stick pushed up as negative and -32768 is the axis minimum, yet "Vertical"
    // must read +1.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    Pump();
    EXPECT_TRUE(input.GetButtonDown("Jump"));
    EXPECT_TRUE(input.GetButton("xbox a button"));
    EXPECT_EQ(input.GetAxis("Dpad down button"), -1.0f);
    EXPECT_FLOAT_EQ(input.GetAxis("Vertical"), 1.0f);

    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 0);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0);
    Pump();
    EXPECT_TRUE(input.GetButtonUp("Jump"));
    EXPECT_EQ(input.GetAxis("Dpad down button"), 0.0f);

    SDL_JoystickDetachVirtual(device);
    device = -1;
    Pump();
    Pump();
    EXPECT_EQ(input.gamepadCount(), 0);
    // The stick was never centred before the unplugging, so the axis has to fall to 0 because the
    // device is gone.
    EXPECT_EQ(input.GetAxis("Vertical"), 0.0f);
}

} // namespace
} // namespace ic
