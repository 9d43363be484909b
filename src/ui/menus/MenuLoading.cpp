// The loading screen: the tip look, the results look with the ranking rewards and the
// competitive awards, and its steps from the results to closing every menu.
#include "ui/menus/MenuLoading.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "actors/Actor.h"
#include "app/Display.h"
#include "app/LoadThread.h"
#include "Engine/Sound/SoundSystem.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/items/InventorySystem.h"
#include "core/data/Strings.h"
#include "game/map/Map.h"
#include "game/map/ZoneInfoSystem.h"
#include "game/options/Options.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "game/tips/TipSystem.h"
#include "input/Input.h"
#include "input/NetInputQueue.h"
#include "online/platform/Achievements.h"
#include "online/platform/ProfileInfo.h"
#include "online/net/NetWaitState.h"
#include "render/ModelComponents.h"
#include "online/session/NetPlayManager.h"
#include "ui/hud/ProcText.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuWidgets.h"
#include "ui/menus/PopupDialog.h"
#include "ui/menus/ScreenHelpers.h"
#include "ui/menus/StatBoard.h"

namespace
{
// Runs the loading screen as a small step machine. OnOpen either lets PrepareResults fill the stat
// board and stays at kResults, or calls GoOn at once and starts at kGoingOn. UpdateVisuals draws
// the frame and turns "the board has settled" into kGoOn, which Step reads to move on through
// waiting, going on and finishing. When the board stops, DrawResults pays the rewards and clears
// m_imageName; until then the waiting step cannot end by itself. Title, text, image and the
// accepted flag live in the menu manager and outlast this object, so whoever ends the screen must
// clear them.
constexpr uint32_t kAccept = 1u << 4;
// A mask for the polled actions, bit 28, while the queue takes the plain button number.
// kBackAction below is likewise a number and not a mask.
constexpr uint32_t kContinue = 1u << CMenuLoading::kContinueButton;
constexpr int32_t kBackAction = 21;
constexpr int32_t kDialogLayer = 2;
// Bit 0 of the menu's third flag byte: the screen's dialog is shown.
constexpr uint8_t kDialogShown = 1u << 0;

const char* Text(int32_t id)
{
    return GetStrings().Get(uint16_t(id));
}

bool OnlineClient()
{
    return IsOnlineGameClient();
}

bool OnlineHost()
{
    const CNetPlayManager& net = GetNetPlayManager();
    return net.HasState(2) && net.IsHost();
}

// The host's way of going on: the button is queued under the local player's id with resting axes,
// and Step acts when it comes back as kContinue among the polled actions. No step changes here, so
// a call has no visible effect until the input is read.
void InjectContinue()
{
    const float axes[4] = {};
    GetNetInputQueue().InjectButton(GetNetPlayManager().GetLocalPlayerId(), CMenuLoading::kContinueButton, axes);
}
} // namespace

CMenuLoading::~CMenuLoading()
{
    // OnClose releases the model too; this covers a menu destroyed while it still holds one.
    if (m_pImageModel) ReleaseMenuModel(m_pImageModel);
}

int32_t CMenuLoading::RewardBase(int32_t zoneLevel)
{
    // Level 0 gives 4, level 1 gives 9 and level 3 gives 25, so a negative level pays like level
    // 1.
    return zoneLevel < 0 ? 9 : (zoneLevel + 2) * (zoneLevel + 2);
}

int32_t CMenuLoading::ComputeRankRewards(const SStatResult* rows, int32_t count, int32_t zoneLevel,
                                         int32_t activePlayers, SRankReward* out)
{
    // The largest rank has to be known before any row is judged, hence two passes. If all rows tie
    // at rank 1, the largest rank is 1 too and nobody is paid.
    int32_t maxRank = 1;
    for (int32_t i = 0; rows && i < count; ++i)
        if (rows[i].m_iRank > maxRank) maxRank = rows[i].m_iRank;
    for (int32_t i = 0; rows && out && i < count; ++i)
    {
        // Every entry is reset first, so a skipped row reads as not given with zero amounts.
        out[i] = SRankReward();
        const int32_t rank = rows[i].m_iRank;
        if (activePlayers <= 1 || rank < 1 || rank >= maxRank) continue;
        // Zone level 3 with three players: 25 * 3 * 0.25 = 18.75 for rank 1, which gives 562
        // experience and 1875 money after the fractions are cut. Rank 2 halves that to 9.375,
        // giving 281 and 937. Rank 3 is the last and was skipped above.
        const float f = float(RewardBase(zoneLevel)) * float(activePlayers) * 0.25f / float(rank);
        out[i].m_iExperience = int32_t(f * 30.0f);
        out[i].m_iMoney = int32_t(f * 100.0f);
        out[i].m_bGiven = true;
    }
    return maxRank;
}

