// The conversation runtime: starting a conversation, presenting lines and their
// responses, choosing, the per-frame update with the menu controls, the end, and the
// state kept for the game (run-once starts, chosen responses per zone, camera target).
#include <cmath>
#include <cstring>
#include <new>
#include <strings.h>

#include "Engine/Sound/GameSound.h"
#include "Engine/Sound/SoundSystem.h"
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "ai/IAI.h"
#include "app/TextPanePool.h"
#include "characters/CharacterRecord.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "core/Memory.h"
#include "core/Random.h"
#include "core/data/Strings.h"
#include "ui/hud/FontMgr.h"
#include "entities/EntityFactory.h"
#include "entities/World.h"
#include "game/camera/Camera.h"
#include "game/map/Map.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "input/Controller.h"
#include "input/Input.h"
#include "online/session/NetPlayManager.h"
#include "script/ConversationSystem.h"
#include "script/ScriptSystem.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
constexpr uint32_t kFilePool = 21;
// The online client's popup: 0 none, 1 open (one for the program).
int32_t s_iPopupState = 0;
CConversationSystem* g_pSystem = nullptr;
bool g_bPooled = false;

bool IsLivingActor(const CActor* actor)
{
    return actor && actor->IsAlive();
}

// Every actor of the world with a model, in the plain query order.
template <class F> void ForEachActor(F&& visit)
{
    IEntityFactory* actors = FindRegisteredFactory("actor");
    CStaticQuery* query = actors ? CreateQueryOfType(actors, 0) : nullptr;
    if (!query) return;
    CSortOrder order;
    CStaticOrder* results = CreateOrder(*query, order);
    if (results)
    {
        for (int32_t i = 0; i < results->GetCount(); ++i)
            if (CActor* actor = AsActor(results->GetEntity(i)))
                if (actor->IsAlive() && actor->HasModel()) visit(actor);
        ReleaseOrder(results);
    }
    ReleaseQuery(query);
}

void TurnToward(CGameEntity* who, const SVec3& target)
{
    SVec3 d{target.x - who->GetOrigin().x, target.y - who->GetOrigin().y, 0.0f};
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (!(length > 1.1754944e-38f)) return;
    d = {d.x / length, d.y / length, 0.0f};
    who->SetAngles(DirectionToAngles(d));
}
} // namespace

CConversationSystem& GetConversationSystem()
{
    if (!g_pSystem)
    {
        void* block = PoolAllocZeroed(sizeof(CConversationSystem), 15, "conversation system");
        // Without the pool the system lives in static storage, so callers always get one.
        alignas(CConversationSystem) static unsigned char s_fallback[sizeof(CConversationSystem)];
        g_pSystem = new (block ? block : s_fallback) CConversationSystem();
        g_bPooled = block != nullptr;
    }
    return *g_pSystem;
}

void DestroyConversationSystem()
{
    if (!g_pSystem) return;
    CConversationSystem* system = g_pSystem;
    g_pSystem = nullptr;
    system->ReleasePanel();
    system->Reset();
    system->~CConversationSystem();
    if (g_bPooled) PoolFree(system, 15);
}

CConversationSystem::CConversationSystem() = default;
CConversationSystem::~CConversationSystem() = default;

// ---- Files ----

CConversationFile* CConversationSystem::FindFile(const char* name)
{
    for (int32_t i = 0; name && i < m_iFiles; ++i)
        if (strcasecmp(m_aFileKeys[i].c_str(), name) == 0) return m_apFiles[i];
    return nullptr;
}

int32_t CConversationSystem::GetFileIndex(const CConversationFile* file) const
{
    for (int32_t i = 0; i < m_iFiles; ++i)
        if (m_apFiles[i] == file) return i;
    return 0;
}

CConversationFile* CConversationSystem::GetCurrentFile()
{
    return m_currentFileKey.empty() ? nullptr : FindFile(m_currentFileKey.c_str());
}

