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
