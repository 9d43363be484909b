// The entity type registry: one static factory object per entity class, registered under
// its type name and its parent's before the entry runs, linked into a class tree once,
// and the class bits by which an entity is tested for its class without run-time types.
#pragma once
#include <cstdint>
#include <new>

#include "app/Client.h"
#include "core/HandleStr.h"
#include "core/MathUtils.h"
#include "entities/EntityBits.h"

class CEntity;
class IEntityDef;

class IEntityFactory
{
  public:
    static constexpr int kMaxFactories = 100;
    // Class bits start at flag bit 36; with N classes they take 2N bits, so 46 fit.
    static constexpr int kFirstClassBit = 36;
    static constexpr int kMaxClasses = (SEntityFlags::kBits - kFirstClassBit) / 2;

    // Registers the factory under the class index of its type name in the game's type table
    // (entities/EntityTypes.h), or after the table for other names. A refused one (too large,
    // a name registered twice, no class bits left) keeps class index -1 and is in no table.
    IEntityFactory(uint32_t objectSize, const char* typeName, const char* parentTypeName);
    virtual ~IEntityFactory() = default;
    IEntityFactory(const IEntityFactory&) = delete;
    IEntityFactory& operator=(const IEntityFactory&) = delete;

    // The new entity, or null when no entity slot or entity memory is free.
    virtual CEntity* Create(const char* name, IEntityDef* def, const SVec3& origin, const SVec3& angles) = 0;
    virtual uint32_t GetObjectSize(const char* name, IEntityDef* def, const SVec3& origin) = 0;
    // True when the definition is acceptable; a class may prepare what it needs here.
    virtual bool Validate(IEntityDef*) { return true; }
    virtual bool PrepareDef(IEntityDef*) { return true; }

    int32_t GetClassIndex() const { return m_iClassIndex; }
    int32_t GetParentClassIndex() const { return m_iParentClassIndex; }
    handle_str<0> GetTypeName() const { return m_typeName; }
    handle_str<0> GetParentTypeName() const { return m_parentTypeName; }
    const SEntityFlags& GetIsAMask() const { return m_isAMask; }
    const SEntityFlags& GetExactMask() const { return m_exactMask; }
    // The is-a bit of this class: flag bit class index + 36 (-1 when not registered).
    int32_t GetIsABit() const { return m_iClassIndex < 0 ? -1 : m_iClassIndex + kFirstClassBit; }

  protected:
    // Places, constructs and registers an entity of class T; shared by every factory.
    template <class T>
    CEntity* CreateAs(const char* name, IEntityDef* def, const SVec3& origin, const SVec3& angles);

  private:
    friend void LinkEntityFactories();

    int32_t m_iClassIndex = -1;
    int32_t m_iParentClassIndex = -1;
    handle_str<0> m_typeName;
    handle_str<0> m_parentTypeName;
    SEntityFlags m_isAMask = {};
    SEntityFlags m_exactMask = {};
};

// Links parents by name and sets every class's is-a and exact-class masks. Run once after
// all registrations and before the first entity; running it again changes nothing.
void LinkEntityFactories();
// The factory of a type name (exact, case-sensitive); the "ent" factory when none.
IEntityFactory* FindEntityFactory(const char* typeName);
// FindEntityFactory, a keep-alive frame, then the factory's Create.
CEntity* CreateEntityByClassName(const char* typeName, const char* name, IEntityDef* def, const SVec3& origin,
                                 const SVec3& angles);
// False for an invalid definition or one without "classname"; else the factory's PrepareDef.
bool PrepareDefinition(IEntityDef* def);
// One past the highest class index in use; an index of the type table that no file
// registered is a gap, for which GetEntityFactoryByIndex gives null.
int32_t GetEntityFactoryCount();
IEntityFactory* GetEntityFactoryByIndex(int32_t index);
// The first exact-class bit (N + 36) and the end of the class bits (2N + 36), N being the
// factory count when the factories were linked.
int32_t GetFirstExactClassBit();
int32_t GetClassBitsEnd();

// True when the entity is of the factory's class or derived from it.
bool IsEntityOfClass(const CEntity* entity, const IEntityFactory& factory);

// The size a class asks the entity memory for: its own, or the block size it declares
// (kEntityBlockSize: the actor class takes one of the actor blocks, whatever its size).
template <class T> constexpr uint32_t EntityObjectSize()
{
    if constexpr (requires { T::kEntityBlockSize; })
    {
        static_assert(sizeof(T) <= T::kEntityBlockSize, "the class fits the block it asks for");
        return T::kEntityBlockSize;
    }
    else
        return static_cast<uint32_t>(sizeof(T));
}

// The factory of class T whose base class is Parent (T's own class for the root).
template <class T, class Parent> class CEntityFactory final : public IEntityFactory
{
  public:
    CEntityFactory(const char* typeName, const char* parentTypeName)
        : IEntityFactory(EntityObjectSize<T>(), typeName, parentTypeName)
    {
    }
    CEntity* Create(const char* name, IEntityDef* def, const SVec3& origin, const SVec3& angles) override
    {
        return CreateAs<T>(name, def, origin, angles);
    }
    uint32_t GetObjectSize(const char*, IEntityDef*, const SVec3&) override { return EntityObjectSize<T>(); }
    // A class with definition hooks of its own (PreloadDefinition, UnloadDefinition) has
    // them run here; every other class accepts the definition as it is.
    bool Validate(IEntityDef* def) override
    {
        if constexpr (requires { T::PreloadDefinition(def); })
            return T::PreloadDefinition(def);
        else
            return true;
    }
    bool PrepareDef(IEntityDef* def) override
    {
        if constexpr (requires { T::UnloadDefinition(def); })
            return T::UnloadDefinition(def);
        else
            return true;
    }
};
