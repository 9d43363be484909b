// The head-up display as the application frame uses it: story-mode queries, the
// mouse player's action values and the per-frame draw.
#pragma once
#include <cstdint>

#include "quib/string.h"

class CHud
{
  public:
    bool IsCinematic() const { return m_bCinematic; }
    bool IsCutScene() const { return m_bCutScene; }
    // A script's cinematic (its subtitle file named second) and cut-scene modes; until the
    // HUD draws them, only the modes and the cinematic's names are kept.
    void StartCinematic(const char* name, const char* subtitles)
    {
        m_cinematic.assign(name ? name : "");
        m_subtitles.assign(subtitles ? subtitles : "");
        m_bCinematic = true;
    }
    void EndCinematic() { m_bCinematic = false; }
    const char* GetCinematicName() const { return m_cinematic.c_str(); }
    void StartCutScene() { m_bCutScene = true; }
    void EndCutScene() { m_bCutScene = false; }
    // The goal marker's entity, the danger meter and the hidden bit 6 a script sets.
    void SetGoal(uint32_t entity) { m_uGoal = entity; }
    uint32_t GetGoal() const { return m_uGoal; }
    void SetDangerLevel(float level) { m_fDanger = level; }
    float GetDangerLevel() const { return m_fDanger; }
    void SetFlag6(bool on) { m_bFlag6 = on; }
    bool GetFlag6() const { return m_bFlag6; }
    // A message box with its two timing values, colour and flag: the latest text is kept.
    void ShowMessageBox(const char* text, float fadeIn, float hold, const float* colour, int32_t flag)
    {
        (void)fadeIn, (void)hold, (void)colour, (void)flag;
        m_messageBox.assign(text ? text : "");
    }
    const char* GetMessageBox() const { return m_messageBox.c_str(); }
    // A value above 0 sets that action on the mouse player's controller.
    float GetPlayerValue(int32_t) const { return 0.0f; }
    void Draw(float gameTime)
    {
        m_fLastDraw = gameTime;
        ++m_iDraws;
    }
    void Shutdown() {}
    // The zone's automap file (".zam"); until the automap is built the path is only noted.
    void LoadAutomapData(const char* path)
    {
        m_automap.assign(path ? path : "");
        ++m_iAutomapLoads;
    }
    const char* GetAutomapPath() const { return m_automap.c_str(); }
    int32_t GetAutomapLoads() const { return m_iAutomapLoads; }
    int32_t GetDrawCount() const { return m_iDraws; }
    // A floating text at a world point (dodges, scores) with its colour and scale; the
    // popups are drawn by the HUD, which is not built yet.
    void AddScorePopup(const char*, const float (&)[3], const float (&)[3], float) {}
    // The zone change: hidden while a zone loads, shown and started when it runs; the
    // full-screen fade starts at the given value. Only noted until the HUD is built.
    void HideForZoneLoad() { m_bShown = false; }
    void Hide() { m_bShown = false; }
    void Show() { m_bShown = true; }
    void Start(bool) { ++m_iStarts; }
    void StartFade(float from) { m_fFadeStart = from; }
    // A script's screen fade toward the opacity over the seconds, and the message mode
    // the next message lines are shown in; until the HUD is built both are only noted.
    void StartFade(float target, float seconds, bool flag)
    {
        m_fFadeTarget = target;
        m_fFadeSeconds = seconds;
        m_bFadeFlag = flag;
        ++m_iFades;
    }
    float GetFadeTarget() const { return m_fFadeTarget; }
    float GetFadeSeconds() const { return m_fFadeSeconds; }
    int32_t GetFadeCount() const { return m_iFades; }
    void SetMessageMode(int32_t mode) { m_iMessageMode = mode; }
    int32_t GetMessageMode() const { return m_iMessageMode; }
    bool IsShown() const { return m_bShown; }
    int32_t GetStartCount() const { return m_iStarts; }
    float GetFadeStart() const { return m_fFadeStart; }
    // A floating text for a lifetime in seconds; it replaces the text of the id given
    // (0 for none) and answers its own id. The HUD keeps the latest one.
    int32_t AddFloatingText(int32_t previous, const char* text, uint32_t colour, float lifetime)
    {
        (void)previous;
        m_floating.assign(text);
        m_uFloatingColour = colour;
        m_fFloatingLife = lifetime;
        return ++m_iFloatingTexts;
    }
    const char* GetFloatingText() const { return m_floating.c_str(); }
    // A message line with its colour, its two timing values and a flag; until the HUD is
    // built the latest line and a count are kept.
    void AddMessage(const char* text, const float* colour, float fadeIn, float hold, int32_t flag)
    {
        (void)colour, (void)fadeIn, (void)hold, (void)flag;
        m_message.assign(text);
        ++m_iMessages;
    }
    const char* GetLastMessage() const { return m_message.c_str(); }
    int32_t GetMessageCount() const { return m_iMessages; }
    // The money pick-up in the hero frames: the amount and the collecting entity.
    void ShowMoneyPickup(int32_t amount, uint32_t) { m_iMoneyShown += amount; }
    int32_t GetMoneyShown() const { return m_iMoneyShown; }
    // The experience reward in the hero frames.
    void ShowReward(int32_t amount) { m_iRewardShown += amount; }
    int32_t GetRewardShown() const { return m_iRewardShown; }
    // The reward of an amount for an actor (0: for no particular one): the latest is kept.
    void ShowReward(int32_t amount, uint32_t entity)
    {
        ShowReward(amount);
        m_uRewardEntity = entity;
    }
    uint32_t GetRewardEntity() const { return m_uRewardEntity; }
    // The hero frames' time stamp of the last change of a player's hero.
    void MarkFrameTime(float time) { m_fFrameTime = time; }
    float GetFrameTime() const { return m_fFrameTime; }
    int32_t GetFloatingTextCount() const { return m_iFloatingTexts; }
    // The sense-power display flag, and how often it was set.
    void SetSenseMode(int32_t value)
    {
        m_iSenseMode = value;
        ++m_iSenseModeSets;
    }
    int32_t GetSenseMode() const { return m_iSenseMode; }
    int32_t GetSenseModeSets() const { return m_iSenseModeSets; }
    // The floating damage number over an actor: recorded (the last amount and its flags).
    void DrawActorIndicator(uint32_t actor, float amount, bool energy, bool critical, uint32_t reaction,
                            bool rolling, bool big)
    {
        (void)reaction, (void)rolling;
        m_uIndicatorActor = actor;
        m_fIndicatorAmount = amount;
        m_uIndicatorFlags = uint8_t((energy ? 1 : 0) | (critical ? 2 : 0) | (big ? 4 : 0));
        ++m_iIndicators;
    }
    int32_t GetIndicatorCount() const { return m_iIndicators; }
    float GetLastIndicatorAmount() const { return m_fIndicatorAmount; }
    uint32_t GetLastIndicatorActor() const { return m_uIndicatorActor; }
    uint8_t GetLastIndicatorFlags() const { return m_uIndicatorFlags; }
    // The level 0..1 of the overlay meter a boss fight shows; kept until the HUD draws it.
    void SetOverlayLevel(float level) { m_fOverlayLevel = level < 0.0f ? 0.0f : level > 1.0f ? 1.0f : level; }
    float GetOverlayLevel() const { return m_fOverlayLevel; }
    // The team-combo counter: the two heroes, the kind (0 or 1), the bonus and the text
    // (null: the heroes' remembered combo texts), for 2 s of game time. Until the HUD
    // draws it, the latest one and a count are kept.
    void ShowTeamCombo(uint32_t first, uint32_t second, int32_t kind, int32_t bonus, const char* text)
    {
        if (!first || !second || kind < 0 || kind > 1) return;
        m_comboText.assign(text ? text : "");
        m_iComboKind = kind;
        m_iComboBonus = bonus;
        ++m_iTeamCombos;
    }
    int32_t GetTeamComboCount() const { return m_iTeamCombos; }
    int32_t GetTeamComboBonus() const { return m_iComboBonus; }
    int32_t GetTeamComboKind() const { return m_iComboKind; }
    const char* GetTeamComboText() const { return m_comboText.c_str(); }
    // Button hints: shown with a kind, a duration and five parameter words (the first the
    // actor's handle), answering the hint's id; an update with duration 0 removes it.
    // Until the HUD draws them, the live hints are counted and the latest one is kept.
    int32_t ShowButtonHint(int32_t kind, float duration, const uint32_t (&params)[5])
    {
        m_iHintKind = kind;
        m_fHintDuration = duration;
        m_uHintActor = params[0];
        ++m_iLiveHints;
        return m_iHintId = ++m_iHintsShown;
    }
    void UpdateButtonHint(int32_t id, float duration, const uint32_t* params)
    {
        (void)params;
        if (id != 0 && duration == 0.0f && m_iLiveHints > 0) --m_iLiveHints;
    }
    int32_t GetLiveHintCount() const { return m_iLiveHints; }
    int32_t GetHintsShown() const { return m_iHintsShown; }
    int32_t GetLastHintId() const { return m_iHintId; }
    float GetLastHintDuration() const { return m_fHintDuration; }
    uint32_t GetLastHintActor() const { return m_uHintActor; }
    // The team-special display: the actor's title and description. Until the HUD draws
    // it, the latest one and a count are kept; clearing empties it.
    void ShowVorkanMessage(uint32_t actor, const char* title, const char* description)
    {
        m_uVorkanActor = actor;
        m_vorkanTitle.assign(title ? title : "");
        m_vorkanDescription.assign(description ? description : "");
        ++m_iVorkanMessages;
    }
    void ClearVorkanMessage()
    {
        m_uVorkanActor = 0;
        m_vorkanTitle.assign("");
        m_vorkanDescription.assign("");
    }
    const char* GetVorkanTitle() const { return m_vorkanTitle.c_str(); }
    const char* GetVorkanDescription() const { return m_vorkanDescription.c_str(); }
    int32_t GetVorkanMessageCount() const { return m_iVorkanMessages; }

