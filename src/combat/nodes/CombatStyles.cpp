// The style registry, the standard node names and the style-set lookups.
#include "combat/nodes/CombatStyles.h"

#include <new>
#include <strings.h>

#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "combat/CombatHandlerData.h"
#include "combat/CombatStyles.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/events/QueuedReadsScope.h"
#include "combat/nodes/CombatNode.h"
#include "core/KeyIndex.h"
#include "core/Memory.h"
#include "core/Text.h"
#include "game/map/Map.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"

namespace
{
// The position in this table is the number passed to GetStandardNodeName and
// GetStandardNodeNameText, so inserting a name shifts the ones after it. The name thrownfwdloop
// stands at both 16 and 37, so a name does not lead back to a single index.
const char* const kStandardNames[kStandardNodeNameCount] = {"idle",
                                                            "walk",
                                                            "jog",
                                                            "run",
                                                            "sprint",
                                                            "crouchstart",
                                                            "crouchidle",
                                                            "crouchend",
                                                            "jumploop",
                                                            "flying",
                                                            "flycharge",
                                                            "psycarry",
                                                            "grabattackvictim",
                                                            "grabpickupvictim",
                                                            "grabbreak",
                                                            "throwallyvictim",
                                                            "thrownfwdloop",
                                                            "spinleft",
                                                            "spinright",
                                                            "fastball",
                                                            "walllunge",
                                                            "airgrabpickupvictim",
                                                            "airpickupdropvictim",
                                                            "airpickupidlevictim",
                                                            "airpickupwalkvictim",
                                                            "airpickuprunvictim",
                                                            "airpickupidle",
                                                            "airpickuprun",
                                                            "thrownupsidedown",
                                                            "thrownupsidedownloop",
                                                            "boredloop",
                                                            "boredgeneric",
                                                            "knockbackstart",
                                                            "thrownbackloop",
                                                            "thrownbackland",
                                                            "thrownfwdland",
                                                            "knockfwdstart",
                                                            "thrownfwdloop",
                                                            "thrownbackhitwall",
                                                            "thrownupsidedownhitwall",
                                                            "frozen",
                                                            "popupstart",
                                                            "popuploop",
                                                            "block",
                                                            "deathgen",
                                                            "pain",
                                                            "pain_stun",
                                                            "pain_groundonfront",
                                                            "pain_groundonback",
                                                            "painairheadfirst",
                                                            "painairfeetfirst",
                                                            "fallfeetfirst",
                                                            "trip",
                                                            "groundbounce",
                                                            "airspin",
                                                            "stun",
                                                            "clingwallidle",
                                                            "backflip",
                                                            "divekick",
                                                            "jump",
                                                            "jumpattackloop",
                                                            "jumpbounceloop",
                                                            "use_button",
                                                            "throwally",
                                                            "pushheavy",
                                                            "pushheavyfail",
                                                            "levelup",
                                                            "teleportfailedstrike",
                                                            "postteleport",
                                                            "teleportstomp",
                                                            "leapOfFaith",
                                                            "gen_anim",
                                                            "gen_anim_stop",
                                                            "invulnerable",
                                                            "guarddecide",
                                                            "power3",
                                                            "power4",
                                                            "power5"};

// Filled when the registry is constructed; until then GetStandardNodeName gives empty handles,
// while the plain texts above can already be read.
handle_str<3> g_aStandardNames[kStandardNodeNameCount];
CCombatStyles* g_pStyles = nullptr;
// Remembers which allocator supplied the registry's block, since DestroyCombatStyles must return
// it to the same one.
bool g_bStylesOnHeap = false;

// Entry 0 belongs to action 5 and entry 3 to action 8. FindChainedNode treats these names as
// placeholders for a character's chosen powers.
const char* const kDefaultPowerNames[4] = {"power_attack", "power_smash", "power_boost", "power_vorkan"};

// The text cut to its first N - 1 bytes into the buffer and terminated; the bytes after
// the end are left as they are, which no reader of the text looks at.
template <size_t N> void CopyCut(char (&buffer)[N], const char* text)
{
    // The test on length + 1 keeps one byte for the terminator, so a 64 byte buffer takes at most
    // 63 bytes of text.
    size_t length = 0;
    for (; length + 1 < N && text[length]; ++length)
        buffer[length] = text[length];
    buffer[length] = 0;
}
} // namespace

