// A scratch data folder for a whole test program: made before the first test, with the
// file manager and the settings sets pointed at it, removed after the last one.
#pragma once
#include <gtest/gtest.h>
#include <string>

#include "core/ConfigSystem.h"
#include "core/files/FileMgr.h"
#include "support/ScratchFolder.h"

class CDataFolderEnvironment : public ::testing::Environment
{
  public:
    explicit CDataFolderEnvironment(const char* prefix) : m_scratch(prefix) {}
    void SetUp() override
    {
        ASSERT_TRUE(m_scratch.IsValid());
        m_folder = m_scratch.Path();
        SetFileBaseFolder(m_folder.c_str());
        SetConfigSearchFolder(m_folder.c_str());
    }
    CScratchFolder m_scratch;
    std::string m_folder;
};
