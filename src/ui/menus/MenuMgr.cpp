// The menu manager object: start-up and shut-down, its user-interface variables, the
// accessor that makes it on first use, and the small values that screens hand on.
#include "ui/menus/MenuMgr.h"

#include <cstring>
#include <new>
#include <strings.h>

#include "core/ConfigSystem.h"
#include "core/Memory.h"
#include "core/Text.h"
#include "characters/CharacterRecord.h"
#include "ui/menus/team/MenuTeam.h"
#include "core/UIHandler.h"
#include "game/camera/Camera.h"
#include "game/session/GameObject.h"
#include "actors/Actor.h"
#include "render/Model.h"
#include "render/Playfield.h"
#include "render/Scene.h"
#include "ui/hud/Hud.h"
#include "ui/menus/UICommands.h"
#include "ui/hud/ProcRect.h"

// Neither of these calls Init or Shutdown; both must be called separately around the manager's
// use.
CMenuMgr::CMenuMgr() = default;
CMenuMgr::~CMenuMgr() = default;

namespace
{
void SetDrawHud(uint32_t kind, SUIVarValue&)
{
    // Either of the two low kind bits toggles the HUD and the value is not read. Flag 6 set means
    // not drawn, so GetDrawHud reports its inverse.
    if (kind & 3u) GetHud().SetFlag6(!GetHud().GetFlag6());
}
void GetDrawHud(SUIVarValue& value)
{
    value.m_iValue = GetHud().GetFlag6() ? 0 : 1;
    value.m_uFlags |= SUIVarValue::kInteger;
}
void SetAddTeamVar(uint32_t kind, SUIVarValue&)
{
    if (kind & 3u) GetMenuMgr().SetAddTeam(!GetMenuMgr().GetAddTeam());
}
void GetAddTeamVar(SUIVarValue& value)
{
    value.m_iValue = GetMenuMgr().GetAddTeam() ? 1 : 0;
    value.m_uFlags |= SUIVarValue::kInteger;
}
void SetReviewModeVar(uint32_t kind, SUIVarValue& value)
{
    // Stores the given integer when bit 2 of kind is set, unlike the two switches above, which
    // toggle on bits 0 and 1.
    if (kind & 4u) GetMenuMgr().SetReviewMode(value.m_iValue);
}
void GetReviewModeVar(SUIVarValue& value)
{
    value.m_iValue = GetMenuMgr().GetReviewMode();
    value.m_uFlags |= SUIVarValue::kInteger;
}
void SetCodexFilterVar(uint32_t kind, SUIVarValue& value)
{
    if (kind & 4u) GetMenuMgr().SetCodexFilter(value.m_iValue);
}
void GetCodexFilterVar(SUIVarValue& value)
{
    value.m_iValue = GetMenuMgr().GetCodexFilter();
    value.m_uFlags |= SUIVarValue::kInteger;
}

// Puts the first component in the lowest byte and the fourth in the highest: channel bytes 255,
// 128, 0, 255 give 0xFF0080FF.
uint32_t PackColor(const float* c)
{
    // Widened to unsigned before the shifts, because a byte of 128 or more moved up 24 bits does
    // not fit a signed 32-bit integer.
    auto channel = [](float v) { return uint32_t(ColorByte(v)); };
    return channel(c[0]) | channel(c[1]) << 8 | channel(c[2]) << 16 | channel(c[3]) << 24;
}
} // namespace

void CMenuMgr::RegisterUIVariables()
{
    CUIHandler& handler = GetUIHandler();
    handler.Register("drawhud", SetDrawHud, GetDrawHud);
    handler.Register("addteam", SetAddTeamVar, GetAddTeamVar);
    handler.Register("reviewmode", SetReviewModeVar, GetReviewModeVar);
    handler.Register("codexfilter", SetCodexFilterVar, GetCodexFilterVar);
}