handle_str<3> GetStandardNodeName(int32_t i)
{
    return i >= 0 && i < kStandardNodeNameCount ? g_aStandardNames[i] : handle_str<3>();
}

const char* GetStandardNodeNameText(int32_t i)
{
    return i >= 0 && i < kStandardNodeNameCount ? kStandardNames[i] : "";
}

// Builds the registry on first use, so the first caller also pays for its pools and names.
CCombatStyles& GetCombatStyles()
{
    if (!g_pStyles)
    {
        void* block = PoolAllocZeroed(uint32_t(sizeof(CCombatStyles)), kPoolPermanentAlias, "combat styles");
        // The registry has to exist: without its pool's memory the general heap holds it.
        g_bStylesOnHeap = block == nullptr;
        if (!block) block = MemAllocZeroed(uint32_t(sizeof(CCombatStyles)));
        // g_pStyles is still null while the constructor runs. Nothing the constructor calls may
        // come back through GetCombatStyles, or a second registry would be built inside the first.
        g_pStyles = new (block) CCombatStyles();
    }
    return *g_pStyles;
}

// Tears the registry down; a later GetCombatStyles call would build a new one. Style pointers held
// elsewhere are invalid afterwards.
void DestroyCombatStyles()
{
    if (!g_pStyles) return;
    // The styles go while g_pStyles is still set, because event code reaches its pool through
    // GetCombatStyles. Nulling the pointer first would make such a call create a fresh registry in
    // the middle of the teardown.
    g_pStyles->Clear();
    g_pStyles->~CCombatStyles();
    if (g_bStylesOnHeap)
        MemFree(g_pStyles);
    else
        PoolFree(g_pStyles, kPoolPermanentAlias);
    g_pStyles = nullptr;
    // The template storage is released last, when the events that used it are gone.
    ReleaseEventTemplateReserve();
}

CCombatStyles::CCombatStyles()
{
    InitEventPool(m_events);
    InitStandardNodeNames();
    // The node pools and the template storage are mapped now, with the registry, rather
    // than by the first style load; their pages are backed only as nodes and events use them.
    GetEventLinkPool();
    ReserveEventTemplates();
}

CCombatStyles::~CCombatStyles()
{
    Clear();
}

void CCombatStyles::InitStandardNodeNames()
{
    for (int32_t i = 0; i < kStandardNodeNameCount; ++i)
        g_aStandardNames[i].Assign(kStandardNames[i]);
    for (int32_t i = 0; i < 4; ++i)
        m_aDefaultPowerNames[i].Assign(kDefaultPowerNames[i]);
}

// Erases the entry without looking at the cursor, so callers must first reset the cursor if it
// stands on this entry.
void CCombatStyles::DestroyAt(uint32_t at)
{
    m_styles.erase_at(at);
}

void CCombatStyles::Clear()
{
    m_uCursor = quib::null_index;
    m_styles.clear();
}

// Starts a walk that NextStyle continues. The position lives in the registry, so there is one such
// walk at a time and a nested one would move the outer one.
CFightStyle* CCombatStyles::FirstStyle()
{
    m_uCursor = m_styles.begin();
    return m_uCursor == quib::null_index ? nullptr : &m_styles.value(m_uCursor);
}

CFightStyle* CCombatStyles::NextStyle()
{
    // A null cursor means the walk has ended or the style it stood on was unloaded. It stays ended
    // until FirstStyle is called.
    if (m_uCursor == quib::null_index) return nullptr;
    m_uCursor = m_styles.next(m_uCursor);
    return m_uCursor == quib::null_index ? nullptr : &m_styles.value(m_uCursor);
}

// Looks a style up by the key LoadStyle stored, which is the lowered path cut to 63 bytes and not
// the bare style name.
CFightStyle* CCombatStyles::FindStyle(const char* name)
{
    const handle_str<3> key = handle_str<3>::Find(name);
    if (key.empty()) return nullptr;
    const uint32_t at = m_styles.find(int32_t(key.value()));
    return at == quib::null_index ? nullptr : &m_styles.value(at);
}

