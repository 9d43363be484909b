// The team menu's character stage: the heroes on their pads and the chosen heroes as
// actors, the focus across the pads, the selection ring, the camera views and the hero
// choice for a team slot.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/StatsData.h"
#include "core/data/Strings.h"
#include "game/options/Options.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "game/session/GameState.h"
#include "online/NetMenuManager.h"
#include "render/ModelComponents.h"
#include "online/session/NetPlayManager.h"
#include "simulator/Simulator.h"
#include "ui/menus/List.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuWidgets.h"
#include "ui/menus/team/MenuTeam.h"
#include "ui/menus/team/TeamInternal.h"

namespace
{
// A vector too short to have a direction comes back as (0, -1, 0), so a caller gets a unit vector
// and no division by zero.
SVec3 Normalised(const SVec3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length <= 1.1754944e-38f) return {0.0f, -1.0f, 0.0f};
    return {v.x / length, v.y / length, v.z / length};
}

// The rate is the share of the remaining way covered in 1/30 second, whatever the frame rate. With
// rate 0.3 a frame of 1/30 s moves 0.3 of the way, and one of 1/15 s moves 1 - 0.7 * 0.7 = 0.51,
// the same as two shorter frames.
void BlendToward(SVec3& value, const SVec3& target, float rate, float dt)
{
    const float t = 1.0f - std::pow(1.0f - rate, dt * 30.0f);
    value.x += (target.x - value.x) * t;
    value.y += (target.y - value.y) * t;
    value.z += (target.z - value.z) * t;
}
} // namespace

// Reads the digits that follow a prefix of the given length and stops at the first other
// character: "pad23_model" with prefix 3 gives 23. Without a digit there the result is -1, which
// callers treat as no item. The text of the prefix itself is not compared, so callers check it
// first.
int32_t ParseTeamItemNumber(const char* name, size_t prefix)
{
    if (!name || std::strlen(name) <= prefix || !std::isdigit(static_cast<unsigned char>(name[prefix])))
        return -1;
    // Digits past what any item table holds would wrap when narrowed; such a name has none.
    int32_t number = 0;
    for (const char* p = name + prefix; std::isdigit(static_cast<unsigned char>(*p)); ++p)
    {
        // Tested before the multiplication, so the largest number returned is 999999 and a seventh
        // significant digit gives -1.
        if (number > 99999) return -1;
        number = number * 10 + (*p - '0');
    }
    return number;
}

// Gives the direction from the stage centre to a pad: its horizontal part comes from the pad, its
// height from the forward direction less the lowering. With forward (0, 1, 0) and no lowering, a
// pad offset by (100, 100) has a dot product of 0.71 and is looked at directly; one offset by
// (200, 100) has 0.45, under 0.65, and gets the right limit because its x is positive.
SVec3 ComputePadLookDirection(const SVec3& pad, const SVec3& centre, const SVec3& forward, float lowering,
                              const SVec3& rightLimit, const SVec3& leftLimit)
{
    SVec3 flat = {pad.x - centre.x, pad.y - centre.y, 0.0f};
    const float length = std::sqrt(flat.x * flat.x + flat.y * flat.y);
    if (length > 1.1754944e-38f)
    {
        flat.x /= length;
        flat.y /= length;
    }
    const SVec3 look = Normalised({flat.x, flat.y, forward.z - lowering});
    const float dot = look.x * forward.x + look.y * forward.y + look.z * forward.z;
    if (dot < 0.65f) return look.x > 0.0f ? rightLimit : leftLimit;
    return look;
}

int32_t CMenuTeam::GetPartyCount()
{
    return GetCharacters().GetHeroCount();
}

SCharacterRecord* CMenuTeam::GetPartyRecord(int32_t index)
{
    ICharacters& characters = GetCharacters();
    if (index < 0 || index >= characters.GetHeroCount()) return nullptr;
    const int16_t entry = characters.GetHero(index);
    return characters.HasRecord(entry) ? characters.GetRecord(entry) : nullptr;
}

// Answers from the table that UpdateStageEffects fills. A pad outside the table, including the -1
// of a failed name parse, and a pad no hero took in the last update both give -1.
int32_t CMenuTeam::GetPadPartyIndex(int32_t pad) const
{
    return pad >= 0 && pad < kPads && mPadUsed[pad] ? mPadPartyIndex[pad] : -1;
}

