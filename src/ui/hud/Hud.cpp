// The HUD object: construction, the lifecycle (start, reset, zone load and unload,
// shutdown), the modes, hide and show, the play-input gate and the forwarding slots.
#include "ui/hud/Hud.h"

#include <cstdio>
#include <cstring>

#include "Engine/Sound/SoundSystem.h"
#include "actors/Actor.h"
#include "app/Display.h"
#include "combat/nodes/CombatStyles.h"
#include "combat/nodes/FightStyle.h"
#include "core/Clock.h"
#include "core/ConfigSystem.h"
#include "core/UIHandler.h"
#include "core/data/Strings.h"
#include "game/SharedConstants.h"
#include "game/map/Map.h"
#include "game/missions/MissionMgr.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "online/net/NetWaitState.h"
#include "render/Playfield.h"
#include "render/Scene.h"
#include "script/ConversationSystem.h"
#include "ui/hud/Subtitles.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
// Runs the HUD as one shared object that owns its panels, text, fade and automap and draws them on
// two playfields of the scene. Init flags in m_uFlagsA record what is built: Start first calls
// Reset, then builds what the flags say is absent, and the release methods clear those flags
// again. Between zones, UnloadZone drops the textures and LoadZone brings them back, while the
// playfield pointers stay. Reset clears kAStarted, and until Start sets it again Hide and Show
// leave the playfields alone. GetPlayInputBlock gathers the map, story, popup, fade and countdown
// state into one reason for refusing play input.
bool s_bDisplayPos = false;
bool s_bMapName = false;
constexpr uint32_t kCutSceneCursor = 1;
constexpr uint32_t kCinematicCursor = 2;

// The value handed in is ignored: a call with bit 0 or 1 set in kind flips the flag, so two such
// calls restore it.
void SetMapNameVar(uint32_t kind, SUIVarValue&)
{
    if (kind & 3u) s_bMapName = !s_bMapName;
}
void GetMapNameVar(SUIVarValue& value)
{
    value.m_iValue = s_bMapName ? 1 : 0;
    value.m_uFlags |= SUIVarValue::kInteger;
}

// The default goes in both as the starting value and as the fallback argument.
bool ReadFlag(const char* name, bool def)
{
    uint8_t value = def ? 1 : 0;
    GetConfigSystem().GetBool("HUD_OPTIONS", name, value, value);
    return value != 0;
}
} // namespace

bool GetHudDisplayPosFlag()
{
    return s_bDisplayPos;
}

bool GetHudMapNameFlag()
{
    return s_bMapName;
}

// Built on the first call, which is also when the constructor asks the scene for playfields and
// reads the HUD_OPTIONS settings.
CHud& GetHud()
{
    static CHud s_hud;
    return s_hud;
}

IHud& GetHudInterface()
{
    return GetHud();
}

// A missing playfield is tolerated here; LoadHudResources asks for it again and fails if it is
// still absent.
CHud::CHud()
{
    m_pHudPlayfield = GetScene().GetPlayfield(2);
    m_pAutoMapPlayfield = GetScene().GetPlayfield(3);
    if (m_pHudPlayfield) m_pHudPlayfield->SetUserFlag(1);
    if (m_pAutoMapPlayfield) m_pAutoMapPlayfield->SetUserFlag(1);
    GetConfigSystem().GetInt("HUD_OPTIONS", "fakemode", m_iFakeMode, 0);
    s_bDisplayPos = ReadFlag("displaypos", false);
    s_bMapName = ReadFlag("mapname", false);
    SetBit(m_uFlagsB, kBMessageFrame, ReadFlag("messageframe", true));
}

