// padkit.h - SDL's virtual controllers for the tests of the real SDL back end: plugged in with a
// mapping of their own, and played from a script that moves on one step each time the back
// end has seen the step before.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace tiltblox::testing {

// The controller's buttons as the game-controller layer names them, on raw button numbers
// that differ from those names, so that only the mapping makes them right.
struct RawButton {
    SDL_GameControllerButton button;
    int raw;
    const char* name;
};
constexpr RawButton rawButtons[] = {
    {SDL_CONTROLLER_BUTTON_START, 0, "start"},        {SDL_CONTROLLER_BUTTON_BACK, 1, "back"},
    {SDL_CONTROLLER_BUTTON_Y, 2, "y"},                {SDL_CONTROLLER_BUTTON_X, 3, "x"},
    {SDL_CONTROLLER_BUTTON_B, 4, "b"},                {SDL_CONTROLLER_BUTTON_A, 5, "a"},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 6, "rightshoulder"},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 7, "leftshoulder"},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, 8, "dpup"},       {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 9, "dpdown"},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 10, "dpleft"},  {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 11, "dpright"},
};
constexpr int rawButtonCount = 12;

inline int rawOf(SDL_GameControllerButton button) {
    for (const RawButton& b : rawButtons)
        if (b.button == button) return b.raw;
    ADD_FAILURE() << "button without a raw number";
    return 0;
}

// One step of a script: a button goes down or up, or one of the left stick's axes moves.
struct PadStep {
    enum Kind { down, up, stickX, stickY } kind;
    SDL_GameControllerButton button = SDL_CONTROLLER_BUTTON_INVALID;
    int value = 0;
};
inline PadStep press(SDL_GameControllerButton button) { return PadStep{PadStep::down, button, 0}; }
inline PadStep lift(SDL_GameControllerButton button) { return PadStep{PadStep::up, button, 0}; }
inline PadStep stick(int value) { return PadStep{PadStep::stickX, SDL_CONTROLLER_BUTTON_INVALID, value}; }
inline PadStep stickY(int value) { return PadStep{PadStep::stickY, SDL_CONTROLLER_BUTTON_INVALID, value}; }

// A virtual controller, attached on construction (the joystick layer is started for it).
class VirtualPad {
public:
    VirtualPad() {
        EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        // A plain joystick, which only the mapping makes a game controller. The mapping is
        // known before the device comes, as for a controller in SDL's own list: the device is
        // attached once to learn its name for the mapping, then again.
        index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 6, rawButtonCount, 0);
        EXPECT_GE(index_, 0) << SDL_GetError();
        char guid[64];
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index_), guid, sizeof guid);
        for (int i = 4; i < 8; ++i) guid[i] = '0';  // mappings name the device without its name's checksum
        std::string mapping = std::string(guid) + ",Test Pad,";
        for (const RawButton& b : rawButtons) mapping += std::string(b.name) + ":b" + std::to_string(b.raw) + ",";
        mapping += "leftx:a0,lefty:a1,rightx:a2,righty:a3,lefttrigger:a4,righttrigger:a5,";
        EXPECT_GE(SDL_GameControllerAddMapping(mapping.c_str()), 0) << SDL_GetError();
        SDL_JoystickDetachVirtual(index_);
        index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 6, rawButtonCount, 0);
        EXPECT_GE(index_, 0) << SDL_GetError();
        joystick_ = SDL_JoystickOpen(index_);
        EXPECT_NE(joystick_, nullptr) << SDL_GetError();
        id_ = SDL_JoystickInstanceID(joystick_);
    }
    ~VirtualPad() {
        stopWatching();
        unplug();
    }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    void unplug() {
        if (!joystick_) return;
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        SDL_JoystickDetachVirtual(deviceIndex());
    }

    // Sets the state at once; the back end sees it at its next look at the devices.
    void apply(const PadStep& step) {
        if (step.kind == PadStep::stickX || step.kind == PadStep::stickY)
            SDL_JoystickSetVirtualAxis(joystick_, step.kind == PadStep::stickX ? 0 : 1, static_cast<Sint16>(step.value));
        else
            SDL_JoystickSetVirtualButton(joystick_, rawOf(step.button), step.kind == PadStep::down ? 1 : 0);
    }

    // Plays the steps: the first now, each next one once the back end has taken the event of
    // the one before (from an event watch, so on the back end's own thread, in order).
    void play(const std::vector<PadStep>& steps) {
        steps_ = steps;
        next_ = 0;
        if (!watching_) SDL_AddEventWatch(&VirtualPad::watch, this);
        watching_ = true;
        advance();
    }
    bool scriptDone() const { return next_ >= steps_.size(); }

    SDL_JoystickID id() const { return id_; }

    // Called from the event watch on the back end's thread, for each event of the script,
    // before the next step: a look at the back end in the middle of a wait.
    std::function<void()> onEachEvent;

private:
    int deviceIndex() const {
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id_) return i;
        return -1;
    }

    void advance() {
        if (next_ < steps_.size()) apply(steps_[next_++]);
    }

    static int SDLCALL watch(void* self, SDL_Event* event) {
        auto* pad = static_cast<VirtualPad*>(self);
        const bool button = (event->type == SDL_CONTROLLERBUTTONDOWN || event->type == SDL_CONTROLLERBUTTONUP) &&
                            event->cbutton.which == pad->id_;
        const bool axis = event->type == SDL_CONTROLLERAXISMOTION && event->caxis.which == pad->id_ &&
                          (event->caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || event->caxis.axis == SDL_CONTROLLER_AXIS_LEFTY);
        if ((button || axis) && pad->next_ > 0) {
            if (pad->onEachEvent) pad->onEachEvent();
            pad->advance();
        }
        return 1;
    }

    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID id_ = -1;
    std::vector<PadStep> steps_;
    size_t next_ = 0;
    bool watching_ = false;

public:
    void stopWatching() {
        if (watching_) SDL_DelEventWatch(&VirtualPad::watch, this);
        watching_ = false;
    }
};

}  // namespace tiltblox::testing
