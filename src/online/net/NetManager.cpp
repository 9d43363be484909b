// The network core: processes in priority order, the layer's callbacks on the first
// module, the module's creation, the status and online flag, and the timed messages.
#include "online/net/NetManager.h"

#include <cstdio>
#include <cstring>

#include "core/Clock.h"
#include "core/Report.h"
#include "core/Text.h"
#include "online/NetMenuManager.h"
#include "online/net/NetModule.h"
#include "online/session/NetPlayManager.h"

// Drives the network layer once a frame through a priority list of callbacks that all work on the
// first module. Init registers the six layer steps, CreateModule supplies the module they act on,
// and Run walks the list; without a module the steps do nothing. The process entries live in a
// fixed array whose addresses serve as handles, while the list only orders them. Timed messages,
// module ticks and FlushFor share the time that Now returns.
CNetManager::CNetManager() = default;

float CNetManager::Now() const
{
    if (m_pTime) return m_pTime();
    const float reading = GetClock().GetSeconds(false);
    // Keeps time from running backwards when the clock is reset. If the last result was 100 and
    // the clock now reads 0, the offset becomes 100 and the result stays 100; a later reading of 2
    // gives 102.
    if (reading + m_fClockRewound < m_fLastClockTime) m_fClockRewound = m_fLastClockTime - reading;
    m_fLastClockTime = reading + m_fClockRewound;
    return m_fLastClockTime;
}

bool CNetManager::Init()
{
    if (m_bInitialized) return true;
    m_bInitialized = true;
    for (NetProcess*& handle : m_apLayer)
    {
        UnregisterNetProcess(handle);
        handle = nullptr;
    }
    m_apLayer[0] = RegisterNetProcess(TickProcess, this, kPriorityTick);
    m_apLayer[1] = RegisterNetProcess(SweepProcess, this, kPrioritySweep);
    m_apLayer[2] = RegisterNetProcess(ReceiveProcess, this, kPriorityReceive);
    m_apLayer[3] = RegisterNetProcess(DispatchProcess, this, kPriorityDispatch);
    m_apLayer[4] = RegisterNetProcess(DeliverProcess, this, kPriorityDeliver);
    m_apLayer[5] = RegisterNetProcess(FlushProcess, this, kPriorityFlush);
    m_bRunning = true;
    return true;
}

void CNetManager::Shutdown()
{
    if (!m_bInitialized) return;
    // The pre-process goes first and the modules are stopped before the process table is wiped.
    // The factory, status code and timed messages are left as they are.
    SetPreProcess(nullptr, nullptr);
    while (CNetModule* module = GetModule())
        DestroyModule(module);
    m_modules.Clear();
    m_processes.Clear();
    for (NetProcess& process : m_aProcesses)
        process = NetProcess{};
    for (NetProcess*& handle : m_apLayer)
        handle = nullptr;
    m_bInitialized = false;
    m_bSession = false;
    m_bRunning = false;
}

NetProcess* CNetManager::TakeProcess(void (*function)(void*), void* context)
{
    // The pre-process takes its entry from this same array, so it uses up one of the 25 although
    // CountProcesses doesn't include it.
    for (NetProcess& process : m_aProcesses)
        if (!process.m_bUsed)
        {
            process = NetProcess{function, context, true};
            return &process;
        }
    return nullptr;
}

NetProcess* CNetManager::RegisterNetProcess(void (*function)(void*), void* context, uint32_t priority)
{
    if (!function) return nullptr;
    NetProcess* process = TakeProcess(function, context);
    if (!process) return nullptr;
    // The entry is only reserved at this point. If the shared node pool has no node left, it is
    // given back, or it would stay used without ever running. Equal priorities run in order of
    // registration.
    if (!m_processes.InsertDescending(process, priority))
    {
        *process = NetProcess{};
        return nullptr;
    }
    return process;
}