bool CHud::Start(bool)
{
    GetUIHandler().Register("showmapname", SetMapNameVar, GetMapNameVar);
    Reset();
    // Reset comes first because it clears the frames and indicators flags. On failure kAStarted
    // stays clear, and a later Start tries the resources again.
    if (!(m_uFlagsA & kAResourcesInit) && !LoadHudResources()) return false;
    // LoadZone has already built the frames and indicators when the resources were loaded just
    // now. These two blocks do the work on a restart, where kAResourcesInit was still set and the
    // load was skipped.
    if (!(m_uFlagsA & kAFramesInit))
    {
        m_frames.Init(this);
        m_uFlagsA |= kAFramesInit;
    }
    if (!(m_uFlagsA & kAIndicatorsInit))
    {
        for (CHudOffscreen& indicator : m_aOffscreen)
            indicator.Init(this);
        m_uFlagsA |= kAIndicatorsInit;
    }
    if (!(m_uFlagsA & kAAutoMapInit))
    {
        m_autoMap.Init(this);
        m_uFlagsA |= kAAutoMapInit;
    }
    if (!(m_uFlagsB & kBCoordsLoaded)) LoadHudCoords(false);
    // A negative value means no countdown is running; 0 would count as one that has run out and
    // would block play input.
    m_fCountdownLeft = m_fCountdownTotal = m_fOverlayLevel = -1.0f;
    // Emptying the text lets the next SetQuestionMarker play its sound again.
    m_szQuestionText[0] = 0;
    m_uQuestionShown = 0;
    m_uFlagsA |= kAStarted;
    if (SPlayfieldLight* light = m_pHudPlayfield ? m_pHudPlayfield->GetLight() : nullptr)
    {
        light->SetSwitch(0, true);
        light->SetSwitch(1, true);
        light->SetMode(0);
        const float record[SPlayfieldLight::kRecordSize] = {0.3f, 0.3f, 0.3f,        1.0f,        1.0f, 1.0f,
                                                            1.0f, 1.0f, 0.70710677f, 0.70710677f, 0.0f};
        for (int32_t i = 0; i < SPlayfieldLight::kRecordSize; ++i)
            m_afLight[i] = record[i];
        light->SetRecord(0, m_afLight);
    }
    for (float& value : m_afPlayerValues)
        value = 0.0f;
    return true;
}

// Returns before kAResourcesInit is set when a playfield is missing, so nothing is half marked as
// loaded. LoadZone needs both the playfield pointers and their cameras in place.
bool CHud::LoadHudResources()
{
    // The playfields come from the scene, which may have been built after the HUD.
    if (!m_pHudPlayfield) m_pHudPlayfield = GetScene().GetPlayfield(2);
    if (!m_pAutoMapPlayfield) m_pAutoMapPlayfield = GetScene().GetPlayfield(3);
    if (!m_pHudPlayfield || !m_pAutoMapPlayfield) return false;
    m_pHudPlayfield->SetUserFlag(1);
    m_pAutoMapPlayfield->SetUserFlag(1);
    ++m_iResourceLoads;
    GetMenuMgr().SetupFrameCamera(&m_pHudPlayfield);
    GetMenuMgr().SetupFrameCamera(&m_pAutoMapPlayfield);
    LoadZone();
    Show();
    // Drawing is on unless the setting is exactly 0, which sets flag 6.
    int32_t drawHud = 1;
    GetConfigSystem().GetInt("HUD_OPTIONS", "drawhud", drawHud, 1);
    SetFlag6(drawHud == 0);
    m_overlay.Init(this);
    m_frames.Init(this);
    m_frames.m_fScale = 1.0f;
    const CDisplay& display = GetDisplay();
    // The third component is the vertical one and grows upward: the frames sit 53 units in from
    // the safe left and bottom edges, the combo 90 units below the screen top.
    m_frames.m_vAnchor = {display.GetSafeLeft() + 53.0f, 200.0f, display.GetSafeBottom() + 53.0f};
    m_combo.Init(this);
    m_combo.SetActive(false);
    m_combo.m_vAnchor = {display.GetScreenCenterX(), 0.0f, display.GetScreenTop() - 90.0f};
    m_teamVorkan.Init(this);
    m_uFlagsA |= kAResourcesInit;
    return true;
}

// Does nothing when the resources are not loaded, so a repeated call is harmless.
void CHud::ReleaseHudResources()
{
    if (!(m_uFlagsA & kAResourcesInit)) return;
    ReleaseHudTextures(m_sheets, m_pHudPlayfield);
    m_overlay.Shutdown(false);
    m_frames.Shutdown(false);
    m_textLayer.Release(m_pHudPlayfield);
    m_fade.Release();
    // The pointers go last, since the textures and the text layer are released through
    // m_pHudPlayfield. Null makes the next LoadHudResources fetch them from the scene afresh.
    m_pHudPlayfield = m_pAutoMapPlayfield = nullptr;
    m_uFlagsA = uint8_t(m_uFlagsA & ~(kAStarted | kAResourcesInit));
}

