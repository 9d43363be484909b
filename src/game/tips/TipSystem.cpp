// The tip service: reading "data/tips.xmlb", the weighted loading-tip pick over the seen
// counters kept in the options record, and the tip lookups by number.
#include "game/tips/TipSystem.h"

#include "core/Random.h"
#include "core/SafeFormat.h"
#include "core/Text.h"
#include "core/UIHandler.h"
#include "core/data/Strings.h"
#include "core/data/XmlbDocument.h"
#include "input/Input.h"

namespace
{
// Fills a table of tips by id and serves texts, titles and a random loading tip from it. The seen
// counters run parallel to the table under the same ids: PickLoadingTip reads them as weights and
// raises the winner's, and GetTipText marks a tip as seen. They live in the system's own array
// until SetSeenCounters points m_pSeen at another.
const SNameValue kTiltHelpNames[] = {
    {"ETILT_HELP_FORWARD", 0}, {"ETILT_HELP_BACK", 1},   {"ETILT_HELP_LEFT", 2},  {"ETILT_HELP_RIGHT", 3},
    {"ETILT_HELP_DOWN", 4},    {"ETILT_HELP_UPDOWN", 5}, {"ETILT_HELP_THROW", 6}, {nullptr, 0},
};

bool IsTipId(int32_t id)
{
    // The unsigned cast turns a negative id into a huge one, so a single comparison rejects both
    // ends.
    return uint32_t(id) < uint32_t(CTipSystem::kTipCount);
}
} // namespace

bool CTipSystem::Load()
{
    XmlbDocument document;
    if (!document.Load("data/tips.xmlb", true, 4, false)) return true;
    XmlbIterator tips;
    for (tips.InitRoot(document, "tips"); tips.IsValid(); tips.Next())
    {
        XmlbIterator tip;
        for (tip.InitFirstChild(tips, "tip"); tip.IsValid(); tip.Next())
        {
            if (!GetStrings().IsForThisPlatform(tip.GetString("platform", ""), false)) continue;
            const int32_t id = tip.GetInt("id", 0);
            if (!IsTipId(id)) continue;
            // A later tip with the same id overwrites all fields of the earlier one.
            STip& record = m_tips[id];

            char title[64];
            FormatString(title, "Tip %03d", int(id));
            record.m_title.Assign(tip.GetString("title", title));
            record.m_text.Assign(tip.GetString("text", ""));
            record.m_uFlags = tip.GetBool("loading", false) ? 1 : 0;
            int32_t tilt = int32_t(kTiltHelpNone);
            if (!LookupValueByName(kTiltHelpNames, tip.GetString("tilt_help", ""), tilt))
                tilt = int32_t(kTiltHelpNone);
            record.m_uTiltHelp = uint32_t(tilt);
        }
    }
    return true;
}

bool CTipSystem::AreLoadingTipsOn()
{
    SUIVarValue value;
    GetUIHandler().Get("show_tips", value);
    if (value.m_uFlags & SUIVarValue::kInteger) return value.m_iValue != 0;
    return true;
}

int32_t CTipSystem::PickLoadingTip(char* buffer, int32_t size)
{
    if (!buffer || size <= 0) return 0;
    // Emptied first, so the early returns below leave a valid empty line.
    buffer[0] = 0;
    if (!AreLoadingTipsOn()) return 0;

    int best = -1;
    float bestWeight = 0.0f;
    for (int id = 0; id < kTipCount; ++id)
    {
        const STip& tip = m_tips[id];
        if (tip.m_text.empty() || !tip.m_text.c_str()[0] || !(tip.m_uFlags & 1)) continue;
        uint32_t divisor = uint32_t(m_pSeen[id]) + 1;
        if (divisor > kMaxWeightDivisor) divisor = kMaxWeightDivisor;
        // An unseen tip draws from 0 to 1, one seen 3 times from 0 to 0.25, and from 19 views on
        // the range stays at 0 to 0.05, so worn tips can still win.
        const float weight = RandomFloatRange(0.0f, 1.0f, false) / float(divisor);
        if (weight > bestWeight)
        {
            best = id;
            bestWeight = weight;
        }
    }
    if (best < 0) return 0;

    // Saturates: a counter that wrapped would make the most-seen tip look unseen.
    if (m_pSeen[best] < 255) ++m_pSeen[best];
    FormatDataText(buffer, size, GetStrings().Get(kLoadingLineText), "s", m_tips[best].m_text.c_str());
    // A keyboard player sees the arrow keys' prompts in place of the pad's.
    GetInput().ReplaceButtonTokens(buffer, size);
    return int32_t(StrLen(buffer));
}

const char* CTipSystem::GetTipText(int32_t id)
{
    if (!IsTipId(id)) return "Tip text out of range";
    // Raises only a zero count; reading a text again does not lower the tip's odds further.
    if (m_pSeen[id] == 0) m_pSeen[id] = 1;
    return m_tips[id].m_text.c_str();
}

const char* CTipSystem::GetTipTitle(int32_t id)
{
    return IsTipId(id) ? m_tips[id].m_title.c_str() : "Tip title out of range";
}

uint32_t CTipSystem::GetSeenCount(int32_t id)
{
    return IsTipId(id) ? m_pSeen[id] : 0;
}

uint32_t CTipSystem::GetTiltHelp(int32_t id)
{
    return IsTipId(id) ? m_tips[id].m_uTiltHelp : 0;
}

void CTipSystem::SetSeenCounters(uint8_t* counters)
{
    // The array is used in place, not copied: it needs kTipCount bytes and must outlive its use
    // here.
    m_pSeen = counters ? counters : m_auOwnSeen;
}

CTipSystem& GetTipSystem()
{
    static CTipSystem system;
    return system;
}