    // Whether gameplay input reaches the heroes; always until the HUD takes input itself.
    bool IsPlayInputAllowed() const { return true; }
    // The team-order prompt over a player's hero (kind: the order code + 3) and the
    // power-slot prompt (the slot and the power now in it). Until the HUD draws them, the
    // latest of each and counts are kept.
    void SetPlayerButtons(int32_t kind, uint32_t actor)
    {
        m_iButtonsKind = kind;
        m_uButtonsActor = actor;
        ++m_iButtonsShown;
    }
    void SetPlayerButtonsAlt(int32_t slot, const char* power, uint32_t actor)
    {
        m_iPowerSlotShown = slot;
        m_powerShown.assign(power ? power : "");
        m_uButtonsActor = actor;
        ++m_iPowerSlotsShown;
    }
    int32_t GetButtonsKind() const { return m_iButtonsKind; }
    int32_t GetButtonsShownCount() const { return m_iButtonsShown; }
    uint32_t GetButtonsActor() const { return m_uButtonsActor; }
    int32_t GetPowerSlotShown() const { return m_iPowerSlotShown; }
    const char* GetPowerShown() const { return m_powerShown.c_str(); }
    int32_t GetPowerSlotsShownCount() const { return m_iPowerSlotsShown; }
    // The button prompt over a hero (the caller leaves out AI-controlled actors): the
    // actor, the button, the prompt style, the rate and a progress value. Until the HUD
    // draws it, the latest one and a count are kept.
    void ShowActorPrompt(uint32_t actor, uint32_t button, int32_t style, float rate, float progress)
    {
        m_uPromptActor = actor;
        m_uPromptButton = button;
        m_iPromptStyle = style;
        m_fPromptRate = rate;
        m_fPromptProgress = progress;
        ++m_iPromptsShown;
    }
    int32_t GetActorPromptCount() const { return m_iPromptsShown; }
    uint32_t GetPromptActor() const { return m_uPromptActor; }
    uint32_t GetPromptButton() const { return m_uPromptButton; }
    int32_t GetPromptStyle() const { return m_iPromptStyle; }
    float GetPromptRate() const { return m_fPromptRate; }
    float GetPromptProgress() const { return m_fPromptProgress; }