void CNetManager::UnregisterNetProcess(NetProcess* handle)
{
    // Null, a pointer outside the array and a handle already released are all ignored. A reused
    // entry has the same address, so a stale handle would remove its new owner.
    if (!handle || handle < m_aProcesses || handle >= m_aProcesses + kMaxProcesses || !handle->m_bUsed)
        return;
    m_processes.RemoveElement(handle);
    *handle = NetProcess{};
}

void CNetManager::SetPreProcess(void (*function)(void*), void* context)
{
    if (function)
    {
        // While a pre-process is installed, another one is not taken; it has to be cleared with a
        // null function first.
        if (!m_pPreProcess) m_pPreProcess = TakeProcess(function, context);
        return;
    }
    if (m_pPreProcess) *m_pPreProcess = NetProcess{};
    m_pPreProcess = nullptr;
}

void CNetManager::Run()
{
    if (m_pPreProcess && m_pPreProcess->m_pFunction) m_pPreProcess->m_pFunction(m_pPreProcess->m_pContext);
    // This and the pre-process run even while the core is paused. An empty slot has expiry 0, so
    // it counts as expired once time is above 0 and the current slot moves on by one each frame
    // until it meets a live message.
    if (Now() > m_aSlots[m_iCurrentSlot].m_fExpiry) ClearTimedMessage(nullptr);
    if (!m_bRunning) return;
    // A process may unregister itself while it runs, because the list's cursor has already moved
    // past it. A process must not start another walk of this list.
    for (NetProcess* process = m_processes.FirstElement(); process; process = m_processes.NextElement())
        process->m_pFunction(process->m_pContext);
    // The host's upkeep of the network menu pause once no player is left in it.
    CNetMenuManager& menus = GetNetMenuManager();
    if (GetNetPlayManager().IsHost() && menus.IsMenuPaused() && !menus.AnyPlayerLoaded()) menus.HostMenuUpkeep();
}

CNetModule* CNetManager::GetModule() const
{
    auto* node = m_modules.Head();
    return node ? node->Get() : nullptr;
}

void CNetManager::TickProcess(void* context)
{
    CNetManager* core = static_cast<CNetManager*>(context);
    if (CNetModule* module = core->GetModule()) module->Tick(core->Now());
}
void CNetManager::SweepProcess(void* context)
{
    if (CNetModule* module = static_cast<CNetManager*>(context)->GetModule()) module->RemoveDeadNodes();
}
void CNetManager::ReceiveProcess(void* context)
{
    if (CNetModule* module = static_cast<CNetManager*>(context)->GetModule()) module->Receive();
}
void CNetManager::DispatchProcess(void* context)
{
    if (CNetModule* module = static_cast<CNetManager*>(context)->GetModule()) module->DispatchMessages();
}
void CNetManager::DeliverProcess(void* context)
{
    if (CNetModule* module = static_cast<CNetManager*>(context)->GetModule()) module->DeliverReliable();
}
void CNetManager::FlushProcess(void* context)
{
    CNetManager* core = static_cast<CNetManager*>(context);
    if (CNetModule* module = core->GetModule()) core->RunFlush(*module);
}

void CNetManager::RunFlush(CNetModule& module)
{
    ++m_uFlushFrames;
    // With a frequency of 3 the module flushes at counts 3, 6, 9 and so on. FlushFor advances the
    // same counter.
    if (m_iPacketFrequency <= 1 || m_uFlushFrames % uint32_t(m_iPacketFrequency) == 0) module.Flush();
}

void CNetManager::FlushFor(float seconds)
{
    CNetModule* module = GetModule();
    // Written as a negated comparison so that NaN is refused as well as zero and negative times.
    if (!module || !(seconds > 0.0f)) return;
    const float start = Now();
    while (Now() - start < seconds)
    {
        RunFlush(*module);
        const float tick = Now();
        module->Tick(tick);
        // Spins for about a sixtieth of a second, blocking the caller; 0.1 seconds takes about
        // seven rounds. Only flush and tick run meanwhile, and the loop ends only if the time
        // source advances.
        while (Now() - tick < 0.0166f)
        {
        }
    }
}