void CConversationSystem::InsertFile(const ConvText& key, CConversationFile* file)
{
    int32_t at = m_iFiles;
    while (at > 0 && strcasecmp(m_aFileKeys[at - 1].c_str(), key.c_str()) > 0)
    {
        m_aFileKeys[at] = m_aFileKeys[at - 1];
        m_apFiles[at] = m_apFiles[at - 1];
        --at;
    }
    m_aFileKeys[at] = key;
    m_apFiles[at] = file;
    ++m_iFiles;
}

void CConversationSystem::Reset()
{
    StoreChosenResponses(true);
    if (IsActive()) EndConversation();
    for (int32_t i = 0; i < m_iFiles; ++i)
    {
        m_apFiles[i]->Destroy();
        m_apFiles[i]->~CConversationFile();
        PoolFree(m_apFiles[i], kFilePool);
        m_apFiles[i] = nullptr;
    }
    m_iFiles = 0;
    m_currentFileKey = ConvText{};
    m_uCurrentLine = 0;
    FreeConvTextStores();
}

void CConversationSystem::RequestTextStore(bool large, bool force)
{
    if (large) m_bLargeStoreWanted = true;
    ++m_iStoreRequests;
    if (m_iStoreRequests < 2 && !force) return;
    SelectConvTextStore(m_bLargeStoreWanted);
}

void CConversationSystem::SetRunOnceBits(const uint8_t* bits)
{
    if (bits) memcpy(m_auRunOnce, bits, sizeof(m_auRunOnce));
}

void CConversationSystem::ClearRunOnceBits()
{
    memset(m_auRunOnce, 0, sizeof(m_auRunOnce));
    m_bLargeStoreWanted = false;
}

void CConversationSystem::StoreChosenResponses(bool write)
{
    CGame& game = GetGameObject();
    const handle_str<0> zone(GetMap().GetZoneName());
    for (int32_t f = 0; f < m_iFiles; ++f)
    {
        CConversationFile* file = m_apFiles[f];
        for (int32_t slot = 0; slot < CConversationFile::kMaxResponses; ++slot)
        {
            if (!file->m_responsePool.IsUsed(slot)) continue;
            CResponseBlock* response = file->GetResponse(file->m_responsePool.HandleAt(slot));
            if (!response) continue;
            if (write)
                game.SetZoneConversationBit(zone, f, slot,
                                            (response->m_uResponseState & CBlock::kChosen) != 0);
            else if (game.TestZoneConversationBit(zone, f, slot))
                response->m_uResponseState |= CBlock::kChosen;
            else
                response->m_uResponseState &= uint8_t(~CBlock::kChosen);
        }
    }
}

// ---- Scripts and actors ----

bool CConversationSystem::RunConversationScript(const ConvText& script)
{
    if (script.empty()) return false;
    IPythonGameInterface& scripts = GetPythonGameInterface();
    const uint32_t owner = GetEntity(m_uOwner) ? m_uOwner : 0u;
    const uint32_t activator = GetEntity(m_uActivator) ? m_uActivator : 0u;
    scripts.SetOwner(&owner);
    scripts.SetActivator(&activator);
    const bool result = scripts.RunScript(script.c_str(), true);
    scripts.ClearOwner();
    scripts.ClearActivator();
    return result;
}

void CConversationSystem::RunBlockScript(const CBlock& block)
{
    if (!block.m_scriptFile.empty())
        RunConversationScript(block.m_scriptFile);
    else if (!block.m_scriptCommand.empty())
        RunConversationScript(block.m_scriptCommand);
}

void CConversationSystem::RunChosenScript(const CBlock& block)
{
    if (!block.m_chosenScriptFile.empty()) RunConversationScript(block.m_chosenScriptFile);
}

CActor* CConversationSystem::GetConversationActivator() const
{
    CActor* actor = GetActor(m_uActivator);
    return IsLivingActor(actor) ? actor : nullptr;
}

CActor* CConversationSystem::GetHero() const
{
    if (CActor* actor = GetConversationActivator()) return actor;
    return GetActor(GetActivePlayerActor());
}

void CConversationSystem::SuspendActors()
{
    const bool still = GetMap().IsZoneFlag(5);
    ForEachActor(
        [&](CActor* actor)
        {
            if (actor->TestState(CActor::kSNoAiDisable)) return;
            actor->StopMovement();
            GetAi().SetBrainActive(actor->GetBrain(), false);
            if (!still) actor->PlayAnimById(0, 1, 1.0f, 0.2f, false);
        });
}

