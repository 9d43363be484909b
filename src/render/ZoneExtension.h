// The main playfield's zone extension: holds the zone's scene, read from its scene file
// ("maps/<zone>.igb"), answers the scene's bounds and its root object, and releases the
// scene when the zone is torn down.
#pragma once
#include <cstdint>

#include "collision/CollideHull.h"
#include "core/MathUtils.h"
#include "gap/Core.h"
#include "render/LightPicker.h"

namespace Gap
{
namespace Core
{
class igObject;
class igSceneFile;
} // namespace Core
} // namespace Gap

namespace Tolan
{
namespace VyrnSharedODL
{
class igCollideHull;
}
} // namespace Tolan

// One light of the zone's light table.
struct SZoneLight
{
    float m_afTransform[16];
    SVec3 m_vPosition;
    float m_afColor[4];
    float m_fAttenuation;
    uint8_t m_bEnabled;
};

class IZoneExtension
{
  public:
    virtual ~IZoneExtension() = default;
    // Takes the scene "<zone path>.igb" (zone path as "maps/<zone>") from the information
    // cache when the zone's package has filed it, else reads the file; false, with nothing
    // loaded, when the file is missing or damaged. A scene already loaded is released first.
    virtual bool LoadZoneScene(const char* zonePath) = 0;
    // The bounds of the scene's collision hull; false when there is no scene or it has
    // no hull.
    virtual bool GetSceneBounds(SVec3& outMin, SVec3& outMax) const = 0;
    // The scene's root object (its collision hull, else its first object), null when no
    // scene is loaded.
    virtual Gap::Core::igObject* GetSceneRoot() const = 0;
    // The scene's collision hull, null when it has none.
    virtual Tolan::VyrnSharedODL::igCollideHull* GetSceneHull() const = 0;
    virtual void UnloadZoneScene() = 0;
    virtual bool IsSceneLoaded() const = 0;

    // The zone's light table: at most kMaxLights lights; AddLight returns the light's
    // index (a positive handle), or -1 when the table is full.
    static constexpr int32_t kMaxLights = 80;
    virtual int32_t AddLight(const SZoneLight& light) = 0;
    virtual void RemoveLight(int32_t index) = 0;
    virtual bool WriteLight(int32_t index, const SZoneLight& light) = 0;
    virtual bool ReadLight(int32_t index, SZoneLight& out) const = 0;
    // The second table of kMaxLights: lights that cast no shadow, by the same rules.
    virtual int32_t AddNoShadowLight(const SZoneLight& light) = 0;
    virtual void RemoveNoShadowLight(int32_t index) = 0;
    virtual bool WriteNoShadowLight(int32_t index, const SZoneLight& light) = 0;
    virtual bool ReadNoShadowLight(int32_t index, SZoneLight& out) const = 0;
    virtual void GetAmbientColor(float (&out)[4]) const = 0;
    virtual void SetAmbientColor(const float (&color)[4]) = 0;

    // The team menu's hold on the zone: the light set emptied (both light tables and the
    // picker's lights), the team-menu view switch (on while the named-team menu is
    // loaded) and a stored state value (the team menu stores 2).
    virtual void ResetLightSet() = 0;
    virtual void SetTeamMenuView(bool on) = 0;
    virtual bool IsTeamMenuView() const = 0;
    virtual void SetStateValue(uint32_t value) = 0;
    virtual uint32_t GetStateValue() const = 0;
};

class CZoneExtension final : public IZoneExtension
{
  public:
    CZoneExtension();
    ~CZoneExtension() override;
    CZoneExtension(const CZoneExtension&) = delete;
    CZoneExtension& operator=(const CZoneExtension&) = delete;

    bool LoadZoneScene(const char* zonePath) override;
    bool GetSceneBounds(SVec3& outMin, SVec3& outMax) const override;
    Gap::Core::igObject* GetSceneRoot() const override;
    Tolan::VyrnSharedODL::igCollideHull* GetSceneHull() const override;
    void UnloadZoneScene() override;
    bool IsSceneLoaded() const override { return m_bLoaded; }
    int32_t AddLight(const SZoneLight& light) override;
    void RemoveLight(int32_t index) override;
    bool WriteLight(int32_t index, const SZoneLight& light) override;
    bool ReadLight(int32_t index, SZoneLight& out) const override;
    int32_t AddNoShadowLight(const SZoneLight& light) override;
    void RemoveNoShadowLight(int32_t index) override;
    bool WriteNoShadowLight(int32_t index, const SZoneLight& light) override;
    bool ReadNoShadowLight(int32_t index, SZoneLight& out) const override;
    void GetAmbientColor(float (&out)[4]) const override;
    void SetAmbientColor(const float (&color)[4]) override;
    void ResetLightSet() override;
    void SetTeamMenuView(bool on) override { m_bTeamMenuView = on; }
    bool IsTeamMenuView() const override { return m_bTeamMenuView; }
    void SetStateValue(uint32_t value) override { m_uStateValue = value; }
    uint32_t GetStateValue() const override { return m_uStateValue; }
    int32_t GetLightCount() const;

    // The scene file last read (tests, the status line).
    const char* GetSceneName() const { return m_szName; }

    // True when the scene came from the information cache's record (tests).
    bool IsSceneFromRecord() const { return m_bFromRecord; }

    // The zone's light picker: built from the zone scene as it loads (its lights taken out
    // of the scene), the two light tables its cast and no-cast pools (a light's index is
    // its pool handle), the ambient colour its scene ambient; updated once a frame.
    CLightPicker& GetLightPicker() { return m_picker; }
    const CLightPicker& GetLightPicker() const { return m_picker; }
    void UpdateLights(const SVec3& point, int64_t timeNs, const CLightPicker::Planes& planes);

  private:
    void BuildLights();
    static int32_t Add(CLightPicker::LightPool& pool, SZoneLight* table, bool* added,
                       const SZoneLight& light);
    static bool IsGameplayLight(const CLightPicker::LightPool& pool, const bool* added, int32_t index);
    static void Remove(CLightPicker::LightPool& pool, bool* added, int32_t index);
    static bool Write(CLightPicker::LightPool& pool, SZoneLight* table, const bool* added, int32_t index,
                      const SZoneLight& light);
    static bool Read(const CLightPicker::LightPool& pool, const SZoneLight* table, const bool* added,
                     int32_t index, SZoneLight& out);
    CLightPicker m_picker;
    Gap::Core::igSceneFile* m_pScene;
    // The record's scene graph and hull, held while the zone's scene is loaded.
    Gap::igSmartPointer<Gap::Core::igObject> m_recordRoot;
    Gap::igSmartPointer<Tolan::VyrnSharedODL::igCollideHull> m_recordHull;
    bool m_bFromRecord = false;
    bool m_bLoaded = false;
    bool m_bTeamMenuView = false;
    uint32_t m_uStateValue = 0;
    bool m_abLightUsed[kMaxLights] = {};
    bool m_abNoShadowUsed[kMaxLights] = {};
    float m_afAmbient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    char m_szName[256] = {};
    // A light is written when it is added and read only while its flag is set, so the
    // tables are left as they lie until then (the flags and the rest share a page).
    SZoneLight m_aLights[kMaxLights];
    SZoneLight m_aNoShadow[kMaxLights];
};

// The zone extension of the main playfield.
CZoneExtension& GetZoneExtension();
