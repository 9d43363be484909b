// The plain menu: what every screen does unless it overrides it, the live-menu storage,
// and the type table of the menu factory.
#include "ui/menus/Menu.h"

#include <strings.h>

#include "core/Command.h"
#include "core/Text.h"
#include "core/data/XmlbDocument.h"
#include "ui/menus/MenuLoading.h"

bool CMenu::PlaySceneAnim(uint32_t, int32_t)
{
    return false;
}

bool CMenu::SaveHistory(SMenuHistoryRecord& record)
{
    strcpy_Safe(record.m_szMenu, m_szName, SMenuHistoryRecord::kNameSize);
    return true;
}

bool CMenu::RestoreHistory(const SMenuHistoryRecord&)
{
    return true;
}

void CMenu::OnOpen(const SMenuHistoryRecord* record)
{
    m_uFlagsA |= kOpen;
    if (record && record->m_szMenu[0] && strcasecmp(record->m_szMenu, m_szName) == 0) RestoreHistory(*record);
}

void CMenu::RunOpenCommand()
{
    if (m_uFlagsC & kOpenCommandRun) return;
    m_uFlagsC |= kOpenCommandRun;
    if (m_szOpenCmdLine[0]) GetCommand().Queue(m_szOpenCmdLine);
}

void CMenu::StartClose()
{
    m_uFlagsC &= uint8_t(~kOpenCommandRun);
}

void CMenu::OnClose()
{
    m_uFlagsA &= uint8_t(~kOpen);
    if (m_szCloseCmdLine[0]) GetCommand().Queue(m_szCloseCmdLine);
    m_szCloseCmdLine[0] = 0;
}

namespace
{
// A flag attribute of the MENU root: "true" (any case) sets the bit, any other value
// clears it, and an absent attribute keeps the default.
void ReadFlag(const XmlbNode* root, const char* name, uint8_t& flags, uint8_t bit)
{
    const char* value = root->FindAttribute(name);
    if (!value) return;
    flags = strcasecmp(value, "true") == 0 ? uint8_t(flags | bit) : uint8_t(flags & ~bit);
}
} // namespace

bool CMenu::Load(const XmlbNode* root)
{
    if (!root) return true;
    // The root's switches and command lines; the items, modes and animations come with
    // the menu files' full reading.
    if (const char* value = root->FindAttribute("fullscreen"); value && strcasecmp(value, "false") == 0)
        m_uFlagsA &= uint8_t(~kFullscreen);
    ReadFlag(root, "gamepause", m_uFlagsA, kGamePause);
    ReadFlag(root, "hideonclose", m_uFlagsA, kHideOnClose);
    ReadFlag(root, "no_stack", m_uFlagsA, kNoStack);
    ReadFlag(root, "fadein", m_uFlagsA, kFadeIn);
    ReadFlag(root, "fadeout", m_uFlagsA, kFadeOut);
    ReadFlag(root, "perspective_camera", m_uFlagsB, kPerspectiveCamera);
    ReadFlag(root, "lighting", m_uFlagsB, kLighting);
    ReadFlag(root, "updownonly", m_uFlagsB, kUpDownOnly);
    ReadFlag(root, "clearonclose", m_uFlagsB, kClearOnClose);
    ReadFlag(root, "resetcontroller", m_uFlagsB, kResetController);
    ReadFlag(root, "all_controllers", m_uFlagsB, kAllControllers);
    if (const char* line = root->FindAttribute("opencmd")) strcpy_Safe(m_szOpenCmdLine, line, kLineSize);
    if (const char* line = root->FindAttribute("closecmd")) strcpy_Safe(m_szCloseCmdLine, line, kLineSize);
    return true;
}

bool CMenu::Deactivate()
{
    m_uFlagsC &= uint8_t(~kOpenCommandRun);
    return true;
}

void CMenu::SetName(const char* name)
{
    strcpy_Safe(m_szName, name ? name : "", kNameSize);
}

CMenu* CMenuStore::Find(const char* name) const
{
    if (!name) return nullptr;
    for (CMenu* menu : m_apMenus)
        if (menu && strcasecmp(menu->GetName(), name) == 0) return menu;
    return nullptr;
}

void CMenuStore::Destroy(CMenu* menu)
{
    for (CMenu*& slot : m_apMenus)
    {
        if (!menu || slot != menu) continue;
        slot = nullptr;
        menu->Deactivate();
        menu->~CMenu();
        return;
    }
}

int32_t CMenuStore::DestroyMarked()
{
    int32_t destroyed = 0;
    for (CMenu* menu : m_apMenus)
    {
        if (!menu || !(menu->m_uFlagsA & CMenu::kDiscard)) continue;
        Destroy(menu);
        ++destroyed;
    }
    return destroyed;
}

void CMenuStore::DestroyAll()
{
    for (CMenu* menu : m_apMenus)
        Destroy(menu);
}

int32_t CMenuStore::GetCount() const
{
    int32_t count = 0;
    for (CMenu* menu : m_apMenus)
        count += menu ? 1 : 0;
    return count;
}

namespace
{
struct SMenuType
{
    char m_szType[32];
    MenuCreateFn m_create;
};
constexpr int kMaxTypes = 16;
SMenuType g_aTypes[kMaxTypes];
int g_iTypes = 0;

CMenu* CreateLoadingScreen(CMenuStore& store)
{
    CMenu* menu = store.Create<CMenuLoading>();
    if (menu) menu->m_eKind = CMenu::kKindLoading;
    return menu;
}

MenuCreateFn FindType(const char* type)
{
    if (type && strcasecmp(type, "loading") == 0) return CreateLoadingScreen;
    for (int i = 0; type && i < g_iTypes; ++i)
        if (strcasecmp(g_aTypes[i].m_szType, type) == 0) return g_aTypes[i].m_create;
    return nullptr;
}
} // namespace

bool RegisterMenuType(const char* type, MenuCreateFn create)
{
    if (!type || !create) return false;
    for (int i = 0; i < g_iTypes; ++i)
    {
        if (strcasecmp(g_aTypes[i].m_szType, type) != 0) continue;
        g_aTypes[i].m_create = create;
        return true;
    }
    if (g_iTypes >= kMaxTypes) return false;
    strcpy_Safe(g_aTypes[g_iTypes].m_szType, type, int(sizeof(g_aTypes[0].m_szType)));
    g_aTypes[g_iTypes].m_create = create;
    ++g_iTypes;
    return true;
}

CMenu* CreateMenuByType(CMenuStore& store, const char* name, const char* type)
{
    MenuCreateFn create = FindType(type);
    CMenu* menu = create ? create(store) : store.Create<CMenu>();
    if (menu) menu->SetName(name);
    return menu;
}
