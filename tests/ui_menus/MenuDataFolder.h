// The one scratch data folder that the menu tests of this program share (the file manager
// has one base folder, so each test file cannot have its own).
#pragma once
#include <gtest/gtest.h>

#include "support/DataFolder.h"

inline CDataFolderEnvironment* MenuDataFolder()
{
    static CDataFolderEnvironment* s_pData = static_cast<CDataFolderEnvironment*>(
        ::testing::AddGlobalTestEnvironment(new CDataFolderEnvironment("qzt-menus")));
    return s_pData;
}

#include <string>
#include <vector>

#include "core/Command.h"
#include "render/Scene.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuMgr.h"
#include "xmlbc/XmlbCompiler.h"

// Compiles the XML into the shared scratch folder at the path.
inline void WriteCompiledMenuFile(const std::string& path, const std::string& xml)
{
    std::vector<char> bytes;
    std::string error;
    ASSERT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
    ASSERT_TRUE(MenuDataFolder()->m_scratch.Write(path, std::string(bytes.begin(), bytes.end()))) << path;
}

// A menu file of the whole XML and the package list that makes it resident.
inline void WriteMenuFile(const std::string& name, const std::string& xml)
{
    WriteCompiledMenuFile("ui/menus/" + name + ".xmlb", xml);
    WriteCompiledMenuFile("packages/generated/maps/package/menus/" + name + ".pkgb",
                          "<packagedef><xml_resident filename=\"ui/menus/" + name + ".xmlb\"/></packagedef>");
}

// The scene and the menu manager up once per program; every menu closed and the command
// queue empty before and after each test.
class CMenuFileFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        static bool s_up = false;
        if (!s_up)
        {
            GetScene().Init();
            GetMenuMgr().Init();
            s_up = true;
        }
        GetMenuMgr().CloseAllMenus();
        GetCommand().ClearPending();
    }
    void TearDown() override
    {
        GetMenuMgr().CloseAllMenus();
        GetCommand().ClearPending();
    }
    // Requests the menu and steps the manager until it is live and opened; null if it is not.
    static CMenu* Open(const char* name)
    {
        CMenuMgr& menus = GetMenuMgr();
        menus.RequestMenu(name, "");
        for (int i = 0; i < 4 && (!menus.IsLiveMenu(name) || menus.IsOpening()); ++i)
            menus.Update(0.016f);
        return menus.IsLiveMenu(name) ? menus.GetLiveMenu() : nullptr;
    }
};
