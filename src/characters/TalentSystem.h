// The talent system's lifetime as the application shell sees it.
#pragma once

// Destroys the talent system's heap state and forgets it.
void DestroyTalentSystem();
