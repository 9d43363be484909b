// The powerup manager: the ten pools of powerup objects, the two class registries that
// turn a "class" keyword into a factory, the definitions by name, the reading of powerup
// files, the ten shared powerups, the apply-range test and the resistance lines of a
// powerup description.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "powerups/PowerupPools.h"
#include "quib/map.h"

class CEntity;
class CGameEntity;
class XmlbDocument;
struct SAttackInfo;
struct SPowerupHandle;

class IPowerupFactory
{
  public:
    // A new definition in a free slot of the definition pool, or null when it is full.
    virtual IPowerup* Create() = 0;

  protected:
    ~IPowerupFactory() = default;
};

class IAttachedPowerupFactory
{
  public:
    // A new attached powerup in a free slot of the attached pool, or null when full.
    virtual IAttachedPowerup* Create() = 0;

  protected:
    ~IAttachedPowerupFactory() = default;
};

// Names of the shared powerups by index 0..9.
extern const char* const SharedPowerupNames[10];

class CPowerupManager
{
  public:
    virtual TBoltOnRef NewPowerupBoltOn() = 0;
    virtual void FreePowerupBoltOn(TBoltOnRef& ref) = 0;
    virtual TPrimaryDataRef NewPrimaryData() = 0;
    virtual void FreePrimaryData(TPrimaryDataRef& ref) = 0;
    virtual TPrimaryFxRef NewPrimaryFx() = 0;
    virtual void FreePrimaryFx(TPrimaryFxRef& ref) = 0;
    // A new attached bolt-on made from the definition bolt-on; none when the pool is full.
    virtual TAttachedBoltOnRef NewAttachedBoltOn(const TBoltOnRef& definition) = 0;
    virtual void FreeAttachedBoltOn(TAttachedBoltOnRef& ref) = 0;
    virtual TFxCoreRef NewFxCoreData() = 0;
    virtual void FreeFxCoreData(TFxCoreRef& ref) = 0;
    virtual TScopeRef NewScope() = 0;
    virtual void FreeScope(TScopeRef& ref) = 0;
    virtual TAffecterRef NewAffecter() = 0;
    // Frees the affecter's scope first; the next link is not followed.
    virtual void FreeAffecter(TAffecterRef& ref) = 0;
    virtual int32_t FindAttribute(const char* name) = 0;
    // The attached class registered for the keyword; an unknown keyword becomes
    // "default" and that class is made.
    virtual TAttachedRef CreateAttachedPowerup(handle_str<0>& keyword) = 0;
    virtual void ReleaseAttachedPowerup(TAttachedRef& ref) = 0;
    virtual TNodeRef NewVirtualFunctionNode() = 0;
    virtual void FreeVirtualFunctionNode(TNodeRef& ref) = 0;
    virtual TPowerupRef CreatePowerupDef(handle_str<0> keyword) = 0;
    virtual void ReleasePowerupDef(TPowerupRef& ref) = 0;
    virtual void LoadPowerupFile(const char* name) = 0;
    virtual void ClearPowerupDefs() = 0;
    virtual TPowerupRef FindPowerupDef(const char* name) = 0;
    virtual TPowerupRef FindPowerupDefByHandle(handle_str<3> name) = 0;
    virtual TPowerupRef GetSharedPowerup(uint32_t index) = 0;
    virtual const char* GetSharedPowerupName(uint32_t index) = 0;
    virtual bool ArePowerupsLoaded() = 0;
    virtual void RefreshTeamCharacterPowerups() = 0;
    virtual void ResetPowerupDefs() = 0;
    virtual void RegisterPowerupClasses() = 0;
    // The resistance line of an attribute (15..24) for the entity (or none) and the
    // colour to show it in; "" when there is none. The text lives until the next call.
    virtual const char* DescribeResistance(const CGameEntity* entity, int32_t attribute,
                                           const SAttackInfo* attack, float colour[4]) = 0;
    virtual uint8_t* GetReloadFlag() = 0;
    virtual bool IsInApplyRange(int32_t code, CEntity* source, CEntity* target, bool shared) = 0;

  protected:
    ~CPowerupManager() = default;
};

class CPowerupAllocation final : public CPowerupManager
{
  public:
    static constexpr int32_t kClassCapacity = 50;
    static constexpr int32_t kNamedDefinitions = 55;
    static constexpr int32_t kElementsPerFile = 55;
    static constexpr int32_t kDefinitionCapacity = 256;