void CMenuLoading::BuildRankLine(char (&out)[256], int32_t rank, const SRankReward& reward)
{
    // Ranks 1 to 4 use strings 1271 to 1274; any other rank leaves the text empty but still builds
    // a line.
    const char* rankText = rank >= 1 && rank <= 4 ? Text(1270 + rank) : "";
    if (!reward.m_bGiven)
    {
        std::snprintf(out, sizeof(out), " - %s", rankText);
        return;
    }
    // The reward text comes from the string table: only its two numbers are filled.
    char rewardText[256];
    // The order of the arguments matters: the first number in the string is the money, the second
    // the experience.
    FormatCounts(rewardText, Text(1275), reward.m_iMoney, reward.m_iExperience);
    std::snprintf(out, sizeof(out), " - %s ", rankText);
    const size_t at = std::strlen(out);
    std::snprintf(out + at, sizeof(out) - at, "%s", rewardText);
}

bool CMenuLoading::IsSessionOfSeveral() const
{
    const CNetPlayManager& net = GetNetPlayManager();
    return net.IsSessionActive() && net.GetPlayerCount() > 1;
}

void CMenuLoading::SetStatusText(const char* text, const char* style)
{
    CMenuItem* item = FindItem("loadstatus");
    // The cast below is valid for text items alone, so a menu file without the item, or with
    // another kind under that name, simply shows no status.
    if (!item || !item->IsTextItem()) return;
    CMenuItemText* status = static_cast<CMenuItemText*>(item);
    // A null style keeps the style of the look before; look 3 relies on this. A null text clears
    // the line.
    if (style) status->SetStyle(style);
    status->SetText(text ? text : "");
}

void CMenuLoading::ShowLogo(bool show)
{
    if (CMenuItem* logo = FindItem("loading_logo")) logo->SetHidden(!show);
}

void CMenuLoading::FillControlledBy()
{
    CMenuItem* item = FindItem("controlled_by");
    if (!item || !item->IsTextItem()) return;
    static_cast<CMenuItemText*>(item)->SetText(GetMenuMgr().GetPlayerName(GetInput().GetPrimaryController()));
}

void CMenuLoading::SetStatusLook(int32_t look, bool force)
{
    // Repeating the current look does nothing unless forced, so the texts are not set again.
    if (look == m_iStatusLook && !force) return;
    if (look == 0)
    {
        SetStatusText("", "STYLE_NORMAL");
        ShowLogo(true);
    }
    else if (look == 1)
    {
        SetStatusText(Text(1185), "STYLE_NORMAL");
        ShowLogo(true);
        FillControlledBy();
    }
    else if (look == 2)
    {
        SetStatusText("", "BIG_WHITE");
        ShowLogo(false);
    }
    else if (look == 3)
    {
        // Leaving here keeps the old look number. A player who has already accepted, or a game
        // that is not co-operative, therefore stays on the blank look 2 that GoOn set.
        if (GetMenuMgr().GetLoadingFlag() || !GetGameObject().IsRuntimeFlag11() ||
            GetMultiplayer().GetActivePlayerCount() <= 1)
            return;
        FillControlledBy();
        // A client among several players gets its own waiting text and the kClientWaits flag; the
        // host and offline players get the text that Step also uses once the session is gone.
        if (OnlineClient() && IsSessionOfSeveral())
        {
            SetStatusText(Text(1198), nullptr);
            m_uFlags = uint8_t(m_uFlags | kClientWaits);
        }
        else
            SetStatusText(Text(2050), nullptr);
        ShowLogo(true);
    }
    m_iStatusLook = look;
}

bool CMenuLoading::Load(const XmlbNode* root)
{
    // The items are looked up by name, so the base class has to build them before the texts and
    // the logo are set.
    const bool loaded = CMenu::Load(root);
    FillControlledBy();
    SetStatusText("", "STYLE_NORMAL");
    ShowLogo(true);
    m_iStatusLook = 0;
    return loaded;
}