// Returns the style for a path, parsing it on first request. A style already loaded is returned as
// it is, with its first pool id, unless flags is 1, which empties it and parses it again in the
// same entry. Null means an empty path, a full registry or a failed parse.
CFightStyle* CCombatStyles::LoadStyle(uint32_t poolId, const char* path, uint32_t flags)
{
    if (!path || !path[0]) return nullptr;
    // The path cut to 63 bytes and lowered ('A'-'Z' only, as the C locale lowers) in one pass.
    char lower[64];
    size_t length = 0;
    for (; length + 1 < sizeof(lower) && path[length]; ++length)
    {
        const char c = path[length];
        // One unsigned comparison covers both ends of the range. 'C' gives 2 and becomes 'c'; '/'
        // lies below 'A', wraps to a huge number and is kept.
        lower[length] = unsigned(c - 'A') < 26u ? char(c + ('a' - 'A')) : c;
    }
    lower[length] = 0;
    // Paths that differ in case, or beyond their first 63 bytes, give the same key and so share
    // one style.
    const handle_str<3> key(lower);
    if (key.empty()) return nullptr;
    uint32_t at = m_styles.find(int32_t(key.value()));
    if (at != quib::null_index)
    {
        if (flags != 1) return &m_styles.value(at);
        // The entry keeps its address through a reload, so a pointer comparison cannot tell the
        // old contents from the new; IsLive compares the serial for that reason.
        m_styles.value(at).ReleaseContents();
    }
    else
    {
        if (m_styles.full()) return nullptr;
        at = m_styles.insert(int32_t(key.value()));
        if (at == quib::null_index) return nullptr;
    }
    CFightStyle& style = m_styles.value(at);
    style.SetPathName(key);
    // A style that names no animation set takes its file name as one. This comes before the parse,
    // so ParseFightStyle already finds it in place.
    if (style.GetAnimationSet()->empty()) style.SetAnimationSet(handle_str<3>(GetFileNamePart(lower)));
    // The name fs_default stands for having no animation set.
    if (EqualsNoCase(style.GetAnimationSet()->c_str(), "fs_default")) style.SetAnimationSet(handle_str<3>());
    style.SetPoolId(poolId);
    // The parser gets the path as the caller wrote it, neither lowered nor cut.
    if (ParseFightStyle(&style, path)) return &style;
    // A style that fails to parse is removed, also when it was being reloaded, so no half-read
    // style stays registered. The cursor is reset first because it must not stand on an erased
    // entry.
    if (m_uCursor == at) m_uCursor = quib::null_index;
    DestroyAt(at);
    return nullptr;
}

// Returns false when no style has this key. Style sets that still hold the style are not told;
// GetStyleLayer finds out through IsLive and empties the layer.
bool CCombatStyles::UnloadStyle(const char* name)
{
    const handle_str<3> key = handle_str<3>::Find(name);
    if (key.empty()) return false;
    const uint32_t at = m_styles.find(int32_t(key.value()));
    if (at == quib::null_index) return false;
    if (m_uCursor == at) m_uCursor = quib::null_index;
    DestroyAt(at);
    return true;
}

void CCombatStyles::UnloadAllStyles()
{
    m_uCursor = quib::null_index;
    for (uint32_t at = m_styles.begin(); at != quib::null_index;)
    {
        // The next index is read before the entry is erased, since the walk cannot continue from
        // an erased one.
        const uint32_t next = m_styles.next(at);
        DestroyAt(at);
        at = next;
    }
    // The button-tap records point at sequences of the events just destroyed.
    g_buttonTapData.Clear();
    // The two class-wide combat points of the spawn and blast-objects attacks.
    SetSpawnAttackPoint({0.0f, 0.0f, 0.0f});
    SetBlastObjectsPoint({0.0f, 0.0f, 0.0f});
}

handle_str<3> CCombatStyles::GetDefaultPowerNodeName(int32_t action) const
{
    // Actions 5 to 8 map to entries 0 to 3, so action 6 gives power_smash. Any other action gives
    // an empty handle.
    return action >= 5 && action <= 8 ? m_aDefaultPowerNames[action - 5] : handle_str<3>();
}