// Ends whatever is on show but keeps textures and playfields. The frames and indicators lose their
// init flags, so LoadZone or Start must initialise them again before use.
void CHud::Reset()
{
    ++m_iResets;
    GetPopupDialog().CloseAll();
    // Also shuts down the frames and clears kAStarted and kAFramesInit, whatever state they were
    // in.
    DetachFightStyleModels();
    m_messages.Clear();
    m_popups.Clear();
    m_overlay.Shutdown(true);
    m_frames.SetActive(false);
    m_combo.Shutdown(false);
    m_teamVorkan.Shutdown(false);
    m_buttonHelp.Shutdown(false);
    if (m_uFlagsA & kAIndicatorsInit)
    {
        for (CHudOffscreen& indicator : m_aOffscreen)
            indicator.Shutdown(false);
        m_uFlagsA = uint8_t(m_uFlagsA & ~(kAStarted | kAIndicatorsInit));
    }
    m_uFlagsA = uint8_t(m_uFlagsA & ~kAPlayAllowed);
    EndCinematic();
    GetInput().SetCursorHidden(kCutSceneCursor, false);
    m_autoMap.ReleaseModel();
    m_uMessageMode = 6;
    m_fDangerLevel = -1.0f;
    m_uQuestionShown = 0;
    m_fPanelOffsetTarget = 0.0f;
    m_fJoinReminderTime = m_fNextObjectiveCheck = 0.0f;
    m_fPanelOffset = 0.0f;
}

// Leaves the frames, indicators, resources and automap flags clear, so a later Start builds
// everything they cover from scratch.
void CHud::Shutdown()
{
    Reset();
    DetachFightStyleModels();
    if (m_uFlagsA & kAIndicatorsInit)
    {
        for (CHudOffscreen& indicator : m_aOffscreen)
            indicator.Shutdown(false);
        m_uFlagsA = uint8_t(m_uFlagsA & ~(kAStarted | kAIndicatorsInit));
    }
    // Has to come after the fight style models are detached: it sets m_pHudPlayfield to null, and
    // DetachModel would then return false and leave them attached.
    ReleaseHudResources();
    ReleaseAutoMap();
}

void CHud::ReleaseAutoMap()
{
    m_autoMap.Shutdown(false);
    m_uFlagsA = uint8_t(m_uFlagsA & ~(kAStarted | kAAutoMapInit));
}

// Sets the fade's current and target alpha together with its times, so a running fade ends at once
// at 0 instead of blending out.
void CHud::ResetCounters()
{
    m_fJoinReminderTime = m_fNextObjectiveCheck = 0.0f;
    m_fade.currentAlpha = m_fade.targetAlpha = 0.0f;
    m_fade.remainingTime = m_fade.totalTime = 0.0f;
    m_frames.ResetState();
    GetMissionMgr().ClearMessages();
}

// Keeps kAResourcesInit set, so Start alone would not reload the sheets; LoadZone has to be called
// for the next zone.
void CHud::UnloadZone()
{
    Reset();
    m_frames.SetActive(false);
    ReleaseHudTextures(m_sheets, m_pHudPlayfield);
    m_overlay.Shutdown(false);
    DetachFightStyleModels();
    m_frames.Shutdown(false);
    m_textLayer.Release(m_pHudPlayfield);
    m_fade.Release();
    GetPopupDialog().Release();
    // The next zone brings its own automap data, or has none.
    m_autoMap.SetActive(false);
    m_autoMap.GetGenerator().Free();
}

// Serves both the first load, through LoadHudResources, and each later zone. m_pHudPlayfield must
// already be set, as the sheets, text layer and fade all attach to it.
void CHud::LoadZone()
{
    LoadHudTextures(m_sheets, m_pHudPlayfield, false);
    m_textLayer.Attach(m_pHudPlayfield, -800.0f);
    m_fade.Init(m_pHudPlayfield, -850.0f);
    m_overlay.Init(this);
    if (!(m_uFlagsA & kAFramesInit))
    {
        m_frames.Init(this);
        m_uFlagsA |= kAFramesInit;
    }
    if (!(m_uFlagsA & kAIndicatorsInit))
    {
        for (CHudOffscreen& indicator : m_aOffscreen)
            indicator.Init(this);
        m_uFlagsA |= kAIndicatorsInit;
    }
    GetPopupDialog().Init();
}

