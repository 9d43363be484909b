// Rich presence: the six maps of "data/RichPresence.xmlb", the selections and the
// publishing pass.
#include "online/platform/RichPresence.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/Clock.h"
#include "core/Text.h"
#include "core/data/XmlbDocument.h"
#include "game/players/Multiplayer.h"
#include "input/Input.h"
#include "online/platform/ProfileInfo.h"
#include "online/platform/SteamWrapper.h"

namespace
{
// No interned text has this handle: pool offsets stay far below it.
constexpr uint32_t kUnknownHandle = 0xFFFFFFFFu;
} // namespace

// Works in one pass over the format and never scans an inserted text again, so a "%s" inside a
// mission name comes out literally. With size 8, "On %s" and "Rooftops" give "On Roof": three
// characters from the format, four from the text, then the terminator.
void FillPresenceText(char* out, int32_t size, const char* format, const char* first, const char* second)
{
    if (!out || size <= 0) return;
    int32_t n = 0;
    int32_t filled = 0;
    auto put = [&](char c)
    {
        // Characters past the limit are dropped while the loops run on, so n stays at most size -
        // 1 and the terminator written at the end has its place.
        if (n < size - 1) out[n++] = c;
    };
    for (const char* c = format ? format : ""; *c; ++c)
    {
        if (c[0] == '%' && c[1] == 's' && filled < 2)
        {
            // The first placeholder takes first, the second takes second; a null text inserts
            // nothing but still uses up its placeholder.
            const char* text = filled++ == 0 ? first : second;
            for (const char* t = text ? text : ""; *t; ++t)
                put(*t);
            ++c;
            continue;
        }
        put(*c);
    }
    out[n] = 0;
}

handle_str<0> CRichPresence::Lookup(const char* name)
{
    const handle_str<0> handle = handle_str<0>::Find(name);
    // A missing text and an empty name both come back as an empty handle. Marking the missing one
    // keeps an unknown name from matching an entry stored under the empty handle.
    if (name && name[0] && handle.empty()) return handle_str<0>::FromValue(kUnknownHandle);
    return handle;
}

int32_t CRichPresence::FindId(const IdMap& map, handle_str<0> name)
{
    const uint32_t at = map.find(name);
    // An unknown name and an entry whose id is 0 give the same result; a caller that must tell
    // them apart has to search the map itself, as SetPlayerPresence does.
    return at == quib::null_index ? 0 : map.value(at);
}

const char* CRichPresence::FindText(const TextMap& map, int32_t id)
{
    const uint32_t at = map.find(id);
    return at == quib::null_index ? nullptr : map.value(at).c_str();
}

int32_t CRichPresence::PrimarySlot()
{
    const int32_t primary = GetMultiplayer().GetPrimaryController();
    return primary < 0 ? -1 : GetInput().GetPlayerForController(primary);
}

void CRichPresence::Begin()
{
    // -1 stands for nothing selected. An unknown name selects 0, so even that counts as a change
    // after this reset. It runs before the document is read, so a failed load resets the
    // selections too.
    m_iStatus = -1;
    m_iMission = -1;
    for (int32_t i = 0; i < kSlots; ++i)
        m_aiCharacters[i] = m_aiValues[i] = -1;
}

void CRichPresence::ReadDocument(const XmlbDocument& document)
{
    const XmlbNode* root = document.GetRootNode();
    // Another root name leaves the maps empty, yet the callers still go on to Finish; BuildText
    // then answers "?".
    if (!root || strcasecmp(root->GetName(), "richpresence") != 0) return;
    for (const XmlbNode* node = root->GetFirstChild(); node; node = node->GetNextSibling())
    {
        if (strcasecmp(node->GetName(), "presence") != 0) continue;
        const char* idText = node->FindAttribute("id");
        // The id keeps its low 16 bits, so 65537 would be stored as 1; a missing id counts as 0.
        const int32_t id = int16_t(idText ? atoi(idText) : 0);
        const handle_str<0> name(node->FindAttribute("cmd"));
        const handle_str<0> text(node->FindAttribute("data"));
        // A full map refuses the entry.
        if (node->FindAttribute("mission"))
        {
            m_missionIds.insert(name, id);
            m_missionTexts.insert(id, text);
        }
        if (node->FindAttribute("status"))
        {
            m_statusIds.insert(name, id);
            m_statusTexts.insert(id, text);
        }
        if (node->FindAttribute("character"))
        {
            m_characterIds.insert(name, id);
            m_characterTexts.insert(id, text);
        }
    }
}

void CRichPresence::Finish()
{
    m_bLoaded = true;
    // Needs the filled maps, so it comes after ReadDocument.
    SelectById("menu");
    m_bDirty = true;
    m_fLastPublish = 0.0f;
}

void CRichPresence::Load()
{
    if (m_bLoaded) return;
    Begin();
    XmlbDocument document;
    if (!document.Load("data/RichPresence.xmlb", false, 0, false)) return;
    ReadDocument(document);
    Finish();
}

