// The team menu tests' start: the scene and the menu manager brought up once, and a team
// menu read straight from a menu file's XML.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data/XmlbDocument.h"
#include "online/session/NetPlayManager.h"
#include "online_net/NetPipe.h"
#include "render/Scene.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/team/MenuTeam.h"
#include "xmlbc/XmlbCompiler.h"

inline void InitMenusOnce()
{
    static bool s_up = false;
    if (s_up) return;
    GetScene().Init();
    GetMenuMgr().Init();
    s_up = true;
}

// The compiled bytes and the document stay with the caller while the menu lives.
inline std::unique_ptr<CMenuTeam> LoadTeamMenuFile(const std::string& xml, std::vector<char>& bytes,
                                                   XmlbDocument& document)
{
    std::string error;
    EXPECT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
    EXPECT_TRUE(document.LoadFromMemory("team", bytes.data(), int32_t(bytes.size())));
    auto team = std::make_unique<CMenuTeam>();
    team->CMenu::Load(document.GetRoot("MENU"));
    return team;
}

// An online session that sends nowhere, for as long as it lives: this machine's player 1
// and the host, player 0, with the given session state bits.
struct STeamTestSession
{
    explicit STeamTestSession(uint32_t state)
    {
        CNetPlayManager& net = GetNetPlayManager();
        net.SetModule(&m_module);
        m_bStarted = net.StartSession();
        m_pHost = net.AddPlayer(0);
        m_pLocal = net.AddPlayer(1);
        if (m_pHost) m_pHost->AddFlags(CNetPlayer::kFlagHost);
        if (m_pLocal) m_pLocal->AddFlags(CNetPlayer::kFlagLocal);
        net.SetStateForTest(state);
    }
    ~STeamTestSession() { End(); }
    void End()
    {
        CNetPlayManager& net = GetNetPlayManager();
        if (!net.IsSessionActive()) return;
        net.EndSession(false, false);
        net.SetModule(nullptr);
    }

    nettest::CPipeModule m_module{SNetModuleConfig{}};
    bool m_bStarted = false;
    CNetPlayer* m_pHost = nullptr;
    CNetPlayer* m_pLocal = nullptr;
};