void CHud::DetachFightStyleModels()
{
    m_frames.Shutdown(false);
    CCombatStyles& styles = GetCombatStyles();
    // NextStyle takes no argument, so the walk's position lives in the styles object; starting
    // another walk inside the loop would disturb this one.
    for (CFightStyle* style = styles.FirstStyle(); style; style = styles.NextStyle())
    {
        IModel* model = *style->GetIconModel();
        // Only models marked as shown by the HUD are detached, and the mark is then cleared, so a
        // second call finds nothing to do.
        if (!model || !style->IsShownByHud()) continue;
        DetachModel(model, false);
        style->SetShownByHud(false);
    }
    m_uFlagsA = uint8_t(m_uFlagsA & ~(kAStarted | kAFramesInit));
}

// Compares the wanted state with each style's mark, so repeating a call neither attaches nor
// detaches a model twice. Styles without an icon model are skipped and keep their mark.
void CHud::SetFightStyleModelsAttached(bool on)
{
    CCombatStyles& styles = GetCombatStyles();
    for (CFightStyle* style = styles.FirstStyle(); style; style = styles.NextStyle())
    {
        IModel* model = *style->GetIconModel();
        if (!model) continue;
        if (on && !style->IsShownByHud())
            AttachModel(model, true, false);
        else if (!on && style->IsShownByHud())
            DetachModel(model, false);
        style->SetShownByHud(on);
    }
}

void CHud::DrawAutoMap()
{
    if (m_pAutoMapPlayfield) m_pAutoMapPlayfield->SetTime(GetGameTime());
    m_autoMap.Draw();
}

// False means nothing was attached, because the model is null or the chosen playfield is not
// there.
bool CHud::AttachModel(IModel* model, bool secondList, bool automap)
{
    IPlayfield* playfield = automap ? m_pAutoMapPlayfield : m_pHudPlayfield;
    if (!model || !playfield) return false;
    if (secondList)
        playfield->AttachModelSecond(model);
    else
        playfield->AttachModel(model);
    return true;
}

bool CHud::DetachModel(IModel* model, bool automap)
{
    IPlayfield* playfield = automap ? m_pAutoMapPlayfield : m_pHudPlayfield;
    if (!model || !playfield) return false;
    playfield->DetachModel(model);
    return true;
}

void CHud::SetQuestionMarker(const char* text)
{
    if (!text || !text[0])
    {
        m_uQuestionShown = 0;
        return;
    }
    // The sound belongs to the first text after the buffer was emptied; replacing one text by
    // another is silent.
    if (!m_szQuestionText[0])
        if (ISoundSystem* sound = GetSoundSystem())
        {
            const int32_t id = sound->GetSoundId("zone_shared/special/question_mark", 0, 0);
            if (id >= 0) sound->PlaySfx2D(id);
        }
    // The "%s" format keeps percent signs in the text literal, and a text too long for the buffer
    // is cut and still terminated.
    snprintf(m_szQuestionText, sizeof(m_szQuestionText), "%s", text);
    m_uQuestionShown = 1;
}

void CHud::ShowVorkanMessage(uint32_t entity, handle_str<3> title, handle_str<3> subtitle)
{
    m_teamVorkan.Show(entity, title, subtitle);
}

float CHud::GetRealTime()
{
    return GetClock().GetSeconds(false);
}

float CHud::GetGameTime()
{
    return GetGame()->GetGameTime();
}

namespace
{
// The overlay's place: a negative coordinate or size is the visible screen's edge or extent.
void PlaceOverlay(CHudOverlay& overlay, const float (&position)[2], const float (&size)[2])
{
    const CDisplay& display = GetDisplay();
    // Each component is resolved by itself, and 0 counts as a real value: position {-1, 50} with
    // size {-1, 20} gives the left edge, 50, GetHalfWidth() and 20.
    const float x = position[0] < 0.0f ? display.GetScreenLeft() : position[0];
    const float y = position[1] < 0.0f ? display.GetScreenTop() : position[1];
    const float w = size[0] < 0.0f ? display.GetHalfWidth() : size[0];
    const float h = size[1] < 0.0f ? display.GetHalfHeight() : size[1];
    overlay.m_vAnchor = {x, 100.0f, y};
    overlay.SetSize(w, h);
}
} // namespace