void CConversationSystem::RestoreActors()
{
    const bool locked = GetMap().IsCombatLocked();
    ForEachActor(
        [&](CActor* actor)
        {
            if (actor->GetPlayerIndex() >= 0 && actor->GetTeam() == kFlagTeamHero && !locked)
            {
                actor->SetNextIdleTime(actor->NextIdleTime());
                if (CCombatNode* node = actor->FindNode("idle")) actor->ChangeNode(node, true, -1);
            }
            if (!actor->TestState(CActor::kSNoAiDisable)) GetAi().SetBrainActive(actor->GetBrain(), true);
        });
}

void CConversationSystem::ZeroAxes()
{
    for (int32_t p = 0; p < 4; ++p)
        if (IController* pad = GetInput().GetController(p))
            for (int32_t axis = 0; axis < 4; ++axis)
                pad->SetAxis(axis, 0.0f);
}

static bool IsPanelKeptByHud()
{
    const int32_t mode = GetHud().GetFakeMode();
    return mode == 2 || mode == 3;
}

void CConversationSystem::SetConversationShown(bool active)
{
    // The HUD's conversation states 2 and 3 keep the panel shown without a conversation.
    const bool shown = active || IsPanelKeptByHud();
    if (shown && !IsActive()) ReleasePortrait();
    if (!shown && IsActive())
    {
        ReleasePortrait();
        ClearPanes();
    }
    ShowPanelModel(m_pBackground, kPanelBackground, shown);
    GetInput().SetAllControllersValue(0);
    SetFlagA(kActive, active);
}

void CConversationSystem::ReturnCamera()
{
    CConversationFile* file = GetCurrentFile();
    if (file && file->m_bNoReturnToGameCam) return;
    GetCamera().RestoreView();
    ++m_iCameraReturns;
}

// ---- Starting ----

void CConversationSystem::StartConversation(const char* name, CEntity* activator, CEntity* owner)
{
    m_lastStarted.assign(name ? name : "");
    m_uLastStartedActivator = activator ? activator->GetHandle() : 0u;
    m_uLastStartedOwner = owner ? owner->GetHandle() : 0u;
    m_fNow = GetGameObject().GetGameTime();
    if (m_fNow < m_fNextStartTime || IsActive()) return;
    ShowPanelModel(m_pSelectionBackground, kSelectionBackground, false);
    ClearPanes();
    SetFlagA(kEndPending, false);
    m_iChoiceCount = 0;
    m_uCurrentLine = 0;
    m_currentFileKey = ConvText{};
    if (!owner) owner = GetActor(GetActivePlayerActor());
    m_uOwner = owner ? owner->GetHandle() : 0u;
    CConversationFile* file = FindFile(name);
    if (!file) return;
    m_currentFileKey = file->m_name;
    GetGameObject().StartCinematic();
    SetConversationShown(true);

    CActor* talker = AsActor(activator);
    if (!talker)
    {
        talker = GetActor(GetActivePlayerActor());
        if (talker) activator = talker;
    }
    m_uActivator = talker ? talker->GetHandle() : activator ? activator->GetHandle() : 0u;
    if (!talker)
        BeginConversation(*file, "", 0);
    else
    {
        const SCharacterRecord* record = talker->GetStatRecord();
        BeginConversation(*file, record ? record->GetDisplayName(talker) : "", GetFileIndex(file));
        if (file->m_bResetActivatorAnim) talker->StartConversationNode();
    }
    // The file's warp position places the talker there when it can walk there unblocked.
    SVec3 warp;
    if (file->m_bWarpValid && talker && GetAi().IsBrainPathClear(talker->GetBrain(), file->m_vWarp, warp))
        talker->SetOrigin(warp);
    if (!talker) return;
    CEntity* ownerEntity = GetEntity(m_uOwner);
    if (!ownerEntity) return;
    if (!file->m_bNoAutoFace && ownerEntity != talker) TurnToward(talker, ownerEntity->GetOrigin());
    if (CActor* ownerActor = AsActor(ownerEntity))
    {
        if (file->m_bResetUsedAnim && ownerActor != talker) ownerActor->StartConversationNode();
        if (activator && !file->m_bNoAutoFace && ownerActor != talker)
            TurnToward(ownerActor, talker->GetOrigin());
    }
}