void CMenuLoading::LoadImageModel()
{
    if (m_pImageModel) ReleaseMenuModel(m_pImageModel);
    const char* image = GetMenuMgr().GetLoadingImage();
    if (image[0]) GetMenuMgr().CreateModelInstance(m_pImageModel, image, 1);
    // A newly loaded model has not been placed yet; clearing the flag makes DrawResults attach it
    // once the board stands still.
    m_uFlags = uint8_t(m_uFlags & ~kImageAttached);
}

bool CMenuLoading::PrepareResults()
{
    CMap& map = GetMap();
    CMenuMgr& menus = GetMenuMgr();
    // All the checks, and the board's own Prepare, come before the first change to the loading
    // state, so on false OnOpen can go on with the tip look.
    if (map.IsLoading() || !GetGameObject().IsRuntimeFlag11() || GetMultiplayer().GetActivePlayerCount() <= 1)
        return false;
    if (!map.GetZoneStats().IsActive() || !menus.GetLoadingCharacter()[0]) return false;
    char image[64] = {};
    if (!menus.GetStatBoard().Prepare(map.GetZoneStats(), image, int32_t(sizeof(image)))) return false;
    if (image[0])
    {
        // The manager's image name is set before LoadImageModel, which reads it from there. The
        // copy in m_imageName serves the voice line and also marks that the board has not settled
        // yet.
        menus.SetLoadingImage(image);
        m_imageName = handle_str<0>(image);
    }
    LoadImageModel();
    char title[256];
    // The results are the zone's being left: a zone link has already put the next zone's
    // title on the map for the loading image, so the title comes from this zone's entry.
    IZoneInfoSystem& zones = GetZoneInfoSystem();
    // Index 0 stands for a zone that was not found. The title then falls back to the map's zone
    // name, as it does for a zone with an empty save name.
    const uint8_t index = zones.FindZone(map.GetZoneName());
    const CZoneInfo* zone = index != 0 ? zones.GetZone(index) : nullptr;
    const handle_str<0> saveName = zone ? zone->GetSaveName() : handle_str<0>();
    const char* shown = saveName.value() && saveName.c_str()[0] ? saveName.c_str() : map.GetZoneName();
    std::snprintf(title, sizeof(title), "%s", shown);
    menus.SetLoadingTitle(title);
    menus.SetLoadingFlag(0);
    m_uFlags = uint8_t(m_uFlags & ~kGoOn);
    // Back to the first step with kGoOn and the accepted flag cleared, so nothing left from an
    // earlier load can skip the results.
    m_iStep = kResults;
    m_iStatSound = -1;
    return true;
}

void CMenuLoading::OnOpen(const SMenuHistoryRecord* record)
{
    CMenuMgr& menus = GetMenuMgr();
    // Larger than any real panel bottom, so the first one drawn replaces it.
    m_fPanelTop = 9999.0f;
    m_iStep = kResults;
    // The setter returns the scale in force before, which OnClose puts back.
    m_fTextScale = SetTextScale(1.0f);
    m_uFlags = uint8_t(m_uFlags & ~kClientWaits);
    menus.ShowLoadingStats(false);
    CMenu::OnOpen(record);
    LoadImageModel();
    // The results look returns without GoOn: the pending zone change stays with the manager until
    // Step leaves the waiting step.
    if (PrepareResults())
    {
        SetStatusLook(1, false);
        menus.PlayUISound(15);
        return;
    }
    // A text that is already set is kept. Otherwise the tip is judged by the pending zone, or by
    // the current one when no change is pending.
    if (!menus.GetLoadingText()[0])
    {
        const char* name = menus.GetLoadingCharacter()[0] ? menus.GetLoadingCharacter() : GetMap().GetZoneName();
        bool tip = name && name[0];
        if (tip)
        {
            const IZoneInfoSystem& zones = GetZoneInfoSystem();
            const CZoneInfo* zone = zones.GetZone(zones.FindZone(name));
            // A zone that takes no tips has none until the hard difficulty is unlocked.
            if (zone && zone->IsNoTips() && !GetOptions().IsHardDifficultyUnlocked()) tip = false;
        }
        if (tip)
        {
            char text[1024];
            // When no tip is found the text stays empty and UpdateVisuals draws none.
            if (GetTipSystem().PickLoadingTip(text, int32_t(sizeof(text))) > 0) menus.SetLoadingText(text);
        }
    }
    GoOn(menus);
    m_uFlags = uint8_t(m_uFlags | kGoOn);
}