// The centre is both the eye position of camera view 1 and the point from which pad directions are
// measured. The two limits are used as look directions, not as positions.
void CMenuTeam::SetStageGeometry(const SVec3& centre, const SVec3& forward, const SVec3& right,
                                 const SVec3& left)
{
    mStageCentre = centre;
    mStageForward = forward;
    mRightLimit = right;
    mLeftLimit = left;
}

// ---------------------------------------------------------------------------------------
// The stage's heroes

void CMenuTeam::UpdateStageEffects(int32_t slot)
{
    // The slot only decides whether the hero panels are cleared; the stage is rebuilt for all
    // heroes of the walk whatever its value.
    STeamMenuShared& shared = GetTeamMenuShared();
    CGame& game = GetGameObject();
    if (slot >= 0 && slot == shared.mSelPlayer) ClearHeroPanels();
    const bool named = (shared.mStaticFlags & STeamMenuShared::kNamedTeam) != 0;
    const bool rosterEdit = (mFlags & kFromRoster) != 0;
    // mPadPartyIndex keeps its old entries, so these flags are what stops a pad from answering for
    // a hero who has left it.
    for (bool& used : mPadUsed)
        used = false;
    if (!named)
        for (const char* name : {"pad03_fx", "pad24_fx", "new_stage_fx"})
            if (CMenuItem* item = FindItem(name)) item->SetHidden(true);
    // A named team walks the party list and any other team walks the four players, so i is a party
    // index in the first case and a player index in the second.
    const int32_t walk = named ? (GetPartyCount() < kMaxPartyWalk ? GetPartyCount() : kMaxPartyWalk) : 4;
    for (int32_t i = 0; i < walk; ++i)
    {
        SCharacterRecord* record = named ? GetPartyRecord(i) : PlayerRecord(i);
        if (!record || strcasecmp(record->m_name.c_str(), "default") == 0) continue;
        // The pad number is a byte of the hero's record: one outside the pad table takes no pad.
        const int32_t pad = record->m_uMenuLocation;
        char padName[32], fxName[32];
        std::snprintf(padName, sizeof(padName), "pad%02d_model", int(pad));
        std::snprintf(fxName, sizeof(fxName), "pad%02d_fx", int(pad));
        const bool onTable = pad < kPads;
        if (onTable)
        {
            // When two records give the same pad, the later one in the walk answers for it.
            mPadPartyIndex[pad] = uint8_t(i);
            mPadUsed[pad] = true;
        }
        CMenuItem* padItem = onTable ? FindItem(padName) : nullptr;
        CMenuItem* fxItem = onTable ? FindItem(fxName) : nullptr;
        if (record->m_pStats && record->m_pStats->IsPlatformHidden())
        {
            if (padItem)
            {
                padItem->SetHidden(true);
                padItem->m_uFlags &= uint8_t(~CMenuItem::kEnabled);
            }
            continue;
        }
        const int32_t player = game.FindPlayerByName(record->m_name.c_str());
        // This can be true only while the roster is edited. Elsewhere it is false, so the code
        // below that hides a pad by it shows the pad instead.
        const bool inRoster = rosterEdit && game.GetSavedState()->IsInRoster(record->m_name.c_str());
        const bool unlocked = GetOptions().IsCharacterUnlocked(record->m_uTableIndex, false);
        // A locked hero keeps this name, so its pad loads the "0000" mannequin and its pad effect
        // is hidden further down.
        char mannequin[64] = "0000";
        if (unlocked) record->FormatSkinName(mannequin, int32_t(sizeof(mannequin)), -1, false);
        bool given = false;
        CMenuItemActorModel* actor = player >= 0 && player < 4 ? GetStageActor(player) : nullptr;
        if (player >= 0 && player < 4)
        {
            char actorName[32];
            std::snprintf(actorName, sizeof(actorName), "actor%02d_model", int(player + 1));
            // Outside roster editing the hero of a player stands as an actor, so its pad is
            // hidden. While the roster is edited the pad stays in view until the hero has a roster
            // place.
            if (padItem) padItem->SetHidden(rosterEdit ? inRoster : true);
            if (CMenuItem* item = FindItem(actorName)) item->SetHidden(false);
            if (fxItem && padItem) fxItem->SetHidden(padItem->IsHidden());
            // A knocked-out hero nobody controls stands down in a local game of several.
            const bool down = IsKnockedOut(record) && !GetNetPlayManager().HasState(2) &&
                              GetMultiplayer().GetActivePlayerCount() > 1 && record->GetControllingPlayer(true) < 0;
            if (actor)
            {
                // The second argument is 8 to 11 for players 0 to 3; AssignSlotHero uses the same
                // numbers when it empties an actor.
                actor->SetCharacter(down ? nullptr : record, 8 + player);
                given = !down;
            }
            if (player == shared.mSelPlayer && m_iCurrentMode != 1) SetNameSelected(record);
        }
        // Heroes without a player are shown on their pads, and in roster editing so are the heroes
        // players have. For the latter this replaces the pad and effect visibility set just above.
        if (!(player >= 0 && player < 4) || rosterEdit)
        {
            if (padItem) padItem->SetHidden(inRoster);
            if (fxItem) fxItem->SetHidden(std::strcmp(mannequin, "0000") == 0 || inRoster);
            // The pad shows the hero's mannequin in its current skin; the same one stays.
            if (CMenuItemModel* padModel = padItem ? padItem->AsModel() : nullptr)
            {
                char path[96];
                std::snprintf(path, sizeof(path), "ui/models/mannequin/%s", mannequin);
                given = true;
                // Comparing the paths first avoids loading the mannequin again on each refresh
                // when the skin has not changed.
                if (strcasecmp(padModel->GetModelName(), path) != 0)
                {
                    CSafePtr<IModel> model;
                    if (GetMenuMgr().LoadModel(model, path, 12, 0))
                        given = padModel->SetNamedModel(model, nullptr, handle_str<2>(path));
                    else
                    {
                        ReleaseModel(model);
                        given = false;
                    }
                }
            }
        }
        // The pose is started only on the first update after the menu was closed or while a hero
        // change is pending. Starting it on each update would set a running animation back to its
        // beginning.
        if (given && actor && ((mFlags & kClosed) || mPendingHeroPlayer >= 0))
            actor->PlayAnim(IsKnockedOut(record) ? "menu_kowned" : "menu_idle", 0.0f, 0.0f);
        if (padItem)
        {
            padItem->SetSkip(false);
            if (i >= 4 && !named) padItem->SetSkip(true);
        }
    }
    const int32_t mode = m_iCurrentMode;
    // In modes 1 to 12 and during a transition the focus is left alone. Otherwise it goes to the
    // selected player's actor, numbered from 1: player 0 has actor01_model.
    if (mode != 1 && !(mode >= 2 && mode <= 12) && !IsModeTransitionActive())
    {
        char actorName[32];
        std::snprintf(actorName, sizeof(actorName), "actor%02d_model", int(shared.mSelPlayer + 1));
        SelectStageItem(actorName);
    }
    // Cleared only after the walk, because the loop reads the flag to decide whether the actors
    // start their pose.
    mFlags &= uint8_t(~kClosed);
}

