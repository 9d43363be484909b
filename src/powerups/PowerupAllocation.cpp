// The powerup manager: its pools, the definitions by name, the file reader, the shared
// powerups, the apply-range test and the resistance lines.
#include "powerups/PowerupAllocation.h"

#include <cmath>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "combat/CombatActors.h"
#include "core/Report.h"
#include "core/SafeFormat.h"
#include "core/data/Strings.h"
#include "core/data/XmlbDocument.h"
#include "game/session/Game.h"
#include "game/session/GameState.h"
#include "powerups/Affecter.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupObjects.h"
#include "powerups/PowerupScope.h"
#include "ui/menus/MenuMgr.h"

// Hands out powerup objects from pools and keeps the definitions read from files findable by name.
// Each element of a document becomes an object through the factory of its class keyword, parses
// and precaches itself, and is then listed as made and, if named, entered in the name map;
// clearing empties both. The factories must be registered before a load, since an unknown class
// yields no definition. The names below are looked up in that same map, so their order fixes the
// shared powerup indices. The range test and the resistance text do not use the stored
// definitions.
const char* const SharedPowerupNames[10] = {
    "shared_momentum", "shared_momentum_full", "shared_mutant",   "shared_tracker", "shared_slow",
    "shared_stunned",  "shared_electric",      "shared_radiated", "shared_bleed",   "shared_burn",
};

namespace
{
// A new object of a pool as a reference; none when the pool or a slot cannot be had.
template <class I, class P> pool_handle_template<I> Allocate(P* pool)
{
    if (!pool) return {};
    const uint32_t handle = pool->Allocate();
    // The pool answers 0 when it has no slot to give, so 0 can never stand for a live object.
    if (handle == 0) return {};
    return {handle, pool};
}

// The package category of definitions read from powerup files: permanent.
constexpr int32_t kPermanentCategory = 3;
// The data-file cache group of the powerup files.
constexpr uint32_t kDataPool = 4;
} // namespace

// The pools are built on uncleared blocks: the pool cores set what they read, and each
// object is constructed in its slot when taken, so a pool backs only the pages it uses.
TPowerupDefPool* GetPowerupDefPool()
{
    return CPoolSingleton<TPowerupDefPool, false>::Get();
}
// This getter, like the others here, can give null when its pool cannot be had, which is why the
// users below test the pointer.
TAttachedPowerupPool* GetAttachedPowerupPool()
{
    return CPoolSingleton<TAttachedPowerupPool, false>::Get();
}
TAffecterPool* GetAffecterPool()
{
    return CPoolSingleton<TAffecterPool, false>::Get();
}
TScopePool* GetScopePool()
{
    return CPoolSingleton<TScopePool, false>::Get();
}
TFxCorePool* GetFxCoreDataPool()
{
    return CPoolSingleton<TFxCorePool, false>::Get();
}
TPrimaryDataPool* GetPrimaryDataPool()
{
    return CPoolSingleton<TPrimaryDataPool, false>::Get();
}
TPrimaryFxPool* GetPrimaryFxPool()
{
    return CPoolSingleton<TPrimaryFxPool, false>::Get();
}
TAttachedBoltOnPool* GetAttachedBoltOnPool()
{
    return CPoolSingleton<TAttachedBoltOnPool, false>::Get();
}
TBoltOnPool* GetPowerupBoltOnPool()
{
    return CPoolSingleton<TBoltOnPool, false>::Get();
}
TNodePool* GetVirtualFunctionNodePool()
{
    return CPoolSingleton<TNodePool, false>::Get();
}

CPowerupAllocation& GetPowerupAllocation()
{
    // Built on the first call, so code that runs during start-up can use the manager without
    // depending on the order of global objects.
    static CPowerupAllocation s_allocation;
    return s_allocation;
}

TPowerupRef PowerupRefFromHandle(const SPowerupHandle& handle)
{
    TPowerupDefPool* pool = GetPowerupDefPool();
    // The pool is converted to its interface type before its address is compared, because that is
    // the pointer PowerupHandleFromRef stores. With several base classes the address of the pool
    // object itself could differ.
    if (!pool ||
        handle.m_uPool != uint64_t(reinterpret_cast<uintptr_t>(static_cast<IPoolInterface<IPowerup>*>(pool))))
        return {};
    return {handle.m_uIndex, pool};
}

SPowerupHandle PowerupHandleFromRef(const TPowerupRef& ref)
{
    // The pool is stored as a memory address, so the handle means something only within the
    // current run and must not be saved.
    return SPowerupHandle{ref.m_uHandle, uint64_t(reinterpret_cast<uintptr_t>(ref.m_pPool))};
}