// The order matters: the colour table is loaded before the meter colours are packed from it, and
// the frames are fetched before the fade and the text layer, which both go into frame 0.
bool CMenuMgr::Init()
{
    m_uFlagsA |= kInitialised;
    LoadColorTable();
    LoadTextStyles();
    int32_t addTeam = 1;
    GetConfigSystem().GetInt("MAP", "addTeam", addTeam, 1);
    SetAddTeam(addTeam != 0);
    GetCamera();
    RegisterUIVariables();
    m_iFrameCount += 2;
    m_apFrames[0] = GetScene().GetPlayfield(4);
    m_apFrames[1] = GetScene().GetPlayfield(5);
    if (IPlayfield* frame = m_apFrames[0])
    {
        frame->SetUserFlag(1);
        SetupFrameCamera(&m_apFrames[0]);
    }
    if (IPlayfield* frame = m_apFrames[1])
    {
        // Unlike frame 0, this frame is left disabled at the end of start-up.
        frame->ForwardToRenderList(true);
        frame->SelectView(0);
        frame->Disable();
    }
    m_fade.Init(m_apFrames[0], -850.0f);
    m_textLayer.Attach(m_apFrames[0], -800.0f);
    InitMenuEffects(1);
    GetUICommands().RegisterUICommands();
    const uint32_t meters[4] = {53, 51, 60, 88};
    // Each colour is packed as soon as it is fetched, so no pointer from GetColor is held across
    // the next call.
    for (int32_t i = 0; i < 4; ++i)
        m_auMeterColours[i] = PackColor(GetColor(meters[i], 1.0f, 1.0f));
    return true;
}

// Frame 0 is still needed to release the HUD textures and the text layer, so the frame pointers
// are cleared only after that. KillMenus gets false, which drops the return stack as well.
void CMenuMgr::Shutdown()
{
    m_uFlagsA &= uint8_t(~kInitialised);
    StopMovie();
    KillMenus(false);
    m_fade.Release();
    ReleaseHudTextures(m_hudSheets, m_apFrames[0]);
    m_textLayer.Release(m_apFrames[0]);
    m_menus.DestroyAll();
    ReleaseUISounds();
    ClearMenuScene();
    m_apFrames[0] = m_apFrames[1] = nullptr;
    m_iFrameCount = 0;
}

// Slots without a character record are skipped, and the first hero with points to spend ends the
// search.
bool CMenuMgr::AnyHeroCanSpendPoints() const
{
    for (int32_t player = 0; player < 4; ++player)
        if (const SCharacterRecord* record = GetGameObject().GetPlayerCharacterRecord(player))
            if (record->CanSpendPoints()) return true;
    return false;
}

// The flag starts on in a new manager; Init then overwrites it from the "addTeam" setting.
void CMenuMgr::SetAddTeam(bool on)
{
    SetFlagA(kAddTeam, on);
}
bool CMenuMgr::GetAddTeam() const
{
    return (m_uFlagsA & kAddTeam) != 0;
}
void CMenuMgr::SetReviewMode(int32_t n)
{
    m_iReviewMode = n;
}
int32_t CMenuMgr::GetReviewMode() const
{
    return m_iReviewMode;
}
void CMenuMgr::SetDebugMenus(bool on)
{
    SetFlagA(kDebugMenus, on);
}
bool CMenuMgr::GetDebugMenus() const
{
    return (m_uFlagsA & kDebugMenus) != 0;
}
void CMenuMgr::SetCodexFilter(int32_t value)
{
    m_iCodexFilter = value;
}
int32_t CMenuMgr::GetCodexFilter() const
{
    return m_iCodexFilter;
}
// Stored in the kItemOutlines bit, so the scroll flag and item outlines cannot be set
// independently.
bool CMenuMgr::GetListScrollFlag() const
{
    return (m_uFlagsB & kItemOutlines) != 0;
}
void CMenuMgr::SetListScrollFlag(bool on)
{
    SetFlagB(kItemOutlines, on);
}
bool CMenuMgr::GetMenuFlagB4() const
{
    return (m_uFlagsB & kFlagB4) != 0;
}
void CMenuMgr::SetMenuFlagB4(bool on)
{
    SetFlagB(kFlagB4, on);
}
bool CMenuMgr::GetMenuFlagB5() const
{
    return (m_uFlagsB & kFlagB5) != 0;
}
void CMenuMgr::SetMenuFlagB5(bool on)
{
    SetFlagB(kFlagB5, on);
}
void CMenuMgr::SetUserValue(int32_t value)
{
    m_iUserValue = value;
}
int32_t CMenuMgr::GetUserValue() const
{
    return m_iUserValue;
}
bool CMenuMgr::GetReturnToGameFlag() const
{
    return (m_uFlagsB & kReturnToGame) != 0;
}
void CMenuMgr::SetReturnToGameFlag(bool on)
{
    SetFlagB(kReturnToGame, on);
}
bool CMenuMgr::GetTeamChanged() const
{
    return (m_uFlagsB & kTeamChanged) != 0;
}
void CMenuMgr::SetTeamChanged(bool on)
{
    SetFlagB(kTeamChanged, on);
}
bool CMenuMgr::HasOpenedMenu() const
{
    return (m_uFlagsA & kMenuOpened) != 0;
}
void CMenuMgr::MarkMenuOpened()
{
    m_uFlagsA |= kMenuOpened;
}
bool CMenuMgr::IsTeamMenuLoading() const
{
    return (m_uFlagsB & kTeamMenuLoading) != 0;
}
// A null name is stored as an empty one; it does not bring back the default "pda".
void CMenuMgr::SetPauseMenuName(const char* name)
{
    strcpy_Safe(m_szPauseMenu, name ? name : "", kNameSize);
}
const char* CMenuMgr::GetPauseMenuName() const
{
    return m_szPauseMenu;
}
const char* CMenuMgr::GetStartMenuName() const
{
    return "start";
}
void CMenuMgr::SetCharactersMenuName(const char* name)
{
    strcpy_Safe(m_szCharactersMenu, name ? name : "", kNameSize);
}
const char* CMenuMgr::GetCharactersMenuName() const
{
    return m_szCharactersMenu;
}
void CMenuMgr::SetMenuController(int32_t controller)
{
    m_iMenuController = int16_t(controller);
}
int32_t CMenuMgr::GetMenuController() const
{
    return m_iMenuController;
}
bool CMenuMgr::GetClientHoldFlag() const
{
    return (m_uFlagsA & kClientHold) != 0;
}
void CMenuMgr::SetClientHoldFlag(bool on)
{
    SetFlagA(kClientHold, on);
}

