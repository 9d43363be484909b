// The team menu: the screen on which up to four players choose the heroes of the team on a
// 3D stage and leave for the zone. Its visit state lives in the menu object; what the team
// menu keeps once per program (the shown hero, the selected slot, the animation queue, the
// command to run after the menu closes) lives in STeamMenuShared.
#pragma once
#include <cstddef>
#include <cstdint>

#include "characters/ItemRecord.h"
#include "core/HandleStr.h"
#include "core/MathUtils.h"
#include "render/Model.h"
#include "ui/menus/Menu.h"
#include "ui/menus/team/SkillLeaf.h"

class CActor;
class CMenuItemActorModel;
class CMenuItemList;
class CMenuItemSkills;
class CMenuItemText;
class ITalent;
struct SCharacterRecord;
struct SNavStep;
class IZoneExtension;

// One queued actor animation of the team menu.
struct STeamAnimRequest
{
    uint32_t m_uNext = ~0u;
    uint32_t m_uPrev = ~0u;
    float m_fStart = 0.0f; // menu time
    float m_fBlend = 0.1f;
    const char* m_pszName = nullptr; // a constant name
    int32_t m_iSlot = 0;             // team slot 0..3
};

// The animation queue: a doubly linked list over a pool of eight entries with a ring of
// free indexes. At most one request per actor slot: a new one for a queued slot replaces it.
class CTeamAnimQueue
{
  public:
    static constexpr int32_t kEntries = 8;
    static constexpr uint32_t kNone = ~0u;

    CTeamAnimQueue() { Reset(); }
    void Reset();
    // False for a null or empty name or a full queue.
    bool Queue(int32_t slot, const char* name, float start, float blend);
    // Unlinks the entry and gives it back to the free ring.
    void Remove(uint32_t index);
    uint32_t GetHead() const { return m_uHead; }
    const STeamAnimRequest& Get(uint32_t index) const { return m_aEntries[index % kEntries]; }
    int32_t GetCount() const { return m_iCount; }
    // The queued request of the slot, null when none.
    const STeamAnimRequest* FindSlot(int32_t slot) const;

  private:
    STeamAnimRequest m_aEntries[kEntries];
    uint32_t m_auFree[kEntries] = {};
    uint32_t m_uFreeRead = 0;
    uint32_t m_uFreeCount = 0;
    uint8_t m_uInUse = 0;
    uint32_t m_uHead = kNone;
    uint32_t m_uTail = kNone;
    int32_t m_iCount = 0;
};

// A change of items given to a hero during the visit, replayed as a pickup on commit.
struct STeamItemChange
{
    SItemHandle m_item;
    uint8_t m_uSlot = 0;
};

// The health and energy values of a hero for the panels.
struct STeamHeroSummary
{
    float m_fPartyMaxHealth = 0.0f, m_fMaxHealth = 0.0f, m_fHealth = 0.0f, m_fActorA = 0.0f;
    float m_fPartyMaxEnergy = 0.0f, m_fMaxEnergy = 0.0f, m_fEnergy = 0.0f, m_fActorB = 0.0f;
    float m_fHealthBonus = 0.0f, m_fEnergyBonus = 0.0f;
};

// The state the team menu keeps once per program.
struct STeamMenuShared
{
    // mStaticFlags
    static constexpr uint8_t kScript = 1u << 0;     // the pending command is a script call
    static constexpr uint8_t kExitClosed = 1u << 1; // the goodbye issued its close
    static constexpr uint8_t kNamedTeam = 1u << 2;  // named-team mode
    static constexpr uint8_t kSimulator = 1u << 3;  // reached from the simulator course flow
    static constexpr uint8_t kLeave = 1u << 4;      // the players asked to leave
    static constexpr uint8_t kClosing = 1u << 5;    // closing has started