// Moves the focus to an actor or pad and brings the name, the pack text, the ring and the camera
// target along with it. The focus item is set last, so a name refused on the way leaves the old
// focus in place.
void CMenuTeam::SelectStageItem(const char* name)
{
    CMenuItemText* nameText = FindText("name_selected");
    CMenuItem* item = name && name[0] ? FindItem(name) : nullptr;
    if (!item)
    {
        // Without an item the ring goes out of sight.
        PlaceModelAt(mSelectRingModel, nullptr, false);
        return;
    }
    // Selecting the focused item again does nothing, so neither the texts nor the ring model are
    // renewed by it.
    if (item == GetFocusItem()) return;
    CCharacters& characters = GetCharacters();
    const SCharacterRecord* record = nullptr;
    if (strncasecmp(item->GetName(), "actor", 5) == 0)
    {
        const int32_t n = ParseTeamItemNumber(item->GetName(), 5);
        // An actor item numbered 0 (or above 4) stands for no player.
        if (n < 1 || n > 4) return;
        record = PlayerRecord(n - 1);
    }
    else if (strncasecmp(item->GetName(), "pad", 3) == 0)
    {
        const int32_t index = GetPadPartyIndex(ParseTeamItemNumber(item->GetName(), 3));
        if (index < 0 || index >= GetPartyCount()) return;
        // Only pads are remembered here. The value survives a move of the focus to an actor, which
        // lets ReselectFocusedPad return to the last pad.
        mFocusedPad = item;
        record = GetPartyRecord(index);
    }
    if (nameText)
    {
        const int32_t table = record ? record->m_uTableIndex : 0;
        const handle_str<0>* character = record ? characters.GetEntryCharacterName(int16_t(table)) : nullptr;
        const char* shown = character && !character->empty() ? character->c_str() : "";
        // No record and table index 0 share one text. Indices from 27 up show their name without
        // an unlock check; lower ones show it only when unlocked.
        if (!record || table == 0)
            nameText->SetText(GetStrings().Get(3601));
        else if (table >= 27 || GetOptions().IsCharacterUnlocked(table, false))
            nameText->SetText(shown);
        else
            nameText->SetText(GetStrings().Get(3600));
    }
    if (CMenuItemText* pack = FindText("pack_selected"))
    {
        const int32_t table = record ? record->m_uTableIndex : 0;
        pack->SetText("");
        if (table >= 27 && table <= 31)
            pack->SetText(GetStrings().Get(3671));
        else if (table >= 32)
            pack->SetText(GetStrings().Get(3672));
    }
    // This must run before the ring is placed, because it releases the ring model and loads
    // another one into mSelectRingModel. Placing first would move the model about to be dropped.
    UpdateHeroStage(record);
    if (mSelectRingModel)
    {
        PlaceModelAt(mSelectRingModel, item, true);
        // PlaceModelAt already turns the ring to the camera, except on pad16_model, where it ends
        // with a fixed yaw. There this call replaces that yaw with the one facing the camera.
        PlaceRingAtModel(mSelectRingModel);
    }
    // The camera looks toward a pad from the stage centre, a little lower under a tall
    // ring, never beyond the two limit directions.
    Gap::Math::igMatrix44f at;
    if (strncasecmp(item->GetName(), "pad", 3) == 0 && GetItemTransform(item->GetName(), at))
    {
        float lowering = 0.0f;
        Gap::Math::igMatrix44f ring;
        if (IModelTransform* transform = mSelectRingModel ? mSelectRingModel->GetTransform() : nullptr)
        {
            transform->GetMatrix(ring, 0.0f);
            // The height is read from the ring just placed, so this has to follow PlaceModelAt.
            if (ring.m[3][2] > 128.2f) lowering = 0.1f;
        }
        // Only the target is set here. UpdateStageCamera carries the camera toward it over the
        // following frames, and only in views 1 to 4.
        mCamTarget = ComputePadLookDirection({at.m[3][0], at.m[3][1], at.m[3][2]}, mStageCentre, mStageForward,
                                             lowering, mRightLimit, mLeftLimit);
    }
    SetFocusItem(item);
}

