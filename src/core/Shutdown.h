// Shut-down callbacks: heap singletons register the function that frees them; the
// application runs them in reverse order at the end of its shut-down.
#pragma once

using ShutdownCallbackFn = void (*)();

// At most 32 callbacks are kept; further registrations are refused (false).
bool RegisterShutdownCallback(ShutdownCallbackFn callback);

// Runs every registered callback, the last registered first, and forgets them.
void RunShutdownCallbacks();
