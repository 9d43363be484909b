// The effect manager: templates by name through the template store, and effect plays.
#include "fx/FxManager.h"
#include "fx/FxTemplates.h"

namespace
{
class CFxManager final : public IFxManager
{
  public:
    void Init(IPlayfield*, uint32_t, const SVec3&) override
    {
        // TODO(fx): keep the playfield (the zone's point lights) and the init vector
        // (GetInitVector, the model primitives' transform) once the live effects use them.
        LoadDefaultQuads();
        LoadDefaultVectors();
    }
    // A play of a loaded template with elements is recorded; anything else plays nothing.
    uint32_t PlayEffect(const SFxRequest& request) override
    {
        const SFxTemplate* effect = GetFxTemplateManager().GetTemplate(request.m_uTemplateId);
        if (!effect || !effect->elements) return 0;
        // TODO(fx): spawn the template's elements as primitives (the spawner and the
        // primitive pool), with their delays, player filter and effect-bound elements.
        SFxPlay& play = m_aPlays[m_iPlays % kFxPlays];
        ++m_iPlays;
        play.m_uTemplateId = request.m_uTemplateId;
        play.m_vPosition = request.m_vPosition;
        play.m_uOwner = request.m_uOwner;
        play.m_iBone = int32_t(request.m_uValueA);
        play.m_uSecondEntity = request.m_uAttachTo;
        play.m_iSecondBone = request.m_iAttachIndex;
        return 0;
    }
    // TODO(fx): the primitive handle pool; until then the effect plays untracked.
    uint32_t AllocPrimitive(const SFxRequest& request) override { return PlayEffect(request); }
    uint32_t GetEffectId(const char* name, uint32_t group) override
    {
        return GetFxTemplateManager().FindOrLoad(name, group);
    }
    bool IsEffectLoaded(const char* name, uint32_t group) override
    {
        return GetFxTemplateManager().IsLoaded(name, group);
    }
    float GetLoopTime(uint32_t id, bool synchronised) override
    {
        return GetFxTemplateManager().GetLoopTime(id, synchronised);
    }
    bool IsPersistLoop(uint32_t id) override { return GetFxTemplateManager().IsPersistLoop(id); }
    // A template that a weather element or a camera-placed element makes worth playing.
    bool IsEffectValid(uint32_t id) override
    {
        const SFxTemplate* effect = GetFxTemplateManager().GetTemplate(id);
        if (!effect) return false;
        for (const SFxElement* element = effect->elements; element; element = element->next)
            if (element->type == kFxWeatherEffect || (element->spawnFlags & ((1u << 27) | (1u << 28))))
                return true;
        return false;
    }
    uint32_t LoadEffectFile(const char* name, uint32_t group) override
    {
        return GetFxTemplateManager().LoadFile(name, group);
    }
    // TODO(fx): stop the group's live effects first (the live list).
    void UnloadEffectGroup(uint32_t group) override { GetFxTemplateManager().UnloadGroup(group); }

    int32_t CountPlays() const { return m_iPlays; }
    bool GetPlay(int32_t index, SFxPlay& out) const
    {
        const int32_t kept = m_iPlays < kFxPlays ? m_iPlays : kFxPlays;
        if (index < 0 || index >= kept) return false;
        out = m_aPlays[(m_iPlays - kept + index) % kFxPlays];
        return true;
    }
    void ClearPlays() { m_iPlays = 0; }

  private:
    SFxPlay m_aPlays[kFxPlays];
    int32_t m_iPlays = 0;
};

CFxManager& World()
{
    static CFxManager s_world;
    return s_world;
}
IFxManager* g_pFx = nullptr;
} // namespace

IFxManager* GetFxManager()
{
    return g_pFx ? g_pFx : &World();
}

IFxManager* GetMenuFxManager()
{
    static CFxManager s_menus;
    return &s_menus;
}

void SetFxManager(IFxManager* manager)
{
    g_pFx = manager;
}

IFxManager* GetDefaultFxManager()
{
    return &World();
}

int32_t CountFxPlays()
{
    return World().CountPlays();
}

bool GetFxPlay(int32_t index, SFxPlay& out)
{
    return World().GetPlay(index, out);
}

void ClearFxPlays()
{
    World().ClearPlays();
}