void CMenuLoading::GoOn(CMenuMgr& menus)
{
    const char* zone = menus.GetLoadingCharacter();
    if (zone[0])
    {
        // The name is copied because the pending one is cleared before the map gets it.
        char name[CMenuMgr::kNameSize];
        std::snprintf(name, sizeof(name), "%s", zone);
        // Cleared first: the change may show the loading screen again.
        menus.SetPendingZoneName("");
        GetMap().OnZoneChange(name);
    }
    // Done even when no zone was pending: the status, logo and player name give way to the plain
    // look before Step may choose look 3.
    if (m_iStatusLook != 2)
    {
        SetStatusText("", "BIG_WHITE");
        ShowLogo(false);
        if (CMenuItem* item = FindItem("controlled_by"); item && item->IsTextItem())
            static_cast<CMenuItemText*>(item)->SetText("");
        m_iStatusLook = 2;
    }
    m_iStep = kGoingOn;
}

void CMenuLoading::StartClose()
{
    GetInput().ResetControllers();
    CMenu::StartClose();
}

void CMenuLoading::OnClose()
{
    CMenu::OnClose();
    CMenuMgr& menus = GetMenuMgr();
    // Closed before its finishing step (the zone load closes the menus once it is done):
    // the loading state goes as the finishing step would clear it, so that the next load
    // chooses a tip of its own instead of showing this one again.
    if (m_iStep != kFinishing)
    {
        menus.SetLoadingTitle("");
        menus.SetLoadingText("");
        menus.SetLoadingImage("");
        menus.SetLoadingFlag(0);
    }
    // Undoes OnOpen's changes to the shared state: the loading statistics show again and the text
    // scale returns to its earlier value.
    menus.ShowLoadingStats(true);
    SetTextScale(m_fTextScale);
    if (m_pImageModel) ReleaseMenuModel(m_pImageModel);
    menus.GetStatBoard().ReleaseModel();
}

int32_t CMenuLoading::CloseSelf(int32_t how)
{
    (void)how;
    return 0;
}

// A live hero of the player's takes the experience through its actor, so a level it
// reaches raises the actor's maxima too; a player without one, through its record.
void CMenuLoading::GiveRankExperience(int32_t player, int32_t experience)
{
    uint32_t heroes[CGame::kPlayers];
    const int32_t count = GetGameObject().GetHeroes(heroes, player);
    bool given = false;
    // Each living hero of the player gets the full amount; it is not split among them.
    for (int32_t i = 0; i < count; ++i)
        if (CActor* actor = GetActor(heroes[i]); actor && actor->IsAlive())
        {
            actor->GainExperience(uint32_t(experience > 0 ? experience : 0));
            given = true;
        }
    // The record is the fallback, so experience given through an actor is not added a second time.
    if (given) return;
    if (SCharacterRecord* record = GetGameObject().GetPlayerCharacterRecord(player))
    {
        record->AddExperience(experience);
        // Adding experience does not settle the level by itself here; the level-ups are worked out
        // only when the new total changes the level.
        if (record->UpdateLevelFromXp()) record->ProcessLevelUps();
    }
}

// Must run once per results board, since money and experience are added to what the players have.
// DrawResults ensures this by calling it on the change from animating to still.
void CMenuLoading::GiveRankingRewards()
{
    CMenuMgr& menus = GetMenuMgr();
    StatBoard& board = menus.GetStatBoard();
    const int32_t active = GetMultiplayer().GetActivePlayerCount();
    if (active <= 1) return;
    int32_t count = 0;
    const SStatResult* rows = board.GetResults(count);
    SRankReward rewards[StatBoard::kMaxResults];
    ComputeRankRewards(rows, count, GetMap().GetLevel(), active, rewards);
    CInventorySystem& inventory = GetInventorySystem();
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t player = rows[i].m_iPlayer;
        if (player < 0 || player >= CGame::kPlayers) continue;
        if (rewards[i].m_bGiven)
        {
            inventory.SetMoney(uint32_t(player), inventory.GetMoney(uint32_t(player)) + uint32_t(rewards[i].m_iMoney));
            GiveRankExperience(player, rewards[i].m_iExperience);
        }
        char line[256];
        BuildRankLine(line, rows[i].m_iRank, rewards[i]);
        // Rows without a reward still get their rank on the board; only a row with a player number
        // out of range is passed over.
        board.AppendLineText(player, line);
    }
    AwardCompetitiveWin();
}