    SCharacterRecord* mHero = nullptr;
    uint8_t mSelPlayer = 0; // low three bits
    uint8_t mStaticFlags = 0;
    uint32_t mSlotNetId[4] = {~0u, ~0u, ~0u, ~0u};
    uint32_t mSlotController[4] = {~0u, ~0u, ~0u, ~0u};
    uint32_t mSlotTouchedMask = 0;
    uint32_t mSlotDirtyMask = 0;
    uint8_t mModeStack[2] = {};
    int32_t mModeStackDepth = 0;
    uint32_t mLastPanelMode = ~0u;
    uint32_t mLastMyTeamMode = ~0u;
    CTeamAnimQueue mAnimQueue;
};
STeamMenuShared& GetTeamMenuShared();

// The pending command line the team menu runs once it has closed: "runscript <text>" for a
// script, "loadmap <text>" for a zone. False (line empty, refusal reported) for a text
// that holds a command separator or a control character, or a zone that is no safe
// command argument.
bool BuildTeamPendingCommand(char* out, int32_t size, const char* text, bool script);

// The number after the prefix of a stage item's name ("pad07_model" gives 7); -1 when the
// name has no digits there or more than fit a number of six digits.
int32_t ParseTeamItemNumber(const char* name, size_t prefix);

// The panel a left or right page from a panel mode leads to.
int32_t GetTeamPageTarget(int32_t mode, int32_t dx);

// The stage camera's look direction toward a pad: the horizontal direction from the stage
// centre to the pad with the forward direction's height, normalised; a direction whose dot
// product with the forward direction is below 0.65 becomes the right limit (x above 0) or
// the left limit.
SVec3 ComputePadLookDirection(const SVec3& pad, const SVec3& centre, const SVec3& forward, float lowering,
                              const SVec3& rightLimit, const SVec3& leftLimit);

// The goodbye's end from its start and the longest goodbye animation.
float ComputeExitEnd(float start, float longest);

// The money that the next `points` skill points cost a hero of an effective level that
// has bought `bought` points already: each point's term grows as 3 to the power of the
// points bought before it. Computed wide; a price past 32 bits is kTrainingCostSaturated,
// which no purse pays.
constexpr uint32_t kTrainingCostSaturated = 0xFFFFFFFFu;
uint32_t ComputeTrainingCost(int32_t level, int32_t bought, int32_t points);

// Fills the first two "%d" of a localized text with the numbers; every other "%" is
// printed as it stands, so the text never acts as a format. Cut to the buffer.
void FillTwoNumbers(const char* text, int32_t a, int32_t b, char* out, int32_t size);

// The help bar of the team menu: at most six entries in the order they were added.
struct STeamHelpBar
{
    static constexpr int32_t kEntries = 6;
    static constexpr int32_t kEntryChars = 100;
    char m_aszEntries[kEntries][kEntryChars] = {};
    int32_t m_iCount = 0;

    void Clear() { m_iCount = 0; }
    bool IsFull() const { return m_iCount >= kEntries; }
    // A localized text; refused when the bar is full.
    bool Add(uint16_t text);
    // A button token followed by a localized text, joined only while the whole stays below
    // `limit` characters; otherwise the token alone.
    bool AddJoined(const char* token, uint16_t text, int32_t limit);
    bool AddText(const char* text);
    const char* Get(int32_t i) const { return i >= 0 && i < m_iCount ? m_aszEntries[i] : ""; }
};

// What the team menu's overlays drew in the last frame: the skill icons with their
// points (x, depth, y) and size, the power slots whose button glyph was drawn, the
// skills-list marker, the team-bonus banner's phase and lines, and the knock-out line.
struct STeamOverlayFrame
{
    static constexpr int32_t kIcons = 16;
    struct SIcon
    {
        int32_t m_iLeaf = -1;
        float m_afPoint[3] = {};
        float m_fSize = 0.0f;
        bool m_bShown = false;
    };
    SIcon m_aIcons[kIcons];
    int32_t m_iIconCount = 0;
    float m_afAnchor[3] = {};
    uint32_t m_uGlyphSlots = 0;
    bool m_bMarker = false;
    int32_t m_iBannerPhase = 0; // 0: no banner drawn
    bool m_bRestingLine = false;
    bool m_abLines[3] = {};        // A, B, C
    float m_afLineA[2] = {}, m_afLineB[2] = {};
    char m_szKnockOut[256] = {};
    float m_afFrame[4] = {};       // x, y, width, height of the knock-out frame