void CCombatStyles::PrecacheAll()
{
    // The styles' spawn attacks read each spawn file once between them.
    const CSpawnPrecacheScope spawnFiles;
    ForEachStyle([](CFightStyle& style) { style.Precache(false); });
}

void CCombatStyles::QueuePrecacheReads(CFileSetReadAhead& set)
{
    // Events of every style naming one spawn or effect file queue it once between them.
    const CQueuedReadsScope queued(set);
    ForEachStyle([&set](const CFightStyle& style) { style.QueuePrecacheReads(set); });
}

// Releases what PrecacheAll loaded by running the same pass with the release flag. The styles
// themselves stay registered.
void CCombatStyles::ReleaseAll()
{
    ForEachStyle([](CFightStyle& style) { style.Precache(true); });
}

void CCombatStyles::BuildTalentIcons()
{
    ForEachStyle([](CFightStyle& style) { style.SetTalentIcons(0); });
}

void CCombatStyles::ReleaseTalentIcons()
{
    ForEachStyle([](CFightStyle& style) { style.ReleaseTalentIcons(); });
}

// Tells whether a remembered style pointer still means the same style. The pointer is compared
// with the addresses of registered styles and read only after a match, so one that points at a
// destroyed style may be passed. The serial then catches an address that has been reused or
// reloaded.
bool CCombatStyles::IsLive(const CFightStyle* style, uint32_t serial) const
{
    for (uint32_t at = m_styles.begin(); at != quib::null_index; at = m_styles.next(at))
        if (&m_styles.value(at) == style) return style->GetSerial() == serial;
    return false;
}

// ---------------------------------------------------------------------------------
// Style sets

SStyleSet::SStyleSet(SCharacterRecord* record)
{
    if (record) InitStyleSetForCharacter(*this, record);
}

void ResetStyleSet(SStyleSet& set)
{
    for (int32_t i = 0; i < kStyleLayers; ++i)
    {
        set.m_apLayers[i] = nullptr;
        set.m_auSerials[i] = 0;
    }
    // As a stop layer, 6 means none: FindLayered then searches down to layer 0.
    set.m_uStopLayer = 6;
}

void SetStyleLayer(SStyleSet& set, int32_t layer, CFightStyle* style)
{
    if (layer < 0 || layer >= kStyleLayers) return;
    set.m_apLayers[layer] = style;
    // The serial is stored together with the pointer because GetStyleLayer needs both to notice a
    // style that has been replaced.
    set.m_auSerials[layer] = style ? style->GetSerial() : 0;
}

// Layers should be read through here and not from the array, since a stored pointer may outlive
// its style.
CFightStyle* GetStyleLayer(SStyleSet& set, int32_t layer)
{
    if (layer < 0 || layer >= kStyleLayers) return nullptr;
    CFightStyle* style = set.m_apLayers[layer];
    // A layer whose style was destroyed or emptied since it was set becomes empty.
    if (style && !GetCombatStyles().IsLive(style, set.m_auSerials[layer])) SetStyleLayer(set, layer, nullptr);
    return set.m_apLayers[layer];
}

void SetStopLayer(SStyleSet& set, uint32_t layer)
{
    set.m_uStopLayer = layer;
}

// Returns the lowest layer that holds the style, or 6 when none does or the style is null. It
// reads through GetStyleLayer, so it may empty stale layers, which is why the set is not const.
int32_t StyleSetLayerOf(SStyleSet& set, const CFightStyle* style)
{
    for (int32_t i = 0; i < kStyleLayers; ++i)
        if (style && GetStyleLayer(set, i) == style) return i;
    return 6;
}