void CMenuLoading::AwardCompetitiveWin()
{
    int32_t count = 0;
    const SStatResult* rows = GetMenuMgr().GetStatBoard().GetResults(count);
    if (count < 1 || !GetGameObject().IsRuntimeFlag11()) return;
    // The first row is taken as the winner, so the board has to deliver its rows best first.
    const int32_t winner = rows[0].m_iPlayer;
    if (winner < 0 || winner > 3) return;
    CProfileInfo& profiles = GetProfileInfo();
    CAchievements& awards = GetAchievements();
    // Slot 2 of the profile counts wins and slot 3 the current run. The thresholds use "at least",
    // so a win beyond one requests the award again.
    const float wins = profiles.GetPlayerFloat(winner, 2) + 1.0f;
    profiles.SetPlayerFloat(winner, 2, wins);
    if (wins >= 1.0f) awards.Award(uint32_t(winner), handle_str<0>("competitive_win1"));
    if (wins >= 20.0f) awards.Award(uint32_t(winner), handle_str<0>("competitive_win20"));
    if (wins >= 100.0f) awards.Award(uint32_t(winner), handle_str<0>("competitive_win100"));
    const float run = profiles.GetPlayerFloat(winner, 3) + 1.0f;
    // A win ends everybody else's run: with runs of 2, 4, 0 and 0 and player 0 winning, they
    // become 3, 0, 0 and 0, and player 0 reaches the first run award.
    for (int32_t slot = 0; slot < 4; ++slot)
        profiles.SetPlayerFloat(slot, 3, slot == winner ? run : 0.0f);
    if (run >= 3.0f) awards.Award(uint32_t(winner), handle_str<0>("competitive_inarow3"));
    if (run >= 15.0f) awards.Award(uint32_t(winner), handle_str<0>("competitive_inarow15"));
}

void CMenuLoading::PlayStatVoice()
{
    // The hero's voice bank is its sound folder with the last letter (the bank's kind) left
    // off: "tavi_m" speaks from "char/tavi_v/...".
    const SCharacterRecord* hero = GetCharacters().GetRecordByName(m_imageName.c_str(), -1);
    ISoundSystem* sound = GetSoundSystem();
    if (!hero || !sound || hero->m_soundDir.empty()) return;
    const std::string folder(hero->m_soundDir.c_str());
    const std::string name = "char/" + folder.substr(0, folder.size() - 1) + "v/stats";
    const int32_t id = sound->GetSoundId(name.c_str(), 0, 0);
    // An unknown sound leaves the handle at -1, which IsStatVoicePlaying reads as silent, so the
    // screen does not wait for it.
    if (id >= 0) m_iStatSound = sound->Play(id);
}

bool CMenuLoading::IsStatVoicePlaying() const
{
    ISoundSystem* sound = GetSoundSystem();
    return m_iStatSound >= 0 && sound && sound->IsPlaying(m_iStatSound);
}

