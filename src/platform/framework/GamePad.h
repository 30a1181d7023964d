// The first connected game controller's two sticks, dead zone applied, in -1..1 with y up.
// Reads nothing unless the framework started SDL's game-controller subsystem.
#pragma once

struct GamePadSticks {
    float leftX = 0, leftY = 0;
    float rightX = 0, rightY = 0;
    bool connected = false;
};

GamePadSticks ReadGamePadSticks();
// Closes the controller kept open between reads; the framework calls it at shutdown.
void CloseGamePad();