void CConversationSystem::BeginConversation(CConversationFile& file, const char* participant,
                                            int32_t fileIndex)
{
    SetStartAllowed(true);
    CStartCondition* taken = nullptr;
    int32_t takenIndex = -1;
    for (int32_t i = 0; i < file.m_iStartConditionCount; ++i)
    {
        CStartCondition* condition = file.m_apStartConditions[i];
        if (!condition) continue;
        file.m_participants = condition->m_participants;
        // Ten bits a file: every start condition of every file has its own run-once bit.
        const int32_t bit = i + 10 * fileIndex;
        const bool ran = bit < kRunOnceBytes * 8 && ((m_auRunOnce[bit >> 3] >> (bit & 7)) & 1u);
        if (!(condition->m_uFlags & CStartCondition::kEnabled)) continue;
        if (ran && (condition->m_uFlags & CStartCondition::kRunOnce)) continue;
        if (!condition->m_conditionScriptFile.empty())
        {
            RunConversationScript(condition->m_conditionScriptFile);
            if (!IsStartAllowed()) continue;
        }
        taken = condition;
        takenIndex = i;
        break;
    }
    if (!taken)
    {
        SetConversationShown(false);
        return;
    }
    if (taken->m_uFlags & CStartCondition::kRunOnce)
    {
        taken->m_uFlags &= uint8_t(~CStartCondition::kEnabled);
        const int32_t bit = takenIndex + 10 * fileIndex;
        if (bit < kRunOnceBytes * 8)
            m_auRunOnce[bit >> 3] = uint8_t(m_auRunOnce[bit >> 3] | (1u << (bit & 7)));
    }
    CConversation* conversation = file.m_participants.Find(participant);
    if (!conversation) conversation = file.m_participants.Find("default");
    if (!conversation) return;
    CLineBlock* root = file.GetLine(conversation->m_uRootLine);
    if (!root) return;
    file.m_uRootLine = root->m_uHandle;
    ArmResponses(*root);
    PresentLine(*root);
    root->Display(-1);
    LayoutPanel();
    m_fInputTime = m_fNow + 1.0f;
    const bool ai = (taken->m_uFlags & CStartCondition::kEnableAI) != 0;
    if (!ai) SuspendActors();
    SetFlagA(kAiEnabled, ai);
    m_uAllowed = kAllResponses;
}

void CConversationSystem::ArmResponses(CLineBlock& line)
{
    CConversationFile* file = GetCurrentFile();
    for (int32_t i = 0; file && i < line.m_iChildCount; ++i)
        if (CResponseBlock* r = file->GetResponse(line.m_auChildren[i]))
            r->m_uResponseState |= CBlock::kScriptsPending | CBlock::kAllowed;
}

// ---- Lines and responses ----