// There is a single overlay, index 0; other indices are ignored. A null or empty name hides it,
// though its place and size are still updated.
void CHud::SetOverlayModelByName(const char* image, const float (&position)[2], const float (&size)[2],
                                 int32_t index)
{
    if (index != 0) return;
    PlaceOverlay(m_overlay, position, size);
    if (image && image[0])
    {
        m_overlay.SetTextureByName(image);
        m_overlay.SetActive(true);
    }
    else
        m_overlay.SetActive(false);
}

// Answers ~0u for an index other than 0, else 0, even when a zero texture has just hidden the
// overlay.
uint32_t CHud::SetOverlayModel(uint32_t texture, uint32_t value, const float (&position)[2],
                               const float (&size)[2], int32_t index)
{
    if (index != 0) return ~0u;
    PlaceOverlay(m_overlay, position, size);
    if (texture)
    {
        m_overlay.SetTexture(texture, value != 0);
        m_overlay.SetActive(true);
    }
    else
        m_overlay.SetActive(false);
    return 0;
}

void CHud::Hide()
{
    // Whatever hides the HUD (a menu, a dialog, a load) ends a running combo announcement
    // for good.
    m_combo.SetActive(false);
    // Acting only on a real change keeps each Disable here matched by one Enable in Show.
    if (!(m_uFlagsA & kAStarted) || (m_uFlagsA & kAHidden)) return;
    if (m_pHudPlayfield) m_pHudPlayfield->Disable();
    if (m_pAutoMapPlayfield) m_pAutoMapPlayfield->Disable();
    m_uFlagsA |= kAHidden;
}

void CHud::Show()
{
    if (!(m_uFlagsA & kAStarted) || !(m_uFlagsA & kAHidden)) return;
    // The two menu frames are switched off before the HUD's own playfields come back; either frame
    // may be absent.
    for (int32_t i = 0; i < 2; ++i)
        if (IPlayfield** frame = GetMenuMgr().GetUIFrame(i); frame && *frame) (*frame)->Disable();
    if (m_pHudPlayfield) m_pHudPlayfield->Enable();
    if (m_pAutoMapPlayfield) m_pAutoMapPlayfield->Enable();
    m_uFlagsA = uint8_t(m_uFlagsA & ~kAHidden);
}

// Undoes LendHudLayersToMenu: the sheets move from menu frame 0 back to the HUD playfield. If the
// sheet models are not all present, only the automap playfield changes.
void CHud::ReclaimHudLayers()
{
    if (m_pAutoMapPlayfield) m_pAutoMapPlayfield->Disable();
    if (!m_sheets.AllModelsPresent()) return;
    IPlayfield** frame = GetMenuMgr().GetUIFrame(0);
    m_sheets.DetachModels(frame ? *frame : nullptr);
    m_sheets.AttachModels(m_pHudPlayfield);
}

void CHud::LendHudLayersToMenu()
{
    if (m_pAutoMapPlayfield) m_pAutoMapPlayfield->Enable();
    if (!m_sheets.AllModelsPresent()) return;
    // Detached before being attached elsewhere, so the sheets are never in both playfields at
    // once.
    m_sheets.DetachModels(m_pHudPlayfield);
    IPlayfield** frame = GetMenuMgr().GetUIFrame(0);
    m_sheets.AttachModels(frame ? *frame : nullptr);
}

// With the fade at 0.99 or more the HUD is left as it is; at 0.95, for example, it is hidden.
void CHud::HideForZoneLoad()
{
    // The fade as shown, which a running fade moves before its current value changes.
    if (m_fade.GetAlpha() < 0.99f) Hide();
}

