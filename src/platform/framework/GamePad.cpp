// Game-pad polling through SDL's game-controller API; one controller, opened on first use.
// Hot-plugging is handled by re-opening when the kept controller is detached.
#include "platform/framework/GamePad.h"

#include <SDL.h>

#include <cmath>

namespace {

SDL_GameController* openController = nullptr;

// Stick values inside this fraction of full deflection count as centred, as worn sticks rest off-centre.
constexpr float kDeadZone = 0.24f;

float Axis(SDL_GameController* controller, SDL_GameControllerAxis axis)
{
    const float raw = static_cast<float>(SDL_GameControllerGetAxis(controller, axis)) / 32767.0f;
    const float clamped = raw < -1.0f ? -1.0f : (raw > 1.0f ? 1.0f : raw);
    if (std::fabs(clamped) < kDeadZone)
        return 0.0f;
    return clamped;
}

SDL_GameController* Controller()
{
    if (openController && SDL_GameControllerGetAttached(openController))
        return openController;
    CloseGamePad();
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_IsGameController(i)) {
            openController = SDL_GameControllerOpen(i);
            if (openController)
                break;
        }
    }
    return openController;
}

}  // namespace

GamePadSticks ReadGamePadSticks()
{
    GamePadSticks sticks;
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0)
        return sticks;
    SDL_GameControllerUpdate();
    SDL_GameController* controller = Controller();
    if (!controller)
        return sticks;
    sticks.connected = true;
    sticks.leftX = Axis(controller, SDL_CONTROLLER_AXIS_LEFTX);
    sticks.leftY = -Axis(controller, SDL_CONTROLLER_AXIS_LEFTY);
    sticks.rightX = Axis(controller, SDL_CONTROLLER_AXIS_RIGHTX);
    sticks.rightY = -Axis(controller, SDL_CONTROLLER_AXIS_RIGHTY);
    return sticks;
}

void CloseGamePad()
{
    if (openController) {
        SDL_GameControllerClose(openController);
        openController = nullptr;
    }
}