void CNetManager::SetPacketFrequency(int32_t frequency)
{
    // The lower bound also keeps the divisor in RunFlush from being zero: 0 becomes 1 and 9
    // becomes 5.
    m_iPacketFrequency = frequency < 1 ? 1 : frequency > 5 ? 5 : frequency;
}

CNetModule* CNetManager::CreateModule(const SNetModuleConfig& config)
{
    if (!m_modules.Empty()) return nullptr;
    if (!m_pFactory)
    {
        ReportError("network module \"%s\" not created: no network platform is installed", config.m_szName);
        return nullptr;
    }
    CNetModule* module = m_pFactory->Create(config);
    if (!module) return nullptr;
    // The module is listed only after it has started. If either step fails, Stop is called even
    // when Start returned false, and the factory takes the module back.
    if (!module->Start() || !m_modules.Append(module))
    {
        module->Stop();
        m_pFactory->Destroy(module);
        return nullptr;
    }
    return module;
}

void CNetManager::DestroyModule(CNetModule* module)
{
    if (!module || !m_modules.FindElement(module)) return;
    // Stop runs while the module is still listed, so GetModule still finds it during the call.
    module->Stop();
    m_modules.RemoveElement(module);
    if (m_pFactory) m_pFactory->Destroy(module);
}

bool CNetManager::IsOverBudget() const
{
    // The module's volume record is never fed, so the budget never stops a flush.
    const CNetModule* module = GetModule();
    return module && module->GetVolume().BytesInLastSecond(module->GetTime()) >= m_uByteBudget;
}

void CNetManager::PostTimedMessage(const char* text, int32_t priority, float seconds, bool animated)
{
    if (!text) return;
    for (uint32_t i = 0; i < kTimedSlots; ++i)
    {
        STimedSlot& slot = m_aSlots[(uint32_t(m_iCurrentSlot) + i) % kTimedSlots];
        // Takes the first slot from the current one on that is empty or has a lower priority; if
        // all three hold equal or higher ones, the message is dropped. With priority 5 in current
        // slot 1, priority 2 in slot 2 and slot 0 empty, a post of priority 3 overwrites slot 2.
        if (slot.m_szText[0] && slot.m_iPriority >= priority) continue;
        strcpy_Safe(slot.m_szText, text, int32_t(kTextSize));
        slot.m_iPriority = priority;
        slot.m_fDuration = seconds;
        slot.m_bAnimated = animated;
        slot.m_fExpiry = Now() + seconds;
        return;
    }
}

void CNetManager::ClearTimedMessage(const char* text)
{
    STimedSlot& current = m_aSlots[m_iCurrentSlot];
    // A text that the current message doesn't contain clears the matching slots elsewhere and
    // leaves the current slot in place. Null, or a text found in the current message, clears that
    // one alone and moves on.
    if (text && !(current.m_szText[0] && strstr(current.m_szText, text)))
    {
        for (STimedSlot& slot : m_aSlots)
            if (slot.m_szText[0] && strstr(slot.m_szText, text)) slot = STimedSlot{};
        return;
    }
    current = STimedSlot{};
    m_iCurrentSlot = (m_iCurrentSlot + 1) % int32_t(kTimedSlots);
    STimedSlot& next = m_aSlots[m_iCurrentSlot];
    const float now = Now();
    // A waiting message gets its full duration again if it hasn't expired by its turn. One posted
    // at 10 for 3 seconds expires at 13: reached at 12 it runs until 15, but reached at 20 it is
    // cleared by the next Run.
    if (next.m_szText[0] && !(now > next.m_fExpiry)) next.m_fExpiry = now + next.m_fDuration;
}

