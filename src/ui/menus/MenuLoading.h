// The loading screen ("LOADING_MENU", menu "loading"), shown while a zone loads and
// between missions. Tip look: a gameplay tip chosen for the zone while the loading thread
// draws; it goes on at once (handing a pending zone change to the map). Results look (a
// co-operative game of two or more players with the zone's statistics): the mission's
// results on the stat board, the ranking rewards and the competitive awards, then a wait
// for the player's accept or, online, the host's continue button. Either way it ends by
// clearing the loading state and closing every menu once the map has loaded.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "render/Model.h"
#include "ui/hud/ProcRect.h"
#include "ui/menus/Menu.h"

class CMenuMgr;
struct SStatResult;

// A results row's ranking reward.
struct SRankReward
{
    int32_t m_iMoney = 0;
    int32_t m_iExperience = 0;
    bool m_bGiven = false; // false for the last rank
};

class CMenuLoading final : public CMenu
{
  public:
    // 0 results showing, 1 waiting to go on, 2 going on, 3 finishing.
    enum EStep : int32_t
    {
        kResults = 0,
        kWaiting = 1,
        kGoingOn = 2,
        kFinishing = 3,
    };
    // flags
    static constexpr uint8_t kClientWaits = 1u << 0;
    static constexpr uint8_t kGoOn = 1u << 1;
    static constexpr uint8_t kImageAttached = 1u << 2;
    static constexpr uint8_t kWasAnimating = 1u << 3;
    // The host's continue button in the network input.
    static constexpr int32_t kContinueButton = 28;

    ~CMenuLoading() override;

    bool Load(const XmlbNode* root) override;
    void OnOpen(const SMenuHistoryRecord* record) override;
    void StartClose() override;
    void OnClose() override;
    // Back does nothing.
    int32_t CloseSelf(int32_t how) override;
    void UpdateVisuals() override;
    void HandleInput() override;

    // Takes the results look when it can; false when not.
    bool PrepareResults();
    void LoadImageModel();
    // Ends the waiting step: a pending zone change goes to the map.
    void GoOn(CMenuMgr& menus);
    void SetStatusLook(int32_t look, bool force);
    void AwardCompetitiveWin();
    // The rewards step on the frame the board stops: money and experience by rank, and
    // the rank lines appended to the players' board lines.
    void GiveRankingRewards();
    static void GiveRankExperience(int32_t player, int32_t experience);
    // The screen's input step: nothing while the map loads.
    void Step(CMenuMgr& menus);

    int32_t GetStep() const { return m_iStep; }
    // Whether the hero's voice line over the results still plays (the screen waits for it).
    bool IsStatVoicePlaying() const;
    int32_t GetStatusLook() const { return m_iStatusLook; }
    uint8_t GetFlags() const { return m_uFlags; }

    // (zone level + 2) squared, or 9 for a negative zone level.
    static int32_t RewardBase(int32_t zoneLevel);
    // The reward of every row (out holds count entries) for the active player count; the
    // largest rank (at least 1). With one active player nothing is given.
    static int32_t ComputeRankRewards(const SStatResult* rows, int32_t count, int32_t zoneLevel,
                                      int32_t activePlayers, SRankReward* out);
    // " - <rank text> <reward text>" with only the money and the experience filled into the
    // reward text, or " - <rank text>" for a row that gets nothing.
    static void BuildRankLine(char (&out)[256], int32_t rank, const SRankReward& reward);

  private:
    // The hero's stat voice line, started on the frame the results board settles.
    void PlayStatVoice();
    void SetStatusText(const char* text, const char* style);
    void ShowLogo(bool show);
    void FillControlledBy();
    bool DrawResults(float step);
    void DrawTip();
    bool IsSessionOfSeveral() const;

    CProcLoadImage m_imageRect;
    float m_fPanelTop = 9999.0f;
    float m_fPanelHeight = 0.0f;
    float m_fTextScale = 1.0f;
    int32_t m_iStep = kResults;
    handle_str<0> m_imageName;
    int32_t m_iStatSound = -1;
    int32_t m_iStatusLook = 0;
    CSafePtr<IModel> m_pImageModel;
    uint8_t m_uFlags = 0;
};