// Steps from the last focused pad, not from the focus item. A neighbour that is not a pad plays
// the sound but does not take the focus.
void CMenuTeam::StepStagePad(const SNavStep& step)
{
    if (!mFocusedPad) return;
    CMenuItem* next = mFocusedPad->Step(step);
    if (!next || next == mFocusedPad) return;
    GetMenuMgr().PlayUISound(0);
    if (strncasecmp(next->GetName(), "pad", 3) != 0) return;
    SelectStageItem(next->GetName());
}

void CMenuTeam::ReselectFocusedPad()
{
    // Before any pad has been focused, pad23_model is the starting pad.
    SelectStageItem(mFocusedPad ? mFocusedPad->GetName() : "pad23_model");
}

void CMenuTeam::AttachRosterModels(bool keep)
{
    if (!keep) mDetailsLatch &= uint8_t(~1u);
    DetachHeadIcons();
    CGame& game = GetGameObject();
    const STeamRecord* team = game.GetSavedState();
    const int32_t size = team ? int32_t(team->uTeamByte) : 0;
    if (size <= 0) return;
    const bool named = (GetTeamMenuShared().mStaticFlags & STeamMenuShared::kNamedTeam) != 0;
    const SCharacterRecord* current = GetTeamMenuShared().mHero;
    char itemName[32] = {};
    // Three bounds apply: the team's own count, the places in the record and the models this menu
    // holds.
    for (int32_t i = 0; i < size && i < STeamRecord::kRosterPlaces && i < kRosterModels; ++i)
    {
        const char* hero = team->GetRosterName(uint32_t(i));
        const SCharacterRecord* record = hero && hero[0] ? GetCharacters().GetRecordByName(hero, -1) : nullptr;
        if (!record) continue;
        const int32_t player = game.FindPlayerByName(hero);
        // The logo stands on the hero's actor while a player has it, else on its pad; any
        // other entry takes the previous entry's item again.
        if (player >= 0 && player < 4 && m_iCurrentMode == 0 && (record == current || keep))
            std::snprintf(itemName, sizeof(itemName), "actor%02d_model", int(player + 1));
        else if (player < 0 && named)
            std::snprintf(itemName, sizeof(itemName), "pad%02d_model", int(record->m_uMenuLocation));
        CMenuItem* item = itemName[0] ? FindItem(itemName) : nullptr;
        if (!item || item->IsHidden() || !mRosterModels[i]) continue;
        // In mode 0 with no transition running, only the current hero gets its logo, unless the
        // caller asks to keep them all.
        if (!IsModeTransitionActive() && m_iCurrentMode == 0 && record != current && !keep) continue;
        GetMenuMgr().AttachModel(mRosterModels[i], 1);
        PlaceModelAt(mRosterModels[i], item, false);
    }
}

