// The session's input queue: local players' input each frame and latency statistics.
#pragma once

class CNetInputQueue
{
  public:
    void Update() {}
    void UpdateLatency() {}
};

CNetInputQueue& GetNetInputQueue();