const char* CNetManager::GetCurrentMessage()
{
    const STimedSlot& slot = m_aSlots[m_iCurrentSlot];
    if (!slot.m_szText[0]) return nullptr;
    if (!slot.m_bAnimated) return slot.m_szText;
    // The limit of 252 leaves room for three dots and the terminator in the 256-byte buffer. The
    // next animated call overwrites the returned text.
    strcpy_Safe(m_szAnimated, slot.m_szText, 252);
    const float now = Now();
    // The count changes each second: at 7.4 it is 7 % 3 + 1, so two dots. Times of zero or less
    // give one dot and avoid converting a negative float to unsigned.
    const int32_t dots = (now > 0.0f ? int32_t(uint32_t(now) % 3u) : 0) + 1;
    const size_t length = strlen(m_szAnimated);
    for (int32_t i = 0; i < dots; ++i)
        m_szAnimated[length + size_t(i)] = '.';
    m_szAnimated[length + size_t(dots)] = 0;
    return m_szAnimated;
}

const char* CNetManager::GetSlotText(int32_t slot) const
{
    return slot >= 0 && slot < int32_t(kTimedSlots) ? m_aSlots[slot].m_szText : "";
}

int32_t CNetManager::GetSlotPriority(int32_t slot) const
{
    return slot >= 0 && slot < int32_t(kTimedSlots) ? m_aSlots[slot].m_iPriority : 0;
}

void CNetManager::SetSlot(int32_t slot, const char* text, int32_t priority, float seconds)
{
    if (slot < 0 || slot >= int32_t(kTimedSlots) || !text) return;
    STimedSlot& entry = m_aSlots[slot];
    // Overwrites the slot whatever its priority and doesn't make it the current one.
    strcpy_Safe(entry.m_szText, text, int32_t(kTextSize));
    entry.m_iPriority = priority;
    entry.m_fDuration = seconds;
    entry.m_bAnimated = false;
    entry.m_fExpiry = Now() + seconds;
}

CNetManager& GetNetManager()
{
    static CNetManager s_object;
    return s_object;
}

// Platform requests -------------------------------------------------------------------

bool CNetManager::CheckLocalUser(int32_t slot, uint64_t user)
{
    SPlatformRequest* free = nullptr;
    SPlatformRequest* entry = nullptr;
    for (SPlatformRequest& request : m_aRequests)
    {
        if (request.m_bUsed && request.m_uKind == kRequestLocalUser && request.m_uUser == user)
        {
            entry = &request;
            break;
        }
        // Only remembers the first free entry and keeps looking, since a match may come later;
        // stopping here could store the same user twice.
        if (!request.m_bUsed && !free) free = &request;
    }
    if (!entry) entry = free;
    // A full table keeps the requests it holds.
    if (!entry) return false;
    entry->m_bUsed = true;
    entry->m_uKind = kRequestLocalUser;
    entry->m_uUser = user;
    entry->m_iSlot = slot;
    // Renewing a request stamps it with the present generation. A slot outside 0 to 3 gets 0, the
    // same value as a slot never advanced.
    entry->m_uGeneration = GetRequestGeneration(slot);
    return false;
}

void CNetManager::AdvanceRequestGeneration(int32_t slot)
{
    if (slot < 0 || slot >= kRequestSlots) return;
    uint32_t& generation = m_auRequestGeneration[slot];
    // Wraps from 0x0FFFFFFF to 1 and not to 0, so 0 stays the mark of a slot that was never
    // advanced.
    generation = generation + 1 > kMaxRequestGeneration ? 1 : generation + 1;
}

uint32_t CNetManager::GetRequestGeneration(int32_t slot) const
{
    return slot >= 0 && slot < kRequestSlots ? m_auRequestGeneration[slot] : 0;
}

const CNetManager::SPlatformRequest* CNetManager::FindPlatformRequest(uint32_t kind, uint64_t user) const
{
    for (const SPlatformRequest& request : m_aRequests)
        if (request.m_bUsed && request.m_uKind == kind && request.m_uUser == user) return &request;
    return nullptr;
}

int32_t CNetManager::GetPlatformRequestCount() const
{
    int32_t count = 0;
    for (const SPlatformRequest& request : m_aRequests)
        count += request.m_bUsed ? 1 : 0;
    return count;
}