// Chooses a path and a memory pool for one layer and loads the style into it. The layer is emptied
// first, so a null name, an empty path or a failed load leaves it empty and not with its former
// style.
void LoadStyleLayer(SStyleSet& set, int32_t layer, SCharacterRecord* record, const char* name, uint32_t flags)
{
    if (layer < 0 || layer >= kStyleLayers) return;
    SetStyleLayer(set, layer, nullptr);
    if (!name) return;
    uint32_t pool = kPoolZone;
    char path[64] = {};
    if (name[0])
    {
        // A name containing data/ is taken as a full path; a bare one gets the folder put in
        // front, so "abc" becomes "data/fightstyles/abc".
        if (strstr(name, "data/"))
            CopyCut(path, name);
        else
            FormatToStringBuffer(path, int32_t(sizeof(path)), "data/fightstyles/%s", name);
    }
    // The character's memory pool: permanent for the team record, the player slot's pool
    // (8 + slot) for a player's hero, else the zone's. Asked of the published game, so
    // that building a style set never brings the game object up.
    uint32_t characterPool = uint32_t(kPoolZone);
    if (record)
    {
        const char* who = record->m_name.c_str();
        const int32_t slot = GetGame()->FindPlayerByName(who);
        // The team record's name is tested before the slot, so it wins if both apply. Slot 0 gives
        // pool 8 and slot 1 gives pool 9.
        characterPool = EqualsNoCase(who, "team_character") ? 3u
                        : slot >= 0                         ? uint32_t(8 + slot)
                                                            : characterPool;
    }
    // Layers 0 and 1 have fixed paths, so the name's text does not matter there, though a null
    // name has already returned. Layers 2 and 3 keep the path built above, and layer 4 builds its
    // own in the powerstyles folder. Any other layer keeps the path from the name and the zone's
    // pool.
    switch (layer)
    {
    case 0:
        CopyCut(path, "data/shared_nodes");
        pool = kPoolPermanent;
        break;
    case 1:
        CopyCut(path, "data/shared_nodes_combat");
        pool = kPoolPermanent;
        break;
    case 2:
    case 3:
        pool = characterPool;
        break;
    case 4:
        // This overwrites the fightstyles path made earlier. With an empty name the path is still
        // empty and nothing is loaded.
        if (name[0]) FormatToStringBuffer(path, int32_t(sizeof(path)), "data/powerstyles/%s", name);
        pool = characterPool;
        break;
    default:
        break;
    }
    if (path[0]) SetStyleLayer(set, layer, GetCombatStyles().LoadStyle(pool, path, flags));
}

// Takes a layer's style name from the record: layer 2 from its talents, 3 from its fight style and
// 4 from its power style. Where no name applies, as for layer 2 in a zone locked for combat, the
// name stays empty, which empties layers 2 to 4 but still loads the shared nodes of layers 0 and
// 1.
void SetStyleLayerFromRecord(SStyleSet& set, int32_t layer, SCharacterRecord* record, uint32_t flags)
{
    const char* name = "";
    if (record)
    {
        if (layer == 2 && !GetMap().IsZoneCombatLocked())
        {
            if (const char* talent = GetTalentStyleName(record)) name = talent;
        }
        else if (layer == 3)
            name = GetFightStyleName(record);
        else if (layer == 4)
            name = record->m_powerStyle.c_str();
    }
    char cut[64];
    // The load works on a copy of the name, at most 63 bytes long, and not on the record's own
    // text.
    CopyCut(cut, name);
    LoadStyleLayer(set, layer, record, cut, flags);
}

void SetStyleLayerByName(SStyleSet& set, int32_t layer, const char* name, uint32_t flags)
{
    // With no record there is no character pool, so layers 2 to 4 loaded this way use the zone's
    // pool.
    LoadStyleLayer(set, layer, nullptr, name, flags);
}

// Builds the whole set anew from a record. In a zone locked for combat, layers 1 to 3 stay empty
// and just the shared nodes and the power style are loaded. The order of the loads does not affect
// lookups, which go by layer number.
void InitStyleSetForCharacter(SStyleSet& set, SCharacterRecord* record)
{
    ResetStyleSet(set);
    SetStyleLayerFromRecord(set, 0, record, 0);
    if (!GetMap().IsZoneCombatLocked())
    {
        SetStyleLayerFromRecord(set, 2, record, 0);
        SetStyleLayerFromRecord(set, 3, record, 0);
        SetStyleLayerFromRecord(set, 1, record, 0);
    }
    SetStyleLayerFromRecord(set, 4, record, 0);
}

bool SVisitedNodes::Contains(const CCombatNode* node) const
{
    for (int32_t i = 0; i < m_iCount; ++i)
        if (m_apNodes[i] == node) return true;
    return false;
}