void CConversationSystem::PresentLine(CLineBlock& line)
{
    m_iSelected = FirstSelectableResponse(line);
    m_fScrollOffset = 0.0f;
    ShowResponses(line);
    m_uAllowed = 0;
    m_iChoiceCount = 0;
    m_iPanelLineCount = 0;

    // The text and speaker: the page lines and the visible rows.
    char text[kTextChars + 1], speaker[kTextChars + 1];
    FormatConversationText(line, text, speaker);
    // The portrait: a model instance of the speaker, the hero's own for "Corvan".
    if (strcmp(speaker, "Corvan") == 0)
        if (const CActor* hero = GetHero()) snprintf(speaker, sizeof(speaker), "%s", hero->GetName().c_str());
    MakePortrait(speaker);
    GetFontMgr().LayoutText(400.0f, text, 0, true, 1.0f);
    SplitPageLines(text);
    int32_t responseRows = 0;
    for (int32_t i = 0; i < m_iShownCount && i < CBlock::kMaxChildren; ++i)
        responseRows += m_aiResponseLines[i];
    if (responseRows > 7) responseRows = 7;
    m_iVisiblePageLines = m_iPageLineCount + responseRows <= 6 ? m_iPageLineCount : 6 - responseRows;
    if (m_iVisiblePageLines < 0) m_iVisiblePageLines = 0;

    RunBlockScript(line);
    PlayLineVoice(line);

    CActor* listener = GetActor(m_uListener);
    if (!(line.m_uFlags & CBlock::kTalkAnim))
    {
        if (listener) listener->PlayAnimById(2, 1, 1.0f, 0.2f, false);
        m_uListener = 0;
        return;
    }
    CActor* talking =
        line.m_speaker.empty() ? nullptr : AsActor(GetWorld()->FindEntityByName(line.m_speaker.c_str()));
    if (IsLivingActor(listener) && listener != talking)
    {
        listener->PlayAnimById(2, 1, 1.0f, 0.2f, false);
        m_uListener = 0;
    }
    if (talking)
    {
        m_uListener = talking->GetHandle();
        talking->PlayAnimById(188 + RandomInt(0, 2, true), 1, 1.0f, 0.2f, false);
    }
}

void CConversationSystem::PlayLineVoice(const CLineBlock& line)
{
    if (line.m_soundToPlay.empty()) return;
    // The game sound's held voice gives way to the conversation's.
    GetGameSound().StopCurrent();
    // A voice still playing is stopped first, so its instance is not lost.
    StopVoice();
    ISoundSystem* sound = GetSoundSystem();
    if (!sound) return;
    const int32_t id = sound->GetSoundId(line.m_soundToPlay.c_str(), 0, 0);
    if (id >= 0) m_iVoice = sound->Play(id);
}

void CConversationSystem::StopVoice()
{
    if (m_iVoice >= 0)
        if (ISoundSystem* sound = GetSoundSystem()) sound->StopInstance(m_iVoice);
    m_iVoice = -1;
}

void CConversationSystem::ShowResponses(CLineBlock& line)
{
    CConversationFile* file = GetCurrentFile();
    m_uAllowed = kAllResponses;
    if (!line.m_conditionScript.empty()) RunConversationScript(line.m_conditionScript);
    const CActor* activator = GetConversationActivator();
    const SCharacterRecord* record = activator ? activator->GetStatRecord() : nullptr;
    const char* name = record ? record->GetDisplayName(activator) : nullptr;
    m_iShownCount = 0;
    m_iChoiceCount = 0;
    for (int32_t i = 0; i < line.m_iChildCount; ++i)
    {
        CResponseBlock* r = file ? file->GetResponse(line.m_auChildren[i]) : nullptr;
        if (!r) break;
        m_iEvaluated = i;
        SetResponseAllowed(true);
        if (r->m_uResponseState & CBlock::kScriptsPending)
        {
            r->m_uResponseState &= uint8_t(~CBlock::kScriptsPending);
            RunBlockScript(*r);
            r->m_uResponseState = uint8_t((r->m_uResponseState & ~CBlock::kAllowed) |
                                          ((m_uFlagsB & kResponseAllowed) ? CBlock::kAllowed : 0));
        }
        else
            SetResponseAllowed((r->m_uResponseState & CBlock::kAllowed) != 0);
        if (!(m_uFlagsB & kResponseAllowed)) m_uAllowed &= ~(1u << i);
        if (name && !r->m_includeCharacter.empty() && !strstr(r->m_includeCharacter.c_str(), name))
            m_uAllowed &= ~(1u << i);
        if (name && !r->m_excludeCharacter.empty() && strstr(r->m_excludeCharacter.c_str(), name))
            m_uAllowed &= ~(1u << i);
        if (!(m_uAllowed & (1u << i)))
        {
            m_aiChoices[m_iChoiceCount++] = -1;
            continue;
        }
        m_aiChoices[m_iChoiceCount++] = int32_t(r->m_uHandle);
        const float height = r->Display(m_iShownCount);
        const float a = GetFontMgr().MeasureTextHeight(0, 1.0f);
        int32_t rows = a > 0.01f ? int32_t(std::floor(height / (a - 0.01f))) : 1;
        rows = rows < 1 ? 1 : rows > 6 ? 6 : rows;
        m_aiResponseLines[m_iShownCount++] = rows;
    }
    if (m_iShownCount == 0)
    {
        SetFlagA(kEndPending, true);
        m_fNextStartTime = m_fNow;
        ReturnCamera();
    }
    if (m_iSelected >= m_iShownCount) m_iSelected = m_iShownCount > 0 ? m_iShownCount - 1 : 0;
}

