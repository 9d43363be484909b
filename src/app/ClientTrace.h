// A record of the application object's start-up and shut-down steps in the order they
// ran, for tests. Off unless a test turns it on; frames are never recorded.
#pragma once

void EnableClientTrace(bool on);
void ClearClientTrace();
int GetClientTraceCount();
// The step's name, "" outside 0..count-1.
const char* GetClientTraceStep(int index);
// Records one step while tracing is on.
void TraceClientStep(const char* name);