    void Clear() { *this = STeamOverlayFrame(); }
    void AddIcon(int32_t leaf, const float (&point)[3], float size, bool shown)
    {
        if (m_iIconCount >= kIcons) return;
        SIcon& icon = m_aIcons[m_iIconCount++];
        icon.m_iLeaf = leaf;
        for (int i = 0; i < 3; ++i)
            icon.m_afPoint[i] = point[i];
        icon.m_fSize = size;
        icon.m_bShown = shown;
    }
};

// The knock-out time text " (MM:SS)": the time rounded to whole seconds first, so that
// 119.6 s reads "(02:00)"; a negative time reads as 0.
void FormatKnockOutTime(float seconds, char* out, int32_t size);
// The pad number in a stage item's name: the leading digits from its fourth character,
// 0 when there are none; -1 for a number that does not fit six digits.
int32_t ReadPadNumber(const char* name);
// The team-bonus banner's phase of a time: 1..5, 0 for a time of 0 or less.
int32_t GetBonusBannerPhase(float time);

class CMenuTeam : public CMenu
{
  public:
    static constexpr int32_t kModes = 14;
    static constexpr uint32_t kNoMode = 14;
    static constexpr int32_t kPads = 64;
    static constexpr int32_t kMaxPartyWalk = 35;
    static constexpr int32_t kMaxItemChanges = 25;
    static constexpr int32_t kRosterModels = 10;
    // mFlags
    static constexpr uint8_t kFromRoster = 1u << 0;
    static constexpr uint8_t kInputFirst = 1u << 1;
    static constexpr uint8_t kClosed = 1u << 2;
    // mNetFlags
    static constexpr uint8_t kNetTeamAccepted = 1u << 2; // mode changes go to the overview

    CMenuTeam();
    ~CMenuTeam() override;

    // Overrides of CMenu.
    bool Load(const XmlbNode* root) override;
    void OnOpen(const SMenuHistoryRecord* record) override;
    void StartClose() override;
    void OnClose() override;
    void UpdateItems() override;
    void HandleInput() override;
    // The confirm operation: accept the team and leave (0 or 3).
    int32_t GetAcceptResult() override { return Confirm(); }

    // Modes.
    bool ChangeMode(int32_t mode);
    void FinishModeTransition();
    void UpdateModeTransition();
    bool SetMode(int32_t mode);
    CMenuItem* FindNextFocus(const SNavStep& step) override;
    int32_t PopMode();
    uint32_t GetPanelMode() const;
    uint32_t GetMyTeamMode() const;

    // Confirm, close and the goodbye.
    int32_t Confirm();
    int32_t CloseSelf(int32_t how) override;
    // Online, once a player has loaded: the local slots' heroes go out as join requests
    // and the team counts as accepted.
    void SendTeamAccepted();
    bool IsTeamAccepted() const { return (mNetFlags & kNetTeamAccepted) != 0; }
    void BeginExit();
    void UpdateExit();
    bool IsExitRunning() const { return mExitEndTime > 0.0f; }
    float GetExitStartTime() const { return mExitStartTime; }
    float GetExitEndTime() const { return mExitEndTime; }
    // The player whose hero spoke the last goodbye, -1 when none could.
    int32_t GetLastSpeaker() const { return mLastSpeaker; }
    void RunPendingCommand();
    static void ResetSharedState();

