// The factory table and name map, registration, linking of the class tree and lookup of
// factories by type name.
#include "entities/EntityFactory.h"

#include <cstring>

#include "core/Report.h"
#include "entities/Entity.h"
#include "entities/EntityDefinitions.h"
#include "entities/EntityTypes.h"
#include "quib/map.h"

namespace
{
struct SFactoryRegistry
{
    IEntityFactory* m_apFactories[IEntityFactory::kMaxFactories] = {};
    int32_t m_iCount = 0;
    int32_t m_iLinkedCount = 0;
    quib::map_vs<handle_str<0>, int, IEntityFactory::kMaxFactories> m_names;
    IEntityFactory* m_pRoot = nullptr; // "ent", the answer for a name no factory carries
};

// Built on first use, so that the first registration finds it whichever file runs first.
SFactoryRegistry& Registry()
{
    static SFactoryRegistry s_registry;
    return s_registry;
}
} // namespace

IEntityFactory::IEntityFactory(uint32_t objectSize, const char* typeName, const char* parentTypeName)
{
    SFactoryRegistry& registry = Registry();
    const char* shownName = typeName ? typeName : "";
    const bool isActor = typeName && std::strcmp(typeName, "actor") == 0;
    if (objectSize > 1600 && !isActor)
    {
        ReportError("Entity type \"%s\" is too large (%u bytes)\n", shownName, objectSize);
        return;
    }
    const handle_str<0> name(typeName);
    if (!name.empty() && registry.m_names.find(name) != quib::null_index)
    {
        ReportError("Entity type \"%s\" is registered twice\n", shownName);
        return;
    }
    // A type of the game's table takes its place there; any other comes after the table.
    int32_t index = EntityTypeIndex(typeName);
    if (index < 0) index = registry.m_iCount > kEntityTypeCount ? registry.m_iCount : kEntityTypeCount;
    // Class bits must stay within the 128 entity flag bits.
    if (index >= kMaxClasses)
    {
        ReportError("Too many entity types: \"%s\" refused\n", shownName);
        return;
    }
    m_typeName = name;
    m_parentTypeName.Assign(parentTypeName);
    m_iClassIndex = index;
    registry.m_apFactories[index] = this;
    if (index >= registry.m_iCount) registry.m_iCount = index + 1;
    m_isAMask.Set(m_iClassIndex + kFirstClassBit);
    registry.m_names.insert(m_typeName, m_iClassIndex);
    if (typeName && std::strcmp(typeName, "ent") == 0) registry.m_pRoot = this;
}

void LinkEntityFactories()
{
    SFactoryRegistry& registry = Registry();
    const int32_t count = registry.m_iCount;
    for (int32_t f = 0; f < count; ++f)
    {
        IEntityFactory* factory = registry.m_apFactories[f];
        if (!factory) continue; // a table type that no file registered
        for (int32_t g = 0; g < count; ++g)
        {
            const IEntityFactory* other = registry.m_apFactories[g];
            if (other && other->m_typeName == factory->m_parentTypeName)
                factory->m_iParentClassIndex =
                    other->m_iClassIndex == factory->m_iClassIndex ? -1 : other->m_iClassIndex;
        }
    }
    registry.m_iLinkedCount = count;
    for (int32_t f = 0; f < count; ++f)
    {
        IEntityFactory* factory = registry.m_apFactories[f];
        if (!factory) continue;
        factory->m_exactMask.Set(f + count + IEntityFactory::kFirstClassBit);
        factory->m_isAMask.Set(f + IEntityFactory::kFirstClassBit);
        // A cycle in the parent chain would never end: the walk takes at most one step per
        // factory and stops at an index outside the table.
        int32_t parent = factory->m_iParentClassIndex;
        for (int32_t steps = 0;
             parent >= 0 && parent < count && registry.m_apFactories[parent] && steps < count; ++steps)
        {
            factory->m_isAMask.Set(parent + IEntityFactory::kFirstClassBit);
            parent = registry.m_apFactories[parent]->m_iParentClassIndex;
        }
    }
}

IEntityFactory* FindEntityFactory(const char* typeName)
{
    SFactoryRegistry& registry = Registry();
    // Every registered name is in the pool already: a name that is not cannot name a
    // factory, so it is looked up without being added.
    const handle_str<0> name = handle_str<0>::Find(typeName);
    uint32_t at = name.empty() ? quib::null_index : registry.m_names.find(name);
    if (at == quib::null_index) return registry.m_pRoot;
    return registry.m_apFactories[registry.m_names.value(at)];
}

CEntity* CreateEntityByClassName(const char* typeName, const char* name, IEntityDef* def, const SVec3& origin,
                                 const SVec3& angles)
{
    IEntityFactory* factory = FindEntityFactory(typeName);
    GetClient()->RenderFrame(0);
    return factory ? factory->Create(name, def, origin, angles) : nullptr;
}

bool PrepareDefinition(IEntityDef* def)
{
    if (!def || !def->IsValid()) return false;
    const char* className = def->GetString("classname", nullptr);
    if (!className) return false;
    IEntityFactory* factory = FindEntityFactory(className);
    return factory && factory->PrepareDef(def);
}

int32_t GetEntityFactoryCount()
{
    return Registry().m_iCount;
}

IEntityFactory* GetEntityFactoryByIndex(int32_t index)
{
    SFactoryRegistry& registry = Registry();
    return index >= 0 && index < registry.m_iCount ? registry.m_apFactories[index] : nullptr;
}

int32_t GetFirstExactClassBit()
{
    return Registry().m_iLinkedCount + IEntityFactory::kFirstClassBit;
}

int32_t GetClassBitsEnd()
{
    return 2 * Registry().m_iLinkedCount + IEntityFactory::kFirstClassBit;
}

bool IsEntityOfClass(const CEntity* entity, const IEntityFactory& factory)
{
    return entity && factory.GetClassIndex() >= 0 &&
           entity->GetFactory()->GetIsAMask().Test(factory.GetIsABit());
}
