// The null backend's scene-call record: one ring of the newest calls per kind, each call
// stamped with the frame it was made in.
#include <cstdio>
#include <mutex>

#include "gap/Window.h"

namespace Gap
{
namespace Display
{
namespace
{
struct SSceneCallRing
{
    igSceneCall m_calls[kSceneCallsKept];
    uint32_t m_total = 0;
};

struct SSceneCallRecord
{
    // The loading thread updates the menus while the main thread loads: both may record.
    std::mutex m_lock;
    SSceneCallRing m_rings[kSceneCallKinds];
    uint32_t m_frame = 0;
};

// Never destroyed: models let go at exit may still report their calls.
SSceneCallRecord& Record()
{
    static SSceneCallRecord* s_record = new SSceneCallRecord;
    return *s_record;
}

bool IsKind(igSceneCallKind kind)
{
    return kind >= 0 && kind < kSceneCallKinds;
}
} // namespace

void igRecordSceneCall(const igSceneCall& call)
{
    if (!IsKind(call.m_kind)) return;
    SSceneCallRecord& record = Record();
    std::lock_guard<std::mutex> hold(record.m_lock);
    SSceneCallRing& ring = record.m_rings[call.m_kind];
    igSceneCall& slot = ring.m_calls[ring.m_total % uint32_t(kSceneCallsKept)];
    slot = call;
    slot.m_frame = record.m_frame;
    ++ring.m_total;
}

uint32_t igGetSceneCallTotal(igSceneCallKind kind)
{
    if (!IsKind(kind)) return 0;
    SSceneCallRecord& record = Record();
    std::lock_guard<std::mutex> hold(record.m_lock);
    return record.m_rings[kind].m_total;
}

int32_t igGetSceneCallCount(igSceneCallKind kind)
{
    const uint32_t total = igGetSceneCallTotal(kind);
    return total < uint32_t(kSceneCallsKept) ? int32_t(total) : kSceneCallsKept;
}

bool igGetSceneCall(igSceneCallKind kind, int32_t index, igSceneCall& out)
{
    if (!IsKind(kind) || index < 0) return false;
    SSceneCallRecord& record = Record();
    std::lock_guard<std::mutex> hold(record.m_lock);
    const SSceneCallRing& ring = record.m_rings[kind];
    const uint32_t kept = ring.m_total < uint32_t(kSceneCallsKept) ? ring.m_total : uint32_t(kSceneCallsKept);
    if (uint32_t(index) >= kept) return false;
    out = ring.m_calls[(ring.m_total - kept + uint32_t(index)) % uint32_t(kSceneCallsKept)];
    return true;
}

uint32_t igGetSceneCallFrame()
{
    SSceneCallRecord& record = Record();
    std::lock_guard<std::mutex> hold(record.m_lock);
    return record.m_frame;
}

void igClearSceneCalls()
{
    SSceneCallRecord& record = Record();
    std::lock_guard<std::mutex> hold(record.m_lock);
    for (SSceneCallRing& ring : record.m_rings)
        ring.m_total = 0;
}

void igEndSceneCallFrame()
{
    SSceneCallRecord& record = Record();
    std::lock_guard<std::mutex> hold(record.m_lock);
    ++record.m_frame;
}

void igCopySceneCallName(char (&field)[igSceneCall::kNameSize], const char* name)
{
    std::snprintf(field, sizeof(field), "%s", name ? name : "");
}
} // namespace Display
} // namespace Gap