// The first matching test decides the answer, so the order ranks the reasons: an open popup during
// a dark fade reports kBlockPopup, not kBlockFade.
int32_t CHud::GetPlayInputBlock()
{
    CMap& map = GetMap();
    if (map.IsLoading() || !map.IsZoneActive()) return kBlockMap;
    if (m_uFlagsB & (kBCinematic | kBCutScene)) return kBlockStoryMode;
    if (GetConversationSystem().IsActive()) return kBlockConversation;
    IGame* game = GetGame();
    if (game->LogEntities(-1)) return kBlockPlayers;
    if (GetPopupDialog().IsOpen()) return kBlockPopup;
    if (m_fade.GetAlpha() > 0.5f) return kBlockFade;
    // Blocks in the second half of the countdown: with a total of 10, input still passes at 5 and
    // is refused from just below 5 down to 0. The idle value -1 fails the first test.
    if (m_fCountdownLeft >= 0.0f && m_fCountdownLeft < m_fCountdownTotal * 0.5f) return kBlockGameOver;
    if (!m_sheets.AllModelsPresent()) return kBlockSheets;
    if (GetNetWaitState().HasFlags(3)) return kBlockNetwork;
    if (game->GetSpecialModeName() == s_hPitfall.value()) return kBlockPitfall;
    return kBlockNone;
}

bool CHud::IsPlayInputAllowed()
{
    return GetPlayInputBlock() == kBlockNone;
}

void CHud::ToggleAutoMap()
{
    m_autoMap.ToggleModeWithFeedback();
}

void CHud::StartFade(float alpha, float seconds, bool keepOverPopup)
{
    m_fade.StartFade(alpha, seconds);
    // The flag is set or cleared on every call, so an earlier fade's choice does not carry over.
    m_fade.flags = uint8_t(keepOverPopup ? (m_fade.flags | SFullScreenFade::kShowOverDialog)
                                         : (m_fade.flags & ~SFullScreenFade::kShowOverDialog));
}

// A running countdown cannot be restarted: after 10, a call with 5 changes nothing. A negative
// value cancels it, and 0 has no effect in either state.
void CHud::SetGameOverCountdown(float seconds)
{
    if (m_fCountdownLeft < 0.0f && seconds > 0.0f)
        m_fCountdownLeft = m_fCountdownTotal = seconds;
    else if (seconds < 0.0f)
        m_fCountdownLeft = m_fCountdownTotal = -1.0f;
}

void CHud::ShowMoneyPickup(int32_t amount, uint32_t entity)
{
    // Tab 2 counts every pickup, whoever made it. Tabs 3 to 6 belong to players 0 to 3, so player
    // 1 also starts tab 4; an unknown entity or an actor without a player index in that range adds
    // nothing more.
    m_frames.StartTabCount(2, float(amount));
    if (const CActor* actor = GetActor(entity))
    {
        const int32_t controller = actor->GetPlayerIndex();
        if (controller >= 0 && controller < 4) m_frames.StartTabCount(3 + controller, float(amount));
    }
}

// Shares its list with the cinematics, so a line shown here replaces any subtitles loaded by
// StartCinematic.
void CHud::ShowSubtitle(const char* text, float seconds)
{
    CSubtitleList& list = GetHudSubtitles();
    list.Clear();
    list.ShowLine(text, seconds);
}

void CHud::StartCinematic(const char* subtitleFile, const char* skipScript)
{
    CSubtitleList& list = GetHudSubtitles();
    list.Clear();
    list.LoadFile(subtitleFile, 12);
    m_uFlagsB |= kBCinematic;
    // A null script is stored as an empty string, which also overwrites the script of the
    // cinematic before.
    snprintf(m_szSkipScript, sizeof(m_szSkipScript), "%s", skipScript ? skipScript : "");
    GetInput().SetCursorHidden(kCinematicCursor, true);
}

// May be called with no cinematic running, as Reset does. It clears the whole subtitle list,
// including a line from ShowSubtitle, but leaves the skip script stored.
void CHud::EndCinematic()
{
    GetHudSubtitles().Clear();
    m_uFlagsB = uint8_t(m_uFlagsB & ~kBCinematic);
    GetInput().SetCursorHidden(kCinematicCursor, false);
}

// Uses its own flag and cursor value, apart from the cinematic's, so the two modes can overlap and
// end separately.
void CHud::StartCutScene()
{
    m_uFlagsB |= kBCutScene;
    GetInput().SetCursorHidden(kCutSceneCursor, true);
}

void CHud::EndCutScene()
{
    m_uFlagsB = uint8_t(m_uFlagsB & ~kBCutScene);
    GetInput().SetCursorHidden(kCutSceneCursor, false);
}

// Ends both story modes and the messages on show without Reset's teardown: kAStarted and the init
// flags are not touched here.
void CHud::ResetTransient()
{
    m_frames.HideTargetPanels();
    EndCinematic();
    EndCutScene();
    ClearVorkanMessage();
}