    // The animation queue.
    bool QueueActorAnim(int32_t slot, const char* name, float delay, float blend);
    float RunAnimQueue(bool noChain);

    // Heroes and slots.
    void ClearHeroPanels();
    void ApplyPlayerHero(int32_t player, const char* name, bool resetSkin);
    void CommitTeam();
    void ReplayItemChanges();
    bool AddItemChange(const STeamItemChange& change);
    void SendTeamToSession();
    void SelectLocalSlot();
    bool StepTeamSlot(int32_t dx, int32_t dy, bool wrap);
    bool SelectTeamSlot(int32_t slot);
    void SetCurrentHero(SCharacterRecord* record, SCharacterRecord* previous);
    void AssignSlotControllers();
    // Brings back the knocked-out party members whose knock-out time has run out (any, in a
    // local game of several players), keeping each one's controlling player.
    void ReviveWaitedOutHeroes();
    // The cheat character of the id becomes playable; with its course, the simulator course
    // "CM<ID>" is unlocked and its hero's cover image in the gallery.
    void UnlockCheatCharacter(const char* id, bool withCourse);
    bool IsSlotOpen(int32_t slot) const;
    bool HasSlotController(int32_t slot) const;
    int32_t CountChosenHeroes() const;
    bool IsLocalCoopPick() const;
    bool IsSlotPickable(int32_t slot) const;
    bool IsAnySlotTouched() const;
    int32_t CountRosterHeroesInTeam() const;
    bool GetTeamRecordFlag0() const;
    bool GetTeamRecordFlag1() const;
    bool GetHeroSummary(const SCharacterRecord* record, STeamHeroSummary& out) const;
    bool GetPartyMaxVitals(float* health, float* energy) const;
    void ShowModeTips();
    void SetReadyLabel(int32_t slot, int32_t state);
    void LoadHeadIcons();
    void ReleaseHeadIcons();
    void DetachHeadIcons();
    void ReleaseActorModels();
    void RebuildPreviewActors();
    void ReleasePreviewActors();
    CActor* GetPreviewActor(int32_t slot) const;

    // Power-slot feedback models.
    void SetSlotFx(int32_t slot, const char* model, float seconds);
    float GetSlotFxTime(int32_t slot) const { return slot >= 0 && slot < 4 ? mSlotFxTime[slot] : -1.0f; }
    IModel* GetSlotFxModel(int32_t slot) const { return slot >= 0 && slot < 4 ? (IModel*)mSlotFxModel[slot] : nullptr; }
    void SetAssignLeaf(int32_t leaf);
    void UpdatePointsDisplay(int32_t points, int32_t autoAssign, bool canRaise, int32_t training);
    // The model widget of the name shows the model (group 14) unless it shows it already.
    void ShowItemModel(const char* item, const char* model);