TBoltOnRef CPowerupAllocation::NewPowerupBoltOn()
{
    return Allocate<IPowerupBoltOn>(GetPowerupBoltOnPool());
}
TPrimaryDataRef CPowerupAllocation::NewPrimaryData()
{
    return Allocate<IAttachedPrimaryData>(GetPrimaryDataPool());
}
TPrimaryFxRef CPowerupAllocation::NewPrimaryFx()
{
    return Allocate<IAttachedPrimaryFx>(GetPrimaryFxPool());
}
TAttachedBoltOnRef CPowerupAllocation::NewAttachedBoltOn(const TBoltOnRef& definition)
{
    TAttachedBoltOnRef boltOn = Allocate<IAttachedBoltOn>(GetAttachedBoltOnPool());
    // The definition is set only when a slot was found; otherwise the caller receives the invalid
    // reference.
    if (boltOn.IsValid()) boltOn.Get()->SetDefinition(definition);
    return boltOn;
}
TFxCoreRef CPowerupAllocation::NewFxCoreData()
{
    return Allocate<IFxCoreData>(GetFxCoreDataPool());
}
TScopeRef CPowerupAllocation::NewScope()
{
    return Allocate<IPowerupScope>(GetScopePool());
}
TAffecterRef CPowerupAllocation::NewAffecter()
{
    return Allocate<IAffecter>(GetAffecterPool());
}
TNodeRef CPowerupAllocation::NewVirtualFunctionNode()
{
    return Allocate<IVirtualFunctionNode>(GetVirtualFunctionNodePool());
}

void CPowerupAllocation::FreeAffecter(TAffecterRef& ref)
{
    if (!ref.IsValid()) return;
    // The scope reference is kept inside the affecter, so it must be freed while the affecter
    // still holds its slot. The other way round, the scope could no longer be reached and its slot
    // would stay taken.
    FreeScope(static_cast<CAffecter*>(ref.Get())->GetScopeRef());
    ref.Release();
}

int32_t CPowerupAllocation::FindAttribute(const char* name)
{
    return FindAffectAttribute(name);
}

IPowerupFactory* CPowerupAllocation::FindPowerupFactory(handle_str<0> keyword) const
{
    // The map is keyed by the number of the string handle, so a lookup compares integers and not
    // text.
    const uint32_t at = m_powerupClasses.find(keyword.value());
    return at == quib::null_index ? nullptr : m_powerupClasses.value(at);
}

IAttachedPowerupFactory* CPowerupAllocation::FindAttachedFactory(handle_str<0> keyword) const
{
    const uint32_t at = m_attachedClasses.find(keyword.value());
    return at == quib::null_index ? nullptr : m_attachedClasses.value(at);
}

TAttachedRef CPowerupAllocation::CreateAttachedPowerup(handle_str<0>& keyword)
{
    IAttachedPowerupFactory* factory = FindAttachedFactory(keyword);
    if (!factory)
    {
        // The keyword is the caller's own variable, so after the call it names the class that was
        // really made.
        keyword.Assign("default");
        factory = FindAttachedFactory(keyword);
    }
    TAttachedPowerupPool* pool = GetAttachedPowerupPool();
    IAttachedPowerup* object = factory && pool ? factory->Create() : nullptr;
    if (!object) return {};
    // The factory returns a bare pointer, so the slot index is worked out from the address and
    // then turned into the handle of that slot.
    return {pool->HandleAt(pool->GetPool().IndexOf(object)), pool};
}

TPowerupRef CPowerupAllocation::CreatePowerupDef(handle_str<0> keyword)
{
    // Unlike the attached side, an unknown keyword does not fall back to the default class: the
    // result is invalid and the file reader skips the element.
    IPowerupFactory* factory = FindPowerupFactory(keyword);
    TPowerupDefPool* pool = GetPowerupDefPool();
    IPowerup* object = factory && pool ? factory->Create() : nullptr;
    if (!object) return {};
    *object->GetClassName() = keyword;
    return {pool->HandleAt(pool->GetPool().IndexOf(object)), pool};
}

void CPowerupAllocation::ReleasePowerupDef(TPowerupRef& ref)
{
    // A reference that is already stale ends here, which lets ClearPowerupDefs pass over the same
    // definition twice.
    if (!ref.IsValid()) return;
    // Must come before Release, because the call needs the object that Release gives up.
    ref.Get()->ClearAll();
    ref.Release();
}