// Returns true once the board stands still. The caller must have found "stats_left", as its
// position and width lay out everything here.
bool CMenuLoading::DrawResults(float step)
{
    CMenuMgr& menus = GetMenuMgr();
    StatBoard& board = menus.GetStatBoard();
    const CMenuItem* left = FindItem("stats_left");
    CMenuItem* title = FindItem("stats_title");
    if (title && title->IsTextItem()) static_cast<CMenuItemText*>(title)->SetText(menus.GetLoadingTitle());
    const float leftX = float(left->m_iX), leftY = float(left->m_iY), leftWidth = float(left->m_iWidth);
    const float titleY = title ? float(title->m_iY) : leftY;
    // The panel behind the board reaches from above the title to below the board's lines.
    auto background = [&]
    {
        // Heights grow upwards. With the board at 400, a height of 300 and the title at 440, the
        // bottom is 100; the panel starts at 456 and is 372 high, ending at 84. Keeping the lowest
        // bottom lets the panel grow with the lines but not shrink.
        const float bottom = leftY - m_fPanelHeight;
        if (bottom < m_fPanelTop) m_fPanelTop = bottom;
        DrawMenuQuad({leftX - 30.0f, -20.0f, titleY + 16.0f}, {leftWidth + 60.0f, titleY - m_fPanelTop + 32.0f},
                     0.5f);
    };
    // The height is known only after the board is drawn. Later frames draw the panel first with
    // the last frame's height; the first frame has none and draws it afterwards.
    const bool early = m_fPanelHeight > 0.0f;
    if (early) background();
    m_fPanelHeight = board.Draw(menus.GetTextLayer(), leftX, leftY, leftWidth, step) + 45.0f;
    if (!early) background();
    const float anchor[3] = {leftX + leftWidth - 30.0f, -100.0f, m_fPanelTop + 30.0f};
    const bool animating = board.IsAnimating();
    // kWasAnimating still holds the last frame's state, so this is true just on the frame the
    // board stops. The voice is skipped if the player has already accepted, and the name is
    // cleared last because PlayStatVoice looks the hero up by it.
    if ((m_uFlags & kWasAnimating) && !animating)
    {
        if (!m_imageName.empty() && !menus.GetLoadingFlag()) PlayStatVoice();
        GiveRankingRewards();
        m_imageName = handle_str<0>();
    }
    if (m_pImageModel && !animating)
    {
        // Attaching and placing happen once per model; the bar around it is drawn every frame.
        if (!(m_uFlags & kImageAttached))
        {
            menus.AttachModel(m_pImageModel, 0);
            if (IModelTransform* transform = m_pImageModel->GetTransform())
                transform->SetPositionAnglesScale({anchor[0], anchor[1] - 20.0f, anchor[2]}, {0.0f, 0.0f, 0.0f},
                                                  1.25f);
            if (m_iStatusLook != 2) board.DrawIcon(5, {anchor[0], anchor[1] - 50.0f, anchor[2]});
            m_uFlags = uint8_t(m_uFlags | kImageAttached);
        }
        menus.DrawHudBar(anchor, {58.0f, 58.0f}, 1.0f, 1);
    }
    if (!animating && (m_uFlags & kImageAttached))
    {
        const float* colour = menus.GetColor(45, 1.0f, 1.0f);
        const float rgba[4] = {colour ? colour[0] : 1.0f, colour ? colour[1] : 1.0f, colour ? colour[2] : 1.0f,
                               colour ? colour[3] : 1.0f};
        menus.GetTextLayer()->DrawText(0, int32_t(anchor[0] - 230.0f), int32_t(anchor[2] - 6.6f), 200, 20, 1.0f, 10u,
                                       rgba, Text(2044));
    }
    return !animating;
}

void CMenuLoading::DrawTip()
{
    CMenuMgr& menus = GetMenuMgr();
    const CDisplay& display = GetDisplay();
    const float x = 200.0f;
    const float width = display.GetSafeRight() - x;
    char text[1024];
    std::snprintf(text, sizeof(text), "%s", menus.GetLoadingText());
    // The expansion rewrites the text in place, so it works on a copy and the manager keeps the
    // raw tip.
    ExpandMenuText(text, int32_t(sizeof(text)));
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    menus.GetTextLayer()->DrawText(0, int32_t(x), int32_t(75 - 48), int32_t(width), 48, 1.0f, 4u, white, text);
}

void CMenuLoading::UpdateVisuals()
{
    CMenuMgr& menus = GetMenuMgr();
    if (m_iStatusLook == 2)
        if (CMenuItem* item = FindItem("controlled_by"); item && item->IsTextItem())
            static_cast<CMenuItemText*>(item)->SetText("");
    // With no results to show there is nothing to wait for, so the tip look counts as finished.
    bool finished = true;
    CMenuItem* left = FindItem("stats_left");
    if (left && left->AsTextBox() && menus.GetLoadingTitle()[0])
    {
        // In a session the board counts in the lock-step frame, and stands while the
        // network waits.
        const float step = !GetNetPlayManager().IsSessionActive() ? menus.GetMenuFrameTime()
                           : GetNetWaitState().HasFlags(3)         ? 0.0f
                                                                   : 0.033f;
        finished = DrawResults(step);
    }
    else if (menus.GetLoadingText()[0] && GetLoadThread().IsActive())
        DrawTip();
    // A host with a finished board sends the button instead of setting kGoOn itself. Offline the
    // flag follows the board directly, and a client leaves it alone until the continue button
    // reaches Step.
    if (finished && !(m_uFlags & kGoOn) && OnlineHost())
        InjectContinue();
    else if (!OnlineClient())
        m_uFlags = finished ? uint8_t(m_uFlags | kGoOn) : uint8_t(m_uFlags & ~kGoOn);
    // Stored after the drawing, so that DrawResults compares against the frame before.
    m_uFlags = menus.GetStatBoard().IsAnimating() ? uint8_t(m_uFlags | kWasAnimating)
                                                   : uint8_t(m_uFlags & ~kWasAnimating);
    CMenu::UpdateVisuals();
}