// Turns a model about the vertical axis to face the camera and leaves its position alone. It reads
// the model's present matrix, so the model must be positioned first; angles and scale are
// overwritten.
void CMenuTeam::PlaceRingAtModel(IModel* model)
{
    IModelTransform* transform = model ? model->GetTransform() : nullptr;
    if (!transform) return;
    Gap::Math::igMatrix44f m, camera;
    transform->GetMatrix(m, 0.0f);
    // Without a frame camera the model is turned as if the eye were at the origin.
    if (!GetMenuMgr().GetFrameCameraTransform(1, camera)) camera.makeIdentity();
    const Gap::Math::igVec3f eye = camera.getTranslation();
    // The height difference is dropped so that the model stays upright however far above or below
    // it the eye is.
    const SVec3 toward = Normalised({m.m[3][0] - eye.x, m.m[3][1] - eye.y, 0.0f});
    // The quarter turn is added to the direction from eye to model: a model straight along +x from
    // the eye gets a yaw of 90 degrees, one along +y gets 180.
    const float yaw = std::atan2(toward.y, toward.x) + 1.5707964f;
    // A camera that looks up or down turns the model over.
    const float roll = camera.m[2][2] != 0.0f ? 3.1415927f : 0.0f;
    transform->SetPositionAnglesScale({m.m[3][0], m.m[3][1], m.m[3][2]}, {roll, 0.0f, yaw}, 1.0f);
}

void CMenuTeam::PlaceModelAt(IModel* model, CMenuItem* item, bool turn)
{
    IModelTransform* transform = model ? model->GetTransform() : nullptr;
    if (!transform) return;
    // This far point stays in use when there is no item or its transform is not found, which takes
    // the model out of view.
    SVec3 at = {-9999.0f, -9999.0f, -9999.0f};
    Gap::Math::igMatrix44f node;
    if (item && GetItemTransform(item->GetName(), node))
    {
        at = {node.m[3][0], node.m[3][1], node.m[3][2]};
        const bool actor = item->AsActorModel() != nullptr;
        // On an actor the model hangs at a fixed height. On another item it stands 8 above the
        // item's height plus local top: 100 and 12 give 120.
        at.z = actor ? 85.0f : float(item->m_iHeight + item->m_iLocalTop) + 8.0f;
    }
    transform->SetPositionAnglesScale(at, {0.0f, 0.0f, 0.0f}, 1.0f);
    PlaceRingAtModel(model);
    // On this pad the model sits 64 lower. With turn set it also gets a fixed half turn; otherwise
    // the matrix goes back whole and keeps the yaw toward the camera.
    if (item && strcasecmp(item->GetName(), "pad16_model") == 0)
    {
        Gap::Math::igMatrix44f m;
        transform->GetMatrix(m, 0.0f);
        m.m[3][2] -= 64.0f;
        if (turn)
            transform->SetPositionAnglesScale({m.m[3][0], m.m[3][1], m.m[3][2]}, {0.0f, 0.0f, 3.1415927f}, 1.0f);
        else
            transform->SetMatrix(m);
    }
}

