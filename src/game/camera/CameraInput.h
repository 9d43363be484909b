// The game frame's camera steps: feeding the camera from the players' sticks and the
// party, and handing its view to the main playfield.
#pragma once

struct SCameraInputState
{
    float m_fPreviousX = 0.0f;
    float m_fPreviousY = 0.0f;
};

// Sums the counted players' sticks, sets the goal point from the party and runs the
// camera's frame update.
void RunCameraInput(SCameraInputState& state);
// The camera matrix, field of view and look-at point to the main playfield.
void HandCameraToPlayfield();
