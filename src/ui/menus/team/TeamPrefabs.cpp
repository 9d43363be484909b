// The named team's choices in the team menu: the popup of ready-made teams from the prefab
// file, and the question how to make the team when the named-team panels open.
#include <cstdio>
#include <cstring>

#include "core/Text.h"
#include "core/data/Strings.h"
#include "core/data/XmlbDocument.h"
#include "game/session/GameObject.h"
#include "online/session/NetPlayManager.h"
#include "ui/menus/PopupDialog.h"
#include "ui/menus/team/MenuTeam.h"
#include "ui/menus/team/TeamInternal.h"

namespace
{
// Turns a null result from the string table into an empty string, so the popup calls in this file
// that go through it get a valid pointer.
const char* Text(uint16_t id)
{
    const char* text = GetStrings().Get(id);
    return text ? text : "";
}
} // namespace

// Each option's script carries the prefab's zero-based position among the "prefab" children, not
// its name, so the third entry runs setMyTeam(2) and reordering the file changes what a number
// means. If the file doesn't load or its root has another name, the popup still opens with its
// text but no options.
void CMenuTeam::ShowPrefabDialog()
{
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(popup.GetLayer());
    popup.SetText(Text(3617));
    XmlbDocument document;
    if (document.Load("data/team_prefabs.xmlb", false, 14, false))
    {
        const XmlbNode* root = document.GetRootNode();
        if (root && std::strcmp(root->GetName(), "team_prefabs") == 0)
        {
            int32_t i = 0;
            // The index also advances for a prefab without a name, which keeps later numbers in
            // step with the file.
            for (const XmlbNode* prefab = root->FindChild("prefab"); prefab;
                 prefab = root->FindNextChild("prefab", prefab), ++i)
            {
                const char* name = prefab->FindAttribute("name");
                char option[32];
                SafeStrNCopy(option, name ? name : "", int32_t(sizeof(option)));
                char script[32];
                std::snprintf(script, sizeof(script), "setMyTeam(%d)", int(i));
                popup.AddOption(option, script, "", true, false, false);
            }
        }
    }
    popup.SetFlag7(false);
    popup.Show();
}

// Returns true only when the offline question has been opened; the mode and current hero are then
// left as they were. An online host gets the prefab popup instead, also without a mode change.
bool CMenuTeam::OfferTeamChoice()
{
    const STeamMenuShared& shared = GetTeamMenuShared();
    STeamRecord* team = GetGameObject().GetSavedState();
    CNetPlayManager& net = GetNetPlayManager();
    const bool online = net.HasState(2);
    if (team && !(team->uTeamFlags & 1u) && (shared.mStaticFlags & STeamMenuShared::kNamedTeam))
    {
        if (!online)
        {
            CPopupDialog& popup = GetPopupDialog();
            popup.Begin(popup.GetLayer());
            popup.SetText(Text(3651));
            popup.AddOption(Text(3656), "setMyteamType(0)", "", true, false, false);
            popup.AddOption(Text(3657), "setMyteamType(1)", "", true, false, false);
            popup.SetFlag7(true);
            popup.Show();
            return true;
        }
        if (net.IsHost())
        {
            ShowPrefabDialog();
            return false;
        }
    }
    // A joined player with an empty roster gets just a timed message, and the mode stays
    // unchanged.
    if (online && !net.IsHost() && team && team->IsRosterEmpty())
    {
        GetPopupDialog().ShowTimed(Text(3655), -1.0f, 0, false);
        return false;
    }
    ChangeMode(int32_t(GetMyTeamMode()));
    SetCurrentHero(TeamMenu::TeamCharacter(), GetTeamMenuShared().mHero);
    return false;
}