  private:
    quib::string_vs<64> m_cinematic, m_subtitles;
    quib::string_vs<256> m_messageBox;
    bool m_bCinematic = false, m_bCutScene = false, m_bFlag6 = false;
    uint32_t m_uGoal = 0;
    float m_fDanger = 0.0f;
    uint32_t m_uVorkanActor = 0;
    quib::string_vs<257> m_vorkanTitle;
    quib::string_vs<257> m_vorkanDescription;
    int32_t m_iVorkanMessages = 0;
    int32_t m_iSenseMode = 0;
    int32_t m_iSenseModeSets = 0;
    quib::string_vs<256> m_message;
    int32_t m_iMessages = 0;
    quib::string_vs<128> m_floating;
    uint32_t m_uFloatingColour = 0;
    float m_fFloatingLife = 0.0f;
    int32_t m_iFloatingTexts = 0;
    int32_t m_iMoneyShown = 0;
    int32_t m_iRewardShown = 0;
    uint32_t m_uRewardEntity = 0;
    float m_fFrameTime = -1.0f;
    int32_t m_iIndicators = 0;
    float m_fIndicatorAmount = 0.0f;
    uint32_t m_uIndicatorActor = 0;
    uint8_t m_uIndicatorFlags = 0;
    float m_fOverlayLevel = 0.0f;
    bool m_bShown = false;
    int32_t m_iStarts = 0;
    float m_fFadeStart = 0.0f;
    float m_fFadeTarget = 0.0f;
    float m_fFadeSeconds = 0.0f;
    bool m_bFadeFlag = false;
    int32_t m_iFades = 0;
    int32_t m_iMessageMode = 0;
    float m_fLastDraw = 0.0f;
    int32_t m_iDraws = 0;
    quib::string_vs<128> m_automap;
    int32_t m_iAutomapLoads = 0;
    quib::string_vs<128> m_comboText;
    int32_t m_iComboKind = 0;
    int32_t m_iComboBonus = 0;
    int32_t m_iTeamCombos = 0;
    int32_t m_iLiveHints = 0;
    int32_t m_iHintsShown = 0;
    int32_t m_iHintId = 0;
    int32_t m_iHintKind = 0;
    float m_fHintDuration = 0.0f;
    uint32_t m_uHintActor = 0;
    int32_t m_iButtonsKind = 0;
    int32_t m_iButtonsShown = 0;
    uint32_t m_uButtonsActor = 0;
    int32_t m_iPowerSlotShown = -1;
    quib::string_vs<20> m_powerShown;
    int32_t m_iPowerSlotsShown = 0;
    uint32_t m_uPromptActor = 0;
    uint32_t m_uPromptButton = 0;
    int32_t m_iPromptStyle = 0;
    float m_fPromptRate = 0.0f;
    float m_fPromptProgress = 0.0f;
    int32_t m_iPromptsShown = 0;
};

CHud& GetHud();
