// Definitions from XML text and the action fixture's neighbour services.
#include "ActionTestSupport.h"
#include "Engine/Sound/SurfaceMaterials.h"

#include "core/data/XmlbDocument.h"
#include "xmlbc/XmlbCompiler.h"

void LoadDefinitionsXml(const std::string& body)
{
    const std::string xml = "<?xml version=\"1.0\"?><entities>" + body + "</entities>";
    std::vector<char> bytes;
    std::string error;
    ASSERT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
    XmlbDocument document;
    ASSERT_TRUE(document.LoadFromMemory("test.xmlb", bytes.data(), static_cast<int32_t>(bytes.size())));
    IEntityDefinitions* defs = GetEntityDefinitions();
    ASSERT_NE(defs, nullptr);
    defs->LoadDocument(document, document.GetRootNode(), 12, false, 0, nullptr);
}

void ActionFixture::SetUp()
{
    EntityFixture::SetUp();
    SetSoundSystem(&m_soundLog);
    // The splash of water is the surface materials' default hit sound.
    LoadMaterialSounds(nullptr);
    SetFxManager(&m_fxLog);
    m_pFoundScript = GetEntityScript();
    SetEntityScript(&m_script);
    m_game.m_fTime = 1.0f;
}

void ActionFixture::TearDown()
{
    EntityFixture::TearDown();
    // The hook found at set-up goes back (the interpreter's, when one was installed).
    SetEntityScript(m_pFoundScript);
}

void ActionFixture::RunTo(float time)
{
    m_game.m_fTime = time;
    GetScheduler()->Update(time);
}