namespace
{
// Whose requirements count: an actor's, or a character record's when no actor is given.
struct SSubject
{
    CActor* m_pActor;
    const SCharacterRecord* m_pRecord;

    // With neither an actor nor a record, requirements are not tested and the first node found by
    // name is taken.
    bool Tests() const { return m_pActor || m_pRecord; }
    bool Meets(const CCombatNode& node) const
    {
        return m_pActor ? node.MeetsRequirements(m_pActor, false)
                        : node.MeetsCharacterRequirements(m_pRecord);
    }
};

// Searches from the highest layer down, so a node in layer 4 hides one of the same name in layer
// 0. When the node found does not meet its requirements, its fallback name is searched through all
// the layers again before the next lower layer is tried. Null means that no layer gave a usable
// node.
CCombatNode* FindLayered(SStyleSet& set, handle_str<3> name, const SSubject& subject, SVisitedNodes* visited)
{
    if (name.empty()) return nullptr;
    SVisitedNodes local;
    // The caller's list, or the local one, is shared by the whole recursion, so a node rejected at
    // one depth is known at the others.
    if (!visited) visited = &local;
    for (int32_t layer = kStyleLayers - 1; layer >= 0; --layer)
    {
        if (CFightStyle* style = GetStyleLayer(set, layer))
        {
            CCombatNode* node = style->FindNode(name);
            // A node already rejected counts as missing, which ends a cycle such as A falling back
            // to B and B to A.
            if (node && visited->Contains(node)) node = nullptr;
            if (node && subject.Tests() && !subject.Meets(*node))
            {
                // A full list ends the fallback walk: the lower layers are tried instead,
                // so a long fallback cycle cannot recurse without end.
                if (visited->Full())
                    node = nullptr;
                else
                {
                    // The node is listed before its fallback is searched; otherwise a node that
                    // names itself as its fallback would recurse without end.
                    visited->m_apNodes[visited->m_iCount++] = node;
                    node = FindLayered(set, *node->GetFallback(), subject, visited);
                }
            }
            if (node) return node;
        }
        // The test follows the search of the layer, so the stop layer itself is still used: with a
        // stop at 2, layers 1 and 0 are left out. Fallback searches obey the same limit.
        if (set.m_uStopLayer != 6 && uint32_t(layer) == set.m_uStopLayer) break;
    }
    return nullptr;
}
} // namespace

// Finds a node for an actor. A caller may pass its own visited list to have the nodes in it
// skipped, and gets the rejected ones added to it.
CCombatNode* FindNodeByName(SStyleSet& set, handle_str<3> name, CActor* actor, SVisitedNodes* visited)
{
    return FindLayered(set, name, {actor, nullptr}, visited);
}

CCombatNode* FindNodeForRecord(SStyleSet& set, handle_str<3> name, const SCharacterRecord* record)
{
    return FindLayered(set, name, {nullptr, record}, nullptr);
}

// Resolves the node that an action leads to from the given one, applying the character's chosen
// powers and then the usual layered search. If both an actor and a record are given, the actor
// decides and the record is ignored.
CCombatNode* FindChainedNode(SStyleSet& set, const CCombatNode* node, int32_t action, CActor* actor,
                             const SCharacterRecord* record)
{
    if (!node) return nullptr;
    handle_str<3> target = *node->GetChain(action);
    const SCharacterRecord* stats = actor ? GetCharacterRecordOf(actor) : record;
    // A chain that still names the default power for its action is replaced by the character's
    // own. With action 6 and the target power_smash, the name comes from power 1 of the record. A
    // chain naming any other node is kept as written.
    if (stats && action >= 5 && action <= 8 && target == GetCombatStyles().GetDefaultPowerNodeName(action))
    {
        const char* power = stats->GetPowerName(action - 5);
        // An empty power slot clears the target, so the action leads nowhere and does not fall
        // back to the placeholder's name.
        target = power[0] ? handle_str<3>(power) : handle_str<3>();
    }
    if (target.empty()) return nullptr;
    return FindLayered(set, target, {actor, actor ? nullptr : record}, nullptr);
}