int32_t CConversationSystem::FirstSelectableResponse(const CLineBlock& line) const
{
    CConversationFile* file = const_cast<CConversationSystem*>(this)->GetCurrentFile();
    int32_t position = 0;
    for (int32_t i = 0; file && i < line.m_iChildCount; ++i)
    {
        if (!(m_uAllowed & (1u << i))) continue;
        const CResponseBlock* r = file->GetResponse(line.m_auChildren[i]);
        if (r && !(r->m_uResponseState & CBlock::kChosen)) return position;
        ++position;
    }
    return 0;
}

void CConversationSystem::ClearResponseBit(int32_t n)
{
    m_uAllowed &= ~(1u << (n < 1 ? 0 : (n - 1) & 31));
}

void CConversationSystem::DisallowCurrentResponse()
{
    m_uAllowed &= ~(1u << (m_iEvaluated & 31));
    SetResponseAllowed(false);
}

void CConversationSystem::SelectResponse(int32_t position)
{
    int32_t at = 0;
    for (int32_t i = 0; i < m_iChoiceCount; ++i)
    {
        if (m_aiChoices[i] == -1) continue;
        if (at++ != position) continue;
        const uint32_t handle = uint32_t(m_aiChoices[i]);
        if (!PlayResponseSound(handle)) ChooseResponse(handle);
        break;
    }
    LayoutPanel();
}

bool CConversationSystem::PlayResponseSound(uint32_t handle)
{
    m_uPendingChoice = 0;
    CConversationFile* file = GetCurrentFile();
    CResponseBlock* r = file ? file->GetResponse(handle) : nullptr;
    if (!r || r->m_soundToPlay.empty() || m_iVoice >= 0) return false;
    GetGameSound().StopCurrent();
    ISoundSystem* sound = GetSoundSystem();
    const int32_t id = sound ? sound->GetSoundId(r->m_soundToPlay.c_str(), 0, 0) : -1;
    m_iVoice = id >= 0 ? sound->Play(id) : -1;
    m_uPendingChoice = handle;
    return true;
}

void CConversationSystem::EndByResponse()
{
    SetFlagA(kEndPending, true);
    m_fNextStartTime = m_fNow;
    ReturnCamera();
}

void CConversationSystem::ChooseResponse(uint32_t handle)
{
    m_uPendingChoice = 0;
    CConversationFile* file = GetCurrentFile();
    CResponseBlock* r = file ? file->GetResponse(handle) : nullptr;
    if (!r) return;
    r->m_uResponseState |= CBlock::kChosen;
    if (!r->m_tagJump.empty())
    {
        for (int32_t i = 0; i < file->m_iNextLine; ++i)
        {
            CLineBlock& line = file->m_pLines[i];
            if (strcmp(line.m_tagIndex.c_str(), r->m_tagJump.c_str()) != 0) continue;
            if (!strstr(line.m_sourcePath.c_str(), file->m_name.c_str())) continue;
            RunChosenScript(*r);
            m_iChoiceCount = 0;
            m_iSelected = 0;
            ArmResponses(line);
            m_iSelected = FirstSelectableResponse(line);
            PresentLine(line);
            line.Display(-1);
            return;
        }
        return;
    }
    const uint32_t next = PickResponseLine(*r);
    m_iSelected = 0;
    m_iChoiceCount = 0;
    if (!next)
    {
        SetFlagA(kEndPending, true);
        m_fNextStartTime = m_fNow;
        RestoreActors();
        SetConversationShown(false);
    }
    if (!(r->m_uFlags & CBlock::kConversationEnd))
    {
        RunChosenScript(*r);
        if (CLineBlock* line = file->GetLine(next))
        {
            ArmResponses(*line);
            PresentLine(*line);
            line->Display(-1);
            m_iSelected = FirstSelectableResponse(*line);
        }
        return;
    }
    EndByResponse();
    RestoreActors();
    SetConversationShown(false);
    RunChosenScript(*r);
}