    TBoltOnRef NewPowerupBoltOn() override;
    void FreePowerupBoltOn(TBoltOnRef& ref) override { Free(ref); }
    TPrimaryDataRef NewPrimaryData() override;
    void FreePrimaryData(TPrimaryDataRef& ref) override { Free(ref); }
    TPrimaryFxRef NewPrimaryFx() override;
    void FreePrimaryFx(TPrimaryFxRef& ref) override { Free(ref); }
    TAttachedBoltOnRef NewAttachedBoltOn(const TBoltOnRef& definition) override;
    void FreeAttachedBoltOn(TAttachedBoltOnRef& ref) override { Free(ref); }
    TFxCoreRef NewFxCoreData() override;
    void FreeFxCoreData(TFxCoreRef& ref) override { Free(ref); }
    TScopeRef NewScope() override;
    void FreeScope(TScopeRef& ref) override { Free(ref); }
    TAffecterRef NewAffecter() override;
    void FreeAffecter(TAffecterRef& ref) override;
    int32_t FindAttribute(const char* name) override;
    TAttachedRef CreateAttachedPowerup(handle_str<0>& keyword) override;
    void ReleaseAttachedPowerup(TAttachedRef& ref) override;
    TNodeRef NewVirtualFunctionNode() override;
    void FreeVirtualFunctionNode(TNodeRef& ref) override { Free(ref); }
    TPowerupRef CreatePowerupDef(handle_str<0> keyword) override;
    void ReleasePowerupDef(TPowerupRef& ref) override;
    void LoadPowerupFile(const char* name) override;
    void ClearPowerupDefs() override;
    TPowerupRef FindPowerupDef(const char* name) override;
    TPowerupRef FindPowerupDefByHandle(handle_str<3> name) override;
    TPowerupRef GetSharedPowerup(uint32_t index) override;
    const char* GetSharedPowerupName(uint32_t index) override;
    bool ArePowerupsLoaded() override { return m_uLoaded != 0; }
    void RefreshTeamCharacterPowerups() override;
    void ResetPowerupDefs() override;
    void RegisterPowerupClasses() override;
    const char* DescribeResistance(const CGameEntity* entity, int32_t attribute, const SAttackInfo* attack,
                                   float colour[4]) override;
    uint8_t* GetReloadFlag() override { return &m_uReloadFlag; }
    bool IsInApplyRange(int32_t code, CEntity* source, CEntity* target, bool shared) override;

    // Reads the definitions of a loaded powerup document (the body of LoadPowerupFile).
    void LoadPowerupDocument(const XmlbDocument& document);
    bool IsLoading() const { return m_uLoading != 0; }
    // The factories registered for a keyword, or null.
    IPowerupFactory* FindPowerupFactory(handle_str<0> keyword) const;
    IAttachedPowerupFactory* FindAttachedFactory(handle_str<0> keyword) const;
    int32_t GetPowerupClassCount() const { return m_powerupClasses.size(); }
    int32_t GetAttachedClassCount() const { return m_attachedClasses.size(); }
    int32_t GetNamedDefinitionCount() const { return m_definitions.size(); }
    // Definitions read from files and not yet released, named or not.
    int32_t GetLoadedDefinitionCount() const { return m_iMade; }

  private:
    template <class R> static void Free(R& ref) { ref.Release(); }
    void ForgetMade(const TPowerupRef& ref);

    quib::map_vs<uint32_t, IPowerupFactory*, kClassCapacity> m_powerupClasses;
    quib::map_vs<uint32_t, IAttachedPowerupFactory*, kClassCapacity> m_attachedClasses;
    quib::map_vs<uint32_t, TPowerupRef, kNamedDefinitions> m_definitions;
    // Every definition the file reader made, so that unnamed ones are released too.
    TPowerupRef m_aMade[kDefinitionCapacity];
    int32_t m_iMade = 0;
    uint8_t m_uLoaded = 0;
    uint8_t m_uLoading = 0;
    uint8_t m_uReloadFlag = 0;
};

CPowerupAllocation& GetPowerupAllocation();

// The entity side's form of a definition reference and back; a handle of another pool
// gives the none reference.
TPowerupRef PowerupRefFromHandle(const SPowerupHandle& handle);
SPowerupHandle PowerupHandleFromRef(const TPowerupRef& ref);