    // The stage.
    void UpdateStageEffects(int32_t slot);
    void SelectStageItem(const char* name);
    void StepStagePad(const SNavStep& step);
    void ReselectFocusedPad();
    void AttachRosterModels(bool keep);
    void UpdateHeroStage(const SCharacterRecord* record);
    // Turns the model about its vertical axis to face menu frame 1's camera.
    void PlaceRingAtModel(IModel* model);
    // Puts the model at the item's place facing the camera (out of sight without one).
    void PlaceModelAt(IModel* model, CMenuItem* item, bool turn);
    void SetStageCamera(int32_t view);
    void UpdateStageCamera();
    void AssignSlotHero(int32_t slot, const char* name, bool clearActor, bool voice, bool skinLocked);
    void ApplyPendingHeroChange();
    void ChooseHeroFromPad();
    // The choice of a party member's record for the selected slot (or the roster place).
    void ChooseHeroRecord(SCharacterRecord* record);
    void OpenHeroChoice();
    void ReleaseSelectedSlot();
    // The party member shown on a pad number, -1 when none (numbers outside the table too).
    int32_t GetPadPartyIndex(int32_t pad) const;
    CMenuItem* GetFocusedPad() const { return mFocusedPad; }
    // The party record standing on the focused pad, null when none or the pad number of
    // the item's name lies outside the pad table.
    SCharacterRecord* GetFocusedPadRecord() const;
    // The character stage item "actor%02d_model" of a team slot, null when the menu has none.
    CMenuItemActorModel* GetStageActor(int32_t slot) const;
    // The placement of the menu scene's node named like the item; false when the menu has
    // no such item or its scene no such node.
    bool GetItemTransform(const char* name, Gap::Math::igMatrix44f& out) const;
    // UI frame 1 takes the transform of the named item as its camera; nothing without it.
    void ApplyItemCamera(const char* name);
    // The stage centre, forward direction and camera limits from "cam_spin" and the pads
    // 3 and 10, and the origin view from "cam_origin", once the menu's scene is in place.
    void ReadStageGeometry();
    uint32_t GetStageTransition() const { return mStageTransition; }
    const SVec3& GetCamTarget() const { return mCamTarget; }
    // The stage geometry the load reads from "cam_spin" (centre, forward, limits).
    void SetStageGeometry(const SVec3& centre, const SVec3& forward, const SVec3& right, const SVec3& left);

    // Input (the overview, the stage, the statistics, the roster and the team details).
    void SwitchTeamSlot(bool allowed);
    bool HandleOverviewInput();
    void HandleNamedTeamOverviewInput();
    void HandleOverviewMouse();
    // A team slot whose "playerSelect_%02d" item holds the mouse, when it is not the
    // selected one, becomes the selected slot (true).
    bool SelectSlotUnderMouse();
    // The team slot whose "playerSelect_%02d" item is under the mouse; -1 for none.
    int32_t SlotUnderMouse();
    void AcceptTeamChanges();
    void OpenHeroPanels();
    void OfferRemovePlayer();
    void HandleHeroChoiceInput();
    void HandleStageAccept();
    void LookAtPadHero();
    void LeaveHeroChoice();
    void HandleStatsInput();
    void HandleRosterInput();
    void ChooseRosterEntry();
    void BackToRememberedMode();
    void TakeCheats();
    // The controller count the input step saw last, -1 before the first.
    int32_t GetLastControllerCount() const { return mLastControllerCount; }
    uint8_t GetDetailsLatch() const { return mDetailsLatch; }

    // Skills, power slots and outfits.
    void HandleSkillInput();
    void RaiseOrLowerSkill(uint32_t pressed);
    void StartPowerAssignment();
    void HandleAssignInput();
    int32_t AssignByButtons(uint32_t pressed);
    void CancelAssign();
    bool AssignLeafToPowerSlot(int32_t leaf, int32_t slot);
    bool CanAssignSelectedLeaf() const;
    void HandleOutfitInput();
    void BuyLevelOrOutfit();
    bool ToggleOutfitMark();
    // 1 affordable, -1 too dear, 0 not for sale; cost receives the price.
    int32_t GetTrainingCost(const SCharacterRecord* hero, uint32_t& cost) const;
    void ToggleAutoSpend();
    void ShowSkillAssigned(int32_t slot);
    bool IsTalentShownInMode(const ITalent* talent, const SCharacterRecord* hero, int32_t mode) const;
    int32_t GetAssignLeaf() const { return mAssignLeaf; }