uint32_t CConversationSystem::PickResponseLine(CResponseBlock& response)
{
    if (response.m_iChildCount == 0) return 0;
    if (!response.m_conditionScript.empty()) RunConversationScript(response.m_conditionScript);
    RunBlockScript(response);
    return response.m_auChildren[0];
}

// ---- The frame ----

void CConversationSystem::ReadControls(bool& accept, int32_t& step)
{
    IInput& input = GetInput();
    const int32_t primary = input.GetPrimaryController();
    // In online state 2 the primary controller stays as it is.
    const CActor* activator = GetConversationActivator();
    const int32_t slot = activator ? activator->GetPlayerIndex() : -1;
    const int32_t controller =
        slot >= 0 && !GetNetPlayManager().HasState(2) ? input.GetMappedController(slot) : -1;
    if (controller >= 0) input.SetPrimaryController(controller);
    m_iReadController = controller;
    CMenuMgr& menus = GetMenuMgr();
    accept = menus.IsMenuActionPressed(4, true);
    SNavStep nav;
    SNavOptions options;
    options.m_uFlags = 5;
    options.m_fDelay = 0.3f;
    menus.GetMenuNavigation(nav, &options, -1);
    const float overflow = float(m_iPageLineCount - m_iVisiblePageLines) * kRowHeight;
    if (nav.m_iDy != 0)
    {
        const float before = m_fScrollOffset;
        m_fScrollOffset -= float(nav.m_iDy) * kRowHeight;
        if (m_fScrollOffset < -overflow) m_fScrollOffset = -overflow;
        if (m_fScrollOffset > 0.0f) m_fScrollOffset = 0.0f;
        if (m_fScrollOffset != before) menus.PlayUISound(0);
    }
    SNavStep vertical;
    menus.GetMenuNavigation(vertical, nullptr, -1);
    step = vertical.m_iDy;
    if (controller >= 0) input.SetPrimaryController(primary);
}

void CConversationSystem::Update(float gameTime)
{
    m_fNow = gameTime;
    if (!IsPanelReady()) return;
    ClearPanes();
    PlacePanelBackgrounds();
    if (!IsActive())
    {
        ShowPanelModel(m_pBackground, kPanelBackground, IsPanelKeptByHud());
        ShowPanelModel(m_pSelectionBackground, kSelectionBackground, false);
        return;
    }
    CConversationFile* file = GetCurrentFile();
    if (!file)
    {
        EndConversation();
        return;
    }
    if (m_uPendingChoice)
    {
        StopVoice();
        const uint32_t pending = m_uPendingChoice;
        ChooseResponse(pending);
        LayoutPanel();
        return;
    }
    if (IsEndPending())
    {
        EndConversation();
        return;
    }
    m_uAllowed = 0;
    m_iChoiceCount = 0;
    CLineBlock* line = file->GetLine(m_uCurrentLine);
    if (!line)
    {
        SetConversationShown(false);
        return;
    }
    line->Display(-1);
    if (CActor* activator = GetConversationActivator())
        if (file->m_bResetActivatorAnim && activator->GetTeam() != kFlagTeamEnemy &&
            activator->GetTeam() != kFlagTeamAltEnemy)
            activator->StartConversationNode();

    bool accept = false;
    int32_t step = 0;
    ReadControls(accept, step);
    UpdatePrompt(gameTime);
    CMenuMgr& menus = GetMenuMgr();
    if ((m_uFlagsB & kAcceptEnabled) && accept && gameTime > m_fInputTime)
    {
        GetPopupDialog().Close(2);
        SetPanesVisible(true);
        s_iPopupState = 0;
        menus.PlayUISound(6);
        StopVoice();
        SelectResponse(m_iSelected);
    }
    if (IsActive() && m_iShownCount > 0 && step != 0)
    {
        const int32_t before = m_iSelected;
        if (step < 0)
            m_iSelected = m_iSelected - 1 < 0 ? m_iShownCount - 1 : m_iSelected - 1;
        else
            m_iSelected = m_iSelected + 1 >= m_iShownCount ? 0 : m_iSelected + 1;
        LayoutPanel();
        if (m_iSelected != before) menus.PlayUISound(0);
    }
    // The accept glyph beside the selected response, where this machine chooses.
    if (IsActive() && m_pLinePane && IsChooser())
        m_pLinePane->m_text.AddTextF(int32_t(m_vGlyphAnchor.x - 16.0f), int32_t(m_vGlyphAnchor.z + 16.0f), 32,
                                     32, 1.0f, 9, 0xFFFFFFFFu, "%s", "$MENU_ACCEPT");
    ZeroAxes();
}

