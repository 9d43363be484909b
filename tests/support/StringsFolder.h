// A scratch data folder for a whole test program whose string table is the given XML text,
// compiled and loaded before the first test.
#pragma once
#include <string>
#include <vector>

#include "core/data/Strings.h"
#include "support/DataFolder.h"
#include "xmlbc/XmlbCompiler.h"

class CStringsFolderEnvironment : public CDataFolderEnvironment
{
  public:
    CStringsFolderEnvironment(const char* prefix, const char* xml)
        : CDataFolderEnvironment(prefix), m_xml(xml)
    {
    }
    void SetUp() override
    {
        CDataFolderEnvironment::SetUp();
        std::vector<char> bytes;
        std::string error;
        ASSERT_TRUE(xmlbc::CompileXml(m_xml.data(), m_xml.size(), bytes, error)) << error;
        ASSERT_TRUE(m_scratch.Write("data/strings.xmlb", std::string(bytes.begin(), bytes.end())));
        GetStrings().Load();
    }

  private:
    std::string m_xml;
};