    // Panels.
    void Refresh();
    void UpdateTeamPreview();
    void UpdateHeroHeader(SCharacterRecord* record, int32_t slot);
    void BuildSkillLeaves(bool rows);
    void UpdateDescription(CMenuItem* focus);
    void ShowItemDescription(const char* list, const char* text);
    void FillStatsList();
    void AddBarRow(const char* label, int32_t bar, int32_t second, int32_t icon, uint32_t color, CMenuItemList* list);
    void FillTeamDetails();
    void RebuildEquipment();
    void RefreshEquipmentList();
    void FixDependentSkills(uint16_t changed);
    // The description texts of a leaf: 0 name, 1 text, 2 current level, 3 next level.
    void BuildSkillDescription(int32_t form, char* out, int32_t size, const CSkillLeaf& leaf);
    int32_t GetRelatedLeafCount() const { return mRelatedLeafCount; }
    int32_t GetRelatedLeaf(int32_t i) const { return i >= 0 && i < mRelatedLeafCount ? mRelatedLeaves[i] : -1; }
    CMenuItemSkills* GetSkillListForMode(int32_t mode) const;
    // The selected row of the focused skills list (or item) when it indexes the leaves, else -1.
    int32_t GetSelectedLeaf(CMenuItem* item) const;

    // The help bar.
    void OnFocusChange(int32_t mode, CMenuItem* item);
    const STeamHelpBar& GetHelpBar() const { return mHelpBar; }
    // The shown hero's experience bar value (0..1) and the last description text.
    float GetHeaderXp() const { return mHeaderXp; }
    const char* GetDescription() const { return mDescription; }

    // The equipment panel (mode 4): its input, the use and automatic-equipping actions,
    // the item action on a row's item (an item serial) for the current hero, which
    // equips, unequips or (with sell) sells it and answers whether it did, and whether a
    // hero may wear an item (skipStats: without the worn-item tests).
    void HandleEquipmentInput();
    void ApplyEquipmentAction(int32_t row, int32_t action, bool sound);
    void UseSelectedItem(int32_t& row, int32_t& action, bool& handled);
    void ToggleAutoEquip(bool& handled);
    bool DoItemAction(int32_t row, bool sell);
    bool CanHeroUseItem(const SItemHandle& item, const SCharacterRecord* hero, bool skipStats) const;

    // Slot changes, from the local menu or another player's choice: action 0 chooses,
    // releases (empty name) or revives a hero, 1 equips, 2 unequips, 4 uses, 8 drops the
    // item of the inventory row (an item serial); other actions only refresh.
    void ApplySlotChange(int32_t slot, bool skinLocked, bool reapply, const char* hero, int32_t action,
                         int32_t row);
    // 0 done, 1 refused, 2 the hero is down.
    int32_t QueueItemUse(int32_t row);
    int32_t DropItem(int32_t row);
    int32_t GetPendingItemCount() const { return mPendingItemCount; }
    // The item name the last slot change read ("INVALID ITEM" for an invalid handle).
    const char* GetLastItemName() const { return mLastItemName; }
    float GetNetHoldTime() const { return mNetHoldTime; }

    // The named team: the popup of ready-made teams, and on entering the named-team
    // panels the question how to make the team (true while that popup waits).
    static void ShowPrefabDialog();
    bool OfferTeamChoice();

    // The per-frame overlays (after the items' update): power-slot and required-skill
    // icons, the skills-list marker, the team-bonus banner and the knock-out time.
    void UpdateVisuals() override;
    void DrawRelatedLeafIcons();
    void DrawAssignIcons();
    void DrawBonusBanner(float time, uint8_t& flags);
    void DrawKnockOutTime();
    const STeamOverlayFrame& GetOverlayFrame() const { return mOverlay; }
    float GetBonusBannerTime() const { return mBonusBannerTime; }
    void SetBonusBannerTime(float t) { mBonusBannerTime = t; }
    uint8_t GetBonusBannerFlags() const { return mBonusBannerFlags; }
    void SetBonusBannerFlags(uint8_t f) { mBonusBannerFlags = f; }

    // The party list: the hero characters of the character table, in table order.
    static int32_t GetPartyCount();
    static SCharacterRecord* GetPartyRecord(int32_t index);

    uint8_t GetFlags() const { return mFlags; }
    uint32_t GetFeedbackState() const { return mFeedbackState; }