bool CRichPresence::LoadFromMemory(const void* bytes, int32_t size)
{
    // Already loaded counts as success, and the given bytes are not looked at.
    if (m_bLoaded) return true;
    Begin();
    XmlbDocument document;
    if (!document.LoadFromMemory("data/RichPresence.xmlb", bytes, size)) return false;
    ReadDocument(document);
    Finish();
    return true;
}

void CRichPresence::Shutdown()
{
    // The selections stay as they are; the next load resets them in Begin.
    m_missionIds.clear();
    m_characterIds.clear();
    m_statusIds.clear();
    m_missionTexts.clear();
    m_characterTexts.clear();
    m_statusTexts.clear();
    m_bLoaded = false;
}

bool CRichPresence::SelectById(handle_str<0> name)
{
    // Narrowed to a signed byte: ids up to 127 keep their value.
    const int32_t status = int8_t(FindId(m_statusIds, name));
    if (status == m_iStatus) return false;
    m_iStatus = status;
    m_bDirty = true;
    return true;
}

bool CRichPresence::SelectMission(handle_str<0> name)
{
    const int32_t mission = int8_t(FindId(m_missionIds, name));
    if (mission == m_iMission) return false;
    m_iMission = mission;
    m_bDirty = true;
    return true;
}

bool CRichPresence::SetPlayerPresence(int32_t slot, handle_str<0> name)
{
    if (slot < 0 || slot >= kSlots || slot != PrimarySlot()) return false;
    // Searches the map directly because FindId would turn a missing name into 0.
    const uint32_t at = m_characterIds.find(name);
    if (at == quib::null_index) return false;
    const int32_t character = m_characterIds.value(at);
    if (character < 1 || character > 254) return false;
    // Choosing the same character again succeeds without asking for a new publication.
    if (m_aiCharacters[slot] != character) m_bDirty = true;
    m_aiCharacters[slot] = character;
    return true;
}

void CRichPresence::SetPlayerValue(int32_t slot, int32_t value)
{
    if (slot < 0 || slot >= kSlots || slot != PrimarySlot()) return;
    if (m_aiValues[slot] != value) m_bDirty = true;
    m_aiValues[slot] = value;
}

const char* CRichPresence::GetMissionText(int32_t mission) const
{
    return FindText(m_missionTexts, mission);
}

void CRichPresence::BuildText(int32_t slot, char* out, int32_t size) const
{
    if (!out || size <= 0) return;
    int32_t status = m_iStatus;
    // Status 1 is shown as status 2 while the slot's controller is inactive; the selection itself
    // stays 1.
    if (status == 1 && !GetMultiplayer().IsControllerActive(slot)) status = 2;
    const char* format = FindText(m_statusTexts, status);
    if (!format)
    {
        strcpy_Safe(out, "?", size);
        return;
    }
    char text[kTextSize];
    // Only status 1 has its placeholders filled; the text of another status is copied as it
    // stands, "%s" included.
    if (status == 1)
    {
        const char* mission = FindText(m_missionTexts, m_iMission);
        const char* character = FindText(m_characterTexts, GetCharacter(slot));
        FillPresenceText(text, kTextSize, format, mission ? mission : "?", character ? character : "?");
    }
    else
        strcpy_Safe(text, format, kTextSize);
    strcpy_Safe(out, text, size);
}

void CRichPresence::Update()
{
    UpdateAt(GetClock().GetGameSeconds());
}

void CRichPresence::UpdateAt(float now)
{
    const float since = now - m_fLastPublish;
    // With the last pass at 10.0, a change waits at 11.5 and at 12.0 and goes out at 12.1. A
    // negative difference means the clock was set back, and then the pass runs at once instead of
    // waiting for the old time to return.
    if (!m_bDirty || (since >= 0.0f && since <= kPublishInterval)) return;
    if (m_bLoaded)
    {
        // Every local slot is the one platform user, so one text goes out: the primary
        // player's when that slot qualifies, else the last qualifying slot's (another
        // slot's would show an idle player's status over the one who plays).
        const CProfileInfo& profiles = GetProfileInfo();
        const int32_t primary = PrimarySlot();
        int32_t chosen = -1;
        for (int32_t slot = 0; slot < kSlots; ++slot)
        {
            if (!profiles.IsSignedIn(slot) || !profiles.IsOnline(slot) || !profiles.HasController(slot))
                continue;
            // With slots 0, 1 and 3 qualifying and primary 1, chosen goes 0, 1 and stays 1; with
            // primary 2 it goes 0, 1, 3.
            if (chosen == -1 || chosen != primary) chosen = slot;
        }
        if (chosen != -1)
        {
            char text[kTextSize];
            BuildText(chosen, text, kTextSize);
            GetSteamWrapper().SetStatusPresence(text);
        }
        // Cleared even when no slot qualified, so the next pass needs a new change or
        // RequestUpdate.
        m_bDirty = false;
    }
    // Stamped while unloaded as well; the dirty mark then stays set and the check repeats after
    // the interval.
    m_fLastPublish = now;
}

CRichPresence& GetRichPresence()
{
    static CRichPresence s_object;
    return s_object;
}
