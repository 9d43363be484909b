// The pool of procedural interface texts, emptied after every rendered frame.
#pragma once

void ResetProcTextPool();
// How many times the pool was reset (tests).
int GetProcTextPoolResetCount();