void CPowerupAllocation::ForgetMade(const TPowerupRef& ref)
{
    for (int32_t i = 0; i < m_iMade; ++i)
        if (SameRef(m_aMade[i], ref))
        {
            // Fills the gap with the last entry, so the list stays dense but loses its order. With
            // five entries and a match at index 1, entry 4 moves to index 1 and four remain.
            m_aMade[i] = m_aMade[--m_iMade];
            m_aMade[m_iMade] = {};
            return;
        }
}

void CPowerupAllocation::LoadPowerupFile(const char* name)
{
    if (!name || !name[0]) return;
    XmlbDocument document;
    if (!document.Load(name, true, kDataPool, true))
    {
        ReportError("powerup file %s could not be read: %s", name, document.GetLoadError());
        return;
    }
    LoadPowerupDocument(document);
}

void CPowerupAllocation::LoadPowerupDocument(const XmlbDocument& document)
{
    const XmlbNode* root = document.GetRoot("powerups");
    if (!root)
    {
        ReportError("powerup file %s has no \"powerups\" root; nothing read", document.GetName());
        return;
    }
    // Opens FindPowerupDef while the first file is still being read, so an element can find
    // definitions that stand before it in the document, but not those after it.
    m_uLoading = 1;
    const CPowerupKeyMemoScope keys; // the keys' rows, of this document's names only
    int32_t visited = 0;
    for (const XmlbNode* element = root->FindChild("powerup"); element;
         element = element->FindNextSibling("powerup"))
    {
        handle_str<0> keyword;
        const char* className = element->FindAttribute("class");
        if (!className)
            keyword.Assign("default");
        else if (className[0])
            keyword.Assign(className);
        // Counts every element, even one that later fails. The old count is compared, so elements
        // 1 to 55 pass and the 56th ends the loop.
        if (visited++ >= kElementsPerFile) break;
        TPowerupRef definition = CreatePowerupDef(keyword);
        if (!definition.IsValid()) continue;
        IPowerup* object = definition.Get();
        if (!object->ParseBlock(element, "sharedPowerups", 0))
        {
            const char* tag = element->FindAttribute("tag_name");
            ReportError("powerup %s of %s failed to load", tag ? tag : "(unnamed)", document.GetName());
            // The definition is in neither the made list nor the name map yet, so releasing it is
            // all the undoing needed.
            ReleasePowerupDef(definition);
            continue;
        }
        object->Precache(kPermanentCategory);
        if (m_iMade < kDefinitionCapacity) m_aMade[m_iMade++] = definition;
        const handle_str<3> name = *object->GetName();
        // Unnamed definitions stay in the made list and are released with the rest, but no lookup
        // by name will find them.
        if (name.empty()) continue;
        // Insertion fails for a name already present as well as for a full map, so the first
        // definition of a name wins. The second lookup in the report tells the two cases apart.
        if (m_definitions.insert(name.value(), definition) == quib::null_index)
        {
            ReportError("powerup %s of %s refused: %s", name.c_str(), document.GetName(),
                        m_definitions.find(name.value()) != quib::null_index ? "the name is taken"
                                                                             : "too many named powerups");
            // The list entry is matched against this reference, so it has to go before the
            // release, which may change the reference.
            ForgetMade(definition);
            ReleasePowerupDef(definition);
        }
    }
    m_uLoaded = 1;
    m_uLoading = 0;
}

void CPowerupAllocation::ClearPowerupDefs()
{
    for (int32_t i = 0; i < m_iMade; ++i)
        ReleasePowerupDef(m_aMade[i]);
    // Every named definition is on the list; a stale copy releases nothing.
    for (uint32_t at = m_definitions.begin(); at != quib::null_index; at = m_definitions.next(at))
        ReleasePowerupDef(m_definitions.value(at));
    m_iMade = 0;
    // Only the definitions go; the class registries are left alone, so files can be read again
    // without registering anew.
    m_definitions.clear();
    m_uLoaded = 0;
}

TPowerupRef CPowerupAllocation::FindPowerupDef(const char* name)
{
    if ((!m_uLoaded && !m_uLoading) || !name) return {};
    const handle_str<3> handle = handle_str<3>::Find(name);
    // Definitions without a name are not entered in the map, so an empty handle cannot lead to
    // one.
    if (handle.empty()) return {};
    const uint32_t at = m_definitions.find(handle.value());
    return at == quib::null_index ? TPowerupRef{} : m_definitions.value(at);
}

TPowerupRef CPowerupAllocation::FindPowerupDefByHandle(handle_str<3> name)
{
    return FindPowerupDef(name.c_str());
}

TPowerupRef CPowerupAllocation::GetSharedPowerup(uint32_t index)
{
    // The index is unsigned, so a negative number passed by mistake becomes a huge one and is
    // refused as well.
    return index > 9 ? TPowerupRef{} : FindPowerupDef(SharedPowerupNames[index]);
}