bool CConversationSystem::IsChooser() const
{
    CNetPlayManager& session = GetNetPlayManager();
    if (!session.IsSessionActive()) return true;
    const CNetPlayer* host = session.GetHostPlayer();
    return host && host->GetId() == session.GetLocalPlayerId(true);
}

void CConversationSystem::SetPanesVisible(bool visible)
{
    if (m_pLinePane) m_pLinePane->m_bEnabled = visible;
    if (m_pResponsePane) m_pResponsePane->m_bEnabled = visible;
}

void CConversationSystem::UpdatePrompt(float gameTime)
{
    CNetPlayManager& session = GetNetPlayManager();
    const bool online = session.IsSessionActive();
    const bool shared = online && session.GetPlayerCount() >= 2;
    const bool client = shared && !IsChooser();
    m_szPrompt[0] = 0;
    // The scroll hint while the line overflows, where this machine chooses.
    if (m_iPageLineCount - m_iVisiblePageLines > 0 && !client)
        snprintf(m_szPrompt, sizeof(m_szPrompt), "\t%s", GetStrings().Get(1066));
    if (client)
    {
        // The online client waits for the host; MENU_BACK opens its popup meanwhile.
        CPopupDialog& popup = GetPopupDialog();
        const bool back = gameTime > m_fInputTime && GetMenuMgr().IsOnlineLocalActionPressed(21);
        if (s_iPopupState == 1)
        {
            if (!popup.IsLayerOpen(2)) s_iPopupState = 0;
        }
        else if (back)
        {
            s_iPopupState = 1;
            SetPanesVisible(false);
            popup.Begin(2);
            popup.Show();
        }
        else
        {
            const size_t at = strlen(m_szPrompt);
            snprintf(m_szPrompt + at, sizeof(m_szPrompt) - at, "\t[%s]", GetStrings().Get(1198));
            SetPanesVisible(true);
        }
    }
    else if (!shared)
    {
        GetPopupDialog().Close(2);
        SetPanesVisible(true);
    }
    // The tag of the player whose controller the reads used.
    m_szTag[0] = 0;
    IInput& input = GetInput();
    const int32_t controller = m_iReadController >= 0 ? m_iReadController : input.GetPrimaryController();
    const int32_t player = controller >= 0 ? input.GetPlayerForController(controller) : -1;
    if (player >= 0) GetMultiplayer().GetPlayerTag(m_szTag, int32_t(sizeof(m_szTag)), player);
    const bool shown = m_szPrompt[0] != 0 || m_szTag[0] != 0;
    ShowPanelModel(m_pSelectionBackground, kSelectionBackground, shown);
    if (!shown) return;
    static constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    CTextLayer* layer = GetHud().GetTextLayer();
    if (!layer) return;
    if (m_szPrompt[0]) layer->DrawText(0, 55, 40, 415, 20, 1.0f, 18, kWhite, m_szPrompt);
    if (m_szTag[0]) layer->DrawText(0, 55, 40, 415, 20, 1.0f, 16, kWhite, m_szTag);
}

void CConversationSystem::EndConversation()
{
    if (CActor* listener = GetActor(m_uListener)) listener->PlayAnimById(2, 1, 1.0f, 0.2f, false);
    m_uListener = 0;
    if (IsActive()) RestoreActors();
    SetConversationShown(false);
    SetFlagA(kEndPending, false);
    ZeroAxes();
}