// Swaps the ring model for the one that fits whether the hero is in the roster. Without a record
// the shared current hero decides, and without that either the old ring stays.
void CMenuTeam::UpdateHeroStage(const SCharacterRecord* record)
{
    const SCharacterRecord* hero = record ? record : GetTeamMenuShared().mHero;
    if (!hero) return;
    const bool inRoster = GetGameObject().GetSavedState()->IsInRoster(hero->m_name.c_str());
    CMenuMgr& menus = GetMenuMgr();
    // The new ring stands where the old one stood.
    Gap::Math::igMatrix44f kept;
    // With no earlier ring the new one starts at the identity matrix until the caller places it.
    kept.makeIdentity();
    if (IModelTransform* transform = mSelectRingModel ? mSelectRingModel->GetTransform() : nullptr)
        transform->GetMatrix(kept, 0.0f);
    if (mSelectRingModel)
    {
        // The model is taken out of the frame while the pointer still refers to it; after the
        // release there would be nothing left to detach.
        menus.DetachModel(mSelectRingModel, 1);
        ReleaseModel(mSelectRingModel);
    }
    if (menus.LoadModel(mSelectRingModel,
                        inRoster ? "ui/models/m_hero_select" : "ui/models/m_hero_select_no_team", 14, 0))
    {
        menus.AttachModel(mSelectRingModel, 1);
        if (IModelTransform* transform = mSelectRingModel->GetTransform()) transform->SetMatrix(kept);
    }
    else if (mSelectRingModel)
        ReleaseModel(mSelectRingModel);
}

// ---------------------------------------------------------------------------------------
// The camera

void CMenuTeam::SetStageCamera(int32_t view)
{
    // The blend starts from where the frame camera is now, so a change of view does not jump.
    Gap::Math::igMatrix44f current;
    if (GetMenuMgr().GetFrameCameraTransform(1, current))
    {
        const Gap::Math::igVec3f look = current.getRow(2);
        const Gap::Math::igVec3f eye = current.getTranslation();
        // A zero row has no direction to blend from, so the previous look direction is kept.
        if (look.x != 0.0f || look.y != 0.0f || look.z != 0.0f) mCamCurrent = {look.x, look.y, look.z};
        mCamEye = {eye.x, eye.y, eye.z};
    }
    // View 1 sets only the eye. Its look direction is the one SelectStageItem computes for the
    // focused pad.
    if (view == 1)
        mCamEyeTarget = mStageCentre;
    else if (view == 2)
    {
        const Gap::Math::igVec3f look = mCamOriginXform.getRow(2);
        const Gap::Math::igVec3f eye = mCamOriginXform.getTranslation();
        mCamTarget = {look.x, look.y, look.z};
        mCamEyeTarget = {eye.x, eye.y, eye.z};
    }
    else if (view == 3 || view == 4)
    {
        char name[32];
        // View 3 has one camera per player, cam_position01 for player 0. The name for view 4 has
        // no number in it, so the extra argument is ignored.
        std::snprintf(name, sizeof(name), view == 3 ? "cam_position%02d" : "cam_team",
                      int(GetTeamMenuShared().mSelPlayer + 1));
        Gap::Math::igMatrix44f camera;
        // If the camera item is not found, the earlier targets stay and the view number is still
        // stored.
        if (GetItemTransform(name, camera))
        {
            const Gap::Math::igVec3f look = camera.getRow(2);
            const Gap::Math::igVec3f eye = camera.getTranslation();
            mCamTarget = {look.x, look.y, look.z};
            mCamEyeTarget = {eye.x, eye.y, eye.z};
        }
    }
    mStageTransition = uint32_t(view);
}

void CMenuTeam::ApplyItemCamera(const char* name)
{
    Gap::Math::igMatrix44f camera;
    if (GetItemTransform(name, camera)) GetMenuMgr().SetFrameCamera(1, camera);
}