const char* CPowerupAllocation::GetSharedPowerupName(uint32_t index)
{
    return index > 9 ? "" : SharedPowerupNames[index];
}

void CPowerupAllocation::RefreshTeamCharacterPowerups()
{
    if (GetCharacters().FindCharacter("team_character", int8_t(-1)) == 0) return;
    if (SCharacterRecord* team = GetCharacters().GetRecordByName("team_character", -1))
        team->RefreshPassivePowerups(nullptr, false);
}

void CPowerupAllocation::ResetPowerupDefs()
{
    // Done first: from here until the next load, FindPowerupDef finds nothing, so the refreshes
    // below cannot pick up a released definition by name.
    ClearPowerupDefs();
    RefreshTeamCharacterPowerups();
    if (!GetCharacters().HasLiveRecords()) return;
    RefreshPlayersPassivePowerups();
}

const char* CPowerupAllocation::DescribeResistance(const CGameEntity* entity, int32_t attribute,
                                                   const SAttackInfo* attack, float colour[4])
{
    static char s_szLine[256];
    // Emptied at once, so that each early return gives an empty line and not the text of the
    // previous call.
    s_szLine[0] = 0;
    // Without an entity the value stays 0.1, which selects text 202 below.
    float value = 0.1f;
    if (entity)
    {
        IPowerupSystem* powerups = GetPowerupSystem();
        if (!powerups->HasPowerupMatching(entity, attribute, attack)) return s_szLine;
        powerups->GetAffectValue(entity, attribute, value, attack, AFFECT_ADD);
    }
    if (attribute < kAttrResistPhysical || attribute > kAttrResistAll) return s_szLine;
    // The tests run from the top, so each band excludes those above it: 1.5 gives 200, 1.0 gives
    // 201, 0.5 gives 202 and -0.2 gives 203.
    const uint16_t text = value > 1.0f     ? 200
                          : value > 0.99f  ? 201
                          : value > 0.001f ? 202
                          : value < 0.0f   ? 203
                                           : 200;
    // The text id of the attribute's name is 195 plus its number, so attribute 15 uses text 210.
    IStrings& strings = GetStrings();
    // A translated text is a format only when its one conversion is the attribute name.
    FormatDataText(s_szLine, strings.Get(text), "s", strings.Get(uint16_t(195 + attribute)));
    // The colour is optional, and it is left untouched when an earlier return gave an empty line.
    if (colour)
    {
        const float* menu = GetMenuMgr().GetColor(uint32_t(attribute + 7), 1.0f, 1.0f);
        colour[0] = menu[0];
        colour[1] = menu[1];
        colour[2] = menu[2];
        colour[3] = 1.0f;
    }
    return s_szLine;
}

bool CPowerupAllocation::IsInApplyRange(int32_t code, CEntity* source, CEntity* target, bool shared)
{
    if (!target) return false;
    IActorCombatQueries& actors = combat::Actors();
    CPhysicalEntity* targetBody = combat::AsPhysical(target);
    CPhysicalEntity* sourceBody = source ? combat::AsPhysical(source) : nullptr;
    // An always-alive entity counts as alive and is measured at no distance.
    const bool targetExempt = targetBody && actors.StaysAlive(targetBody);
    const bool sourceExempt = sourceBody && actors.StaysAlive(sourceBody);
    // Stays zero when there is no source or either side is exempt, so every distance limit below
    // is then met.
    float distance = 0.0f;
    if (source && !targetExempt && !sourceExempt)
    {
        // Offsets of 100, 50 and 0 give about 111.8, which passes the near limit of 120; 100, 70
        // and 0 give about 122.1, which passes only the wider ones.
        const SVec3& a = source->GetOrigin();
        const SVec3& b = target->GetOrigin();
        distance =
            std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    }
    // A target that is not a physical entity has no health to read and is refused along with the
    // dead; an exempt one skips this test.
    if (!targetExempt && !(targetBody && targetBody->GetHealth() > 0.0f)) return false;
    switch (code)
    {
    case 4:
    {
        if (shared) return false;
        const CActor* actor = AsActor(target);
        const SGameState* state = GetGame()->GetSavedState();
        // The target must be an actor whose character is in the roster, and an empty party or a
        // missing game state answers false.
        return actor && state && state->CountPartyInRoster() && state->IsInRoster(actor->GetCharacter().c_str());
    }
    case 3:
        // Sharing tightens only this code and the party one; the two shorter ranges use the same
        // limit either way.
        return !shared || distance < 600.0f;
    case 2:
        return distance < 300.0f;
    case 1:
        return distance < 120.0f;
    default:
        return false;
    }
}