void CMenuMgr::RestoreHeldActor(CActor* actor)
{
    if (!actor) return;
    // A hold from second 100 is undone at 109.9 but not at 110; one that is too old returns early
    // and keeps its held state.
    const CActor::SHeldState& held = actor->GetHeldState();
    // Only a hold of the last 10 s of game time is undone.
    if (!held.m_bHeld || GetGameObject().GetGameTime() - held.m_fTime >= 10.0f) return;
    actor->ReleaseHeldActor();
    actor->SetModelHidden(false);
    actor->SetNoInput(false);
    actor->SetOriginAndAngles(held.m_vOrigin, held.m_vAngles);
    // Cleared last, after the held origin and angles have been used, so the same hold is not
    // undone twice.
    actor->ClearHeldState();
}

SCharacterRecord* CMenuMgr::GetHeroForSlot(int32_t slot) const
{
    // The team menu's hero records; no other menu has any.
    if (!GetLiveTeamMenu() || slot < 0 || slot >= CGame::kPlayers) return nullptr;
    return GetGameObject().GetPlayerCharacterRecord(slot);
}

// Points at a member of the manager, so the caller must not delete it or use it after
// DestroyMenuMgr.
CStatDisplay* CMenuMgr::GetSkillTreeView()
{
    return &m_skillTree;
}

// ---------------------------------------------------------------------------------------
// The single instance

namespace
{
CMenuMgr* g_pMenuMgr = nullptr;
// Raw bytes with the size and alignment of the class, so the manager can be built on first use
// without a heap allocation.
alignas(CMenuMgr) unsigned char g_menuMgrStorage[sizeof(CMenuMgr)];
} // namespace

CMenuMgr& GetMenuMgr()
{
    if (!g_pMenuMgr)
    {
        // The zeroing has to come before the constructor: afterwards it would wipe the members'
        // defaults, such as the "pda" and "team" menu names.
        std::memset(g_menuMgrStorage, 0, sizeof(g_menuMgrStorage));
        g_pMenuMgr = new (g_menuMgrStorage) CMenuMgr();
    }
    return *g_pMenuMgr;
}

// The destructor is called by hand because the object was placed in static storage, which delete
// must not free. References taken from GetMenuMgr earlier must not be used after this; a second
// call does nothing.
void DestroyMenuMgr()
{
    if (!g_pMenuMgr) return;
    g_pMenuMgr->~CMenuMgr();
    g_pMenuMgr = nullptr;
}