void CMenuTeam::UpdateStageCamera()
{
    // Outside a stage view the stage is seen from its origin camera.
    if (mStageTransition < 1 || mStageTransition > 4)
    {
        ApplyItemCamera("cam_origin");
        return;
    }
    CMenuMgr& menus = GetMenuMgr();
    const float dt = menus.GetMenuFrameTime();
    // The eye moves in each frame of a stage view, while the look direction below stops once both
    // are close enough.
    BlendToward(mCamEye, mCamEyeTarget, 0.3f, dt);
    const SVec3 d = {mCamCurrent.x - mCamTarget.x, mCamCurrent.y - mCamTarget.y,
                     mCamCurrent.z - mCamTarget.z};
    const SVec3 e = {mCamEye.x - mCamEyeTarget.x, mCamEye.y - mCamEyeTarget.y, mCamEye.z - mCamEyeTarget.z};
    // The limits are squared distances: 0.05 for the look direction and 10 units for the eye. The
    // look direction goes on blending while either is exceeded.
    if (d.x * d.x + d.y * d.y + d.z * d.z > 0.0025f || e.x * e.x + e.y * e.y + e.z * e.z > 100.0f)
        BlendToward(mCamCurrent, mCamTarget, 0.3f, dt);
    // The camera looks along its third row; the side and up rows come from two cross
    // products with the world's up.
    const SVec3 look = Normalised(mCamCurrent);
    // This is look cross (0, 0, 1). Looking along +y gives side (1, 0, 0) and up (0, 0, 1).
    // Looking straight up or down leaves a zero vector, for which Normalised supplies (0, -1, 0).
    const SVec3 side = Normalised({look.y, -look.x, 0.0f});
    const SVec3 up = {side.y * look.z - side.z * look.y, side.z * look.x - side.x * look.z,
                      side.x * look.y - side.y * look.x};
    Gap::Math::igMatrix44f camera;
    camera.makeIdentity();
    const SVec3 rows[3] = {side, up, look};
    for (int32_t r = 0; r < 3; ++r)
    {
        camera.m[r][0] = rows[r].x;
        camera.m[r][1] = rows[r].y;
        camera.m[r][2] = rows[r].z;
    }
    camera.setTranslation({mCamEye.x, mCamEye.y, mCamEye.z});
    menus.SetFrameCamera(1, camera);
    // The ring and the logos turn after the new camera is set, because PlaceRingAtModel reads the
    // frame camera; done earlier they would face the previous frame's camera.
    PlaceRingAtModel(mSelectRingModel);
    for (CSafePtr<IModel>& model : mRosterModels)
        PlaceRingAtModel(model);
}

// ---------------------------------------------------------------------------------------
// Hero choice

void CMenuTeam::AssignSlotHero(int32_t slot, const char* name, bool clearActor, bool voice, bool skinLocked)
{
    (void)skinLocked;
    if (slot < 0 || slot > 3) return;
    STeamMenuShared& shared = GetTeamMenuShared();
    CMenuMgr& menus = GetMenuMgr();
    const char* hero = name ? name : "";
    if (clearActor)
        if (CMenuItemActorModel* actor = GetStageActor(slot)) actor->SetCharacter(nullptr, 8 + slot);
    if (hero[0]) menus.PlayUISound(6);
    // A direct assignment drops any change still pending, so that ApplyPendingHeroChange does not
    // put another hero in afterwards.
    mPendingHeroPlayer = -1;
    mPendingHeroName = handle_str<0>();
    // The new hero is played with the slot's controller (none when the slot has none).
    const uint32_t controller = shared.mSlotController[slot];
    ApplyPlayerHero(slot, hero, false);
    // PlayerRecord is asked again after the change so that the number goes to the new hero's
    // stats. Controllers 0 to 3 are stored as they are, anything else as -1.
    if (SCharacterRecord* record = PlayerRecord(slot); record && record->m_pStats)
        record->m_pStats->SetStoredPlayer(controller < 4 ? int32_t(controller) : -1);
    QueueActorAnim(slot, "menu_action", 0.0f, 0.1f);
    SetNameSelected(PlayerRecord(slot));
    if (voice && hero[0])
    {
        char sound[128];
        std::snprintf(sound, sizeof(sound), "common/menus/character/an_%s", hero);
        // The hero's name may have capitals, and the whole sound name is put in lower case before
        // it is played.
        for (char* c = sound; *c; ++c)
            *c = char(std::tolower(static_cast<unsigned char>(*c)));
        menus.PlaySoundByName(sound);
    }
    // Mode 3 is kept; from any other mode the menu goes back to mode 0.
    if (m_iCurrentMode != 3) ChangeMode(0);
    Refresh();
    RunAnimQueue(false);
}

