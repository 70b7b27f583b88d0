// The window's game controller on SDL virtual joysticks: a mapping from the settings file, and SDL's
// own mapping of a joystick that is a game controller, turn its buttons and stick into the pad.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/window.h"
#include "platform/kernel/input_script.h"
#include "platform/system/ctrl.h"
#include "platform/system/settings.h"

namespace in = platform::input;
namespace ps = platform::system;

namespace {

class Controller : public testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  }
  void TearDown() override {
    if (joystick_) SDL_JoystickClose(joystick_);
    SDL_Quit();
    ps::setSettings(ps::defaultSettings());
  }

  // Attaches a virtual joystick and opens it for setting its values; its device index.
  int attach(const SDL_VirtualJoystickDesc& desc) {
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    joystick_ = SDL_JoystickOpen(index);
    EXPECT_NE(joystick_, nullptr) << SDL_GetError();
    return index;
  }

  // What the window does at its event pump.
  static void pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) platform::graphics::handleWindowEvent(e);
  }

  SDL_Joystick* joystick_ = nullptr;
};

TEST_F(Controller, TheSettingsMappingTurnsAPlainJoystickIntoThePad) {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
  desc.naxes = 2;
  desc.nbuttons = 4;
  desc.name = "plain test joystick";
  // The joystick's GUID, from a first attachment that SDL does not take for a game controller.
  int index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0) << SDL_GetError();
  ASSERT_FALSE(SDL_IsGameController(index)) << "SDL should not know this joystick by itself";
  char guid[33];
  SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
  SDL_JoystickDetachVirtual(index);
  // Mappings name a joystick by its GUID without the name's checksum (characters 4-7), as in SDL's
  // database; SDL matches such a mapping to the joystick.
  for (int i = 4; i < 8; ++i) guid[i] = '0';
  std::string errors;
  ps::setSettings(ps::parseSettings(std::string("controller = ") + guid +
                                        ",plain test joystick,a:b2,b:b3,dpup:b0,leftx:a0,lefty:a1\n"
                                        "controller = not a mapping\n"
                                        "button b = triangle\n",
                                    &errors));
  EXPECT_NE(errors.find("not a mapping"), std::string::npos) << "a line without bindings is refused";
  platform::graphics::addControllerMappings();
  // Plugged in again, it is a game controller, and the window opens it.
  index = attach(desc);
  ASSERT_TRUE(SDL_IsGameController(index));
  pump();

  SDL_JoystickSetVirtualButton(joystick_, 2, SDL_PRESSED);  // "a": cross by default
  SDL_JoystickSetVirtualButton(joystick_, 3, SDL_PRESSED);  // "b": triangle by the settings
  SDL_JoystickSetVirtualButton(joystick_, 0, SDL_PRESSED);  // "dpup"
  SDL_JoystickSetVirtualAxis(joystick_, 0, 32767);
  pump();
  in::PadState pad = ps::windowPad();
  EXPECT_EQ(pad.buttons, in::kCross | in::kTriangle | in::kUp);
  EXPECT_EQ(pad.analogX, 255);

  SDL_JoystickSetVirtualButton(joystick_, 2, SDL_RELEASED);
  SDL_JoystickSetVirtualButton(joystick_, 3, SDL_RELEASED);
  SDL_JoystickSetVirtualButton(joystick_, 0, SDL_RELEASED);
  SDL_JoystickSetVirtualAxis(joystick_, 0, 0);
  pump();
  pad = ps::windowPad();
  EXPECT_EQ(pad.buttons, 0u);
  EXPECT_EQ(pad.analogX, 128);
}

TEST_F(Controller, SdlsOwnMappingServesAGameController) {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "virtual game controller";
  const int index = attach(desc);
  ASSERT_TRUE(SDL_IsGameController(index));
  pump();

  SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
  SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_PRESSED);
  SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTY, -32768);
  pump();
  in::PadState pad = ps::windowPad();
  EXPECT_EQ(pad.buttons, in::kStart | in::kRTrigger);
  EXPECT_EQ(pad.analogY, 0);

  SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_START, SDL_RELEASED);
  SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_RELEASED);
  SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTY, 0);
  pump();
  EXPECT_EQ(ps::windowPad().buttons, 0u);
}

}  // namespace