void CMenuLoading::HandleInput()
{
    Step(GetMenuMgr());
}

// The steps are tested one after another without else, so a single call can pass through several
// of them.
void CMenuLoading::Step(CMenuMgr& menus)
{
    if (GetMap().IsLoading()) return;
    CMenu::HandleInput();
    const uint32_t actions = menus.PollMenuActions(1, -1);
    if (m_iStep == kResults)
    {
        if (actions & kContinue) m_uFlags = uint8_t(m_uFlags | kGoOn);
        if (actions & kAccept)
        {
            menus.PlayUISound(6);
            // Accept ends the counting at once and is remembered in the loading flag. The step
            // still waits for kGoOn, but after that neither the waiting nor the finishing step
            // needs a second press.
            menus.GetStatBoard().Finish();
            menus.SetLoadingFlag(1);
        }
        if (m_uFlags & kGoOn) m_iStep = kWaiting;
    }
    if (m_iStep == kWaiting)
    {
        const bool goOn = menus.GetLoadingFlag() || (actions & (kAccept | kContinue));
        bool go = goOn;
        // An empty name means the board has settled or had no hero image. The host then sends the
        // button again each frame until it arrives; offline the screen goes on when the voice line
        // ends.
        if (m_imageName.empty() && !OnlineClient())
        {
            if (OnlineHost())
                InjectContinue();
            else if (!IsStatVoicePlaying())
                go = true;
        }
        // A client, or any screen with an image name, waits for the go-on.
        if (!go) return;
        m_uFlagsC = uint8_t(m_uFlagsC & ~kDialogShown);
        GoOn(menus);
    }
    if (m_iStep == kGoingOn)
    {
        if (m_iStatusLook != 3) SetStatusLook(3, false);
        m_iStep = kFinishing;
    }
    if (m_iStep != kFinishing) return;
    CPopupDialog& popup = GetPopupDialog();
    CMenuItem* status = FindItem("loadstatus");
    if (IsSessionOfSeveral())
    {
        if (!(m_uFlagsC & kDialogShown) && menus.IsMenuActionDown(kBackAction))
        {
            m_uFlagsC = uint8_t(m_uFlagsC | kDialogShown);
            popup.Begin(kDialogLayer);
            popup.Show();
            if (status) status->SetHidden(true);
        }
        else if (status)
            status->SetHidden(false);
        // The popup can close by itself, so the flag follows its layer; otherwise the back action
        // could not open it again.
        if ((m_uFlagsC & kDialogShown) && !popup.IsLayerOpen(kDialogLayer))
            m_uFlagsC = uint8_t(m_uFlagsC & ~kDialogShown);
    }
    else
    {
        // The other players may leave while the dialog is open: it is closed and the text changes
        // from the client's waiting line to the ordinary one.
        m_uFlagsC = uint8_t(m_uFlagsC & ~kDialogShown);
        if (popup.IsLayerOpen(kDialogLayer)) popup.Close(4);
        SetStatusText(Text(2050), nullptr);
        if (status) status->SetHidden(false);
    }
    // A results screen that went on without an accept, by the continue button or the end of the
    // voice, stops here until the player accepts. An empty title passes straight through.
    if (menus.GetLoadingTitle()[0] && !menus.GetLoadingFlag() && !(actions & kAccept)) return;
    menus.PlayUISound(6);
    menus.SetLoadingTitle("");
    menus.SetLoadingText("");
    menus.SetLoadingImage("");
    menus.SetLoadingFlag(0);
    // The last thing the screen does: closing every menu destroys it.
    menus.CloseAllMenus();
    // Reached through the manager passed in, not through a member, because the screen itself may
    // be gone by now.
    menus.GetStatBoard().Reset();
}