// A pending name is applied to the pending player without the sound, voice or mode change of
// AssignSlotHero. An empty name empties the selected slot through AssignSlotHero. A negative
// player means nothing is pending.
void CMenuTeam::ApplyPendingHeroChange()
{
    if (mPendingHeroPlayer < 0) return;
    if (!mPendingHeroName.empty())
        ApplyPlayerHero(mPendingHeroPlayer, mPendingHeroName.c_str(), false);
    else
        AssignSlotHero(GetTeamMenuShared().mSelPlayer, nullptr, true, false, false);
    // The name is cleared only after use, since the call above is given a pointer into it.
    mPendingHeroPlayer = -1;
    mPendingHeroName = handle_str<0>();
}

SCharacterRecord* CMenuTeam::GetFocusedPadRecord() const
{
    if (!mFocusedPad) return nullptr;
    const int32_t index = GetPadPartyIndex(ParseTeamItemNumber(mFocusedPad->GetName(), 3));
    return index >= 0 && index < GetPartyCount() ? GetPartyRecord(index) : nullptr;
}

void CMenuTeam::ChooseHeroFromPad()
{
    ChooseHeroRecord(GetFocusedPadRecord());
}

// Decides what choosing a hero does: "default" frees the slot, roster editing writes the hero into
// the selected roster row, and otherwise the hero goes to the selected player. A locked or
// knocked-out hero, or a slot that cannot be picked, is refused with sound 7 before either of the
// last two.
void CMenuTeam::ChooseHeroRecord(SCharacterRecord* record)
{
    if (!record) return;
    STeamMenuShared& shared = GetTeamMenuShared();
    CMenuMgr& menus = GetMenuMgr();
    CGame& game = GetGameObject();
    if (strcasecmp(record->m_name.c_str(), "default") == 0)
    {
        ReleaseSelectedSlot();
        return;
    }
    const bool unlocked = GetOptions().IsCharacterUnlocked(record->m_uTableIndex, false);
    if (!unlocked || IsKnockedOut(record))
    {
        menus.PlayUISound(7);
        return;
    }
    if (!IsSlotPickable(shared.mSelPlayer))
    {
        menus.PlayUISound(7);
        return;
    }
    if (mFlags & kFromRoster)
    {
        STeamRecord* team = game.GetSavedState();
        CMenuItem* listItem = FindItem("myteam_roster_list");
        CMenuItemList* list = listItem ? listItem->AsList() : nullptr;
        // A hero can hold only one roster place, so one already in the roster is refused.
        if (!list || team->IsInRoster(record->m_name.c_str()))
        {
            menus.PlayUISound(7);
            return;
        }
        const int32_t row = list->GetSelectedIndex();
        if (row < 0 || row >= STeamRecord::kRosterPlaces) return;
        // Read before the mode change below, while the list still describes the row as it was
        // chosen.
        const bool replaced = list->GetRowValue(row) == 1;
        team->SetRosterName(record->m_name.c_str(), uint32_t(row));
        // A filled place given to another hero costs the team 50 of its team value (the team
        // character's team experience, which its setter keeps at 0 and above).
        SCharacterRecord* teamCharacter = TeamMenu::TeamCharacter();
        if (replaced && teamCharacter && teamCharacter->m_pStats)
        {
            IStatsData* stats = teamCharacter->m_pStats;
            // The subtraction is done in 64 bits so that a value under 50 goes negative instead of
            // wrapping: 30 becomes -20, which the setter raises to 0.
            stats->SetTeamExperience(int32_t(int64_t(stats->GetTeamExperience()) - 50));
            if (GetNetPlayManager().HasState(2))
                GetNetMenuManager().SendHeroSheet(int32_t(teamCharacter->m_uTableIndex), "team_character",
                                                  true, false);
        }
        ChangeMode(11);
        SetCurrentHero(GetCharacters().GetRecordByName("team_character", -1), shared.mHero);
        return;
    }
    // A hero already taken by a player, the selected one included, cannot be chosen again.
    if (game.FindPlayerByName(record->m_name.c_str()) >= 0)
    {
        menus.PlayUISound(7);
        return;
    }
    AssignSlotHero(shared.mSelPlayer, record->m_name.c_str(), false, true,
                   !record->IsSkinUnlocked(record->m_uSkinIndex));
}

void CMenuTeam::OpenHeroChoice()
{
    STeamMenuShared& shared = GetTeamMenuShared();
    if (shared.mSelPlayer >= 4 || !IsSlotPickable(shared.mSelPlayer)) return;
    GetMenuMgr().PlayUISound(0);
    ChangeMode(1);
    // The mode changes first; the pad is then selected with the menu already in hero choice.
    ReselectFocusedPad();
}