  private:
    // The hero record of player p, null when none.
    static SCharacterRecord* PlayerRecord(int32_t player);
    static bool IsKnockedOut(const SCharacterRecord* record);
    CMenuItemText* FindText(const char* name) const;
    void SetNameSelected(const SCharacterRecord* record);
    bool LoadTeamPackages();
    IZoneExtension* GetMainZoneExtension() const;
    void MakeSlotHeroCurrent(int32_t slot);
    // After a skill level changed: dependent skills lowered, the slot marked, the panels
    // and the help bar refreshed.
    void AfterSkillChange(uint16_t id);
    // Brings a knocked-out hero back for the acting player's money.
    void ReviveHero(SCharacterRecord* record, int32_t acting);

    uint32_t mFeedbackState = kNoMode;
    float mFeedbackEndTime = 0.0f;
    float mExitStartTime = 0.0f;
    float mExitEndTime = 0.0f;
    int32_t mLastSpeaker = -1;
    uint32_t mOpenPrimaryController = ~0u;
    int32_t mAssignLeaf = -1;
    CSafePtr<IModel> mSlotFxModel[4];
    float mSlotFxTime[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    int32_t mPendingHeroPlayer = -1;
    handle_str<0> mPendingHeroName;
    STeamItemChange mPendingItems[kMaxItemChanges];
    int32_t mPendingItemCount = 0;
    char mLastItemName[64] = {};
    float mBonusBannerTime = 0.0f;
    uint8_t mBonusBannerFlags = 0;
    uint32_t mPendingNetMode = kNoMode;
    uint8_t mNetFlags = 0;
    float mNetHoldTime = 0.0f;
    uint8_t mFlags = kInputFirst | kClosed;
    uint8_t mPadPartyIndex[kPads] = {};
    bool mPadUsed[kPads] = {};
    CSafePtr<IModel> mSelectRingModel;
    CMenuItem* mFocusedPad = nullptr;
    Gap::Math::igMatrix44f mCamOriginXform;
    Gap::Math::igMatrix44f mCamSpinXform;
    SVec3 mStageCentre = {0.0f, 0.0f, 0.0f};
    SVec3 mStageForward = {0.0f, 1.0f, 0.0f};
    SVec3 mRightLimit = {0.0f, 1.0f, 0.0f};
    SVec3 mLeftLimit = {0.0f, 1.0f, 0.0f};
    SVec3 mCamTarget = {0.0f, 1.0f, 0.0f};
    SVec3 mCamCurrent = {0.0f, 1.0f, 0.0f};
    SVec3 mCamEyeTarget = {0.0f, 0.0f, 0.0f};
    SVec3 mCamEye = {0.0f, 0.0f, 0.0f};
    uint32_t mStageTransition = 0;
    CSafePtr<IModel> mRosterModels[kRosterModels];
    uint8_t mDetailsLatch = 0;
    int32_t mLastControllerCount = -1;
    int32_t mRelatedLeaves[2] = {-1, -1};
    int32_t mRelatedLeafCount = 0;
    STeamHelpBar mHelpBar;
    STeamOverlayFrame mOverlay;
    float mHeaderXp = 0.0f;
    char mDescription[1024] = {};
    CActor* mPreviewActors[4] = {};
};

// The actor that stands for a hero in the team menu: the live actor of the player who has
// the hero in play (the player's own or, for a companion, the hero actor of its record),
// else the preview actor of the player that has it; null otherwise.
CActor* FindHeroRecord(const CMenuTeam* menu, const SCharacterRecord* record);
// The menu's "logo" model item shows the team record's logo model (group 14) when asked and
// it loads, else the invisible placeholder; a model it shows already stays.
void ShowTeamLogoModel(CMenu* menu, bool show);
// The team menu when it is the live menu, else null.
CMenuTeam* GetLiveTeamMenu();
CMenu* CreateMenuTeam(CMenuStore& store);
