// Fixtures of the file-layer tests: a scratch base folder that the engine's file layer is
// pointed at, file helpers, and a small zip writer with the options the tests need.
#pragma once
#include "support/ScratchFolder.h"
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using Bytes = std::vector<uint8_t>;

namespace Gap::Core
{
class igSceneWriter;
}
// A one-second looping animation record with no root motion; answers its object id.
uint32_t WriteLoopingAnimation(Gap::Core::igSceneWriter& writer, const char* name);

Bytes ToBytes(const std::string& text);
// Mixed test content: text-like runs and noise, size bytes, repeatable by seed.
Bytes MixedBytes(size_t size, uint32_t seed);

// A fresh folder under the system's temporary folder, set as the engine's base folder
// for the test and removed afterwards (the folder archives are unmounted too).
class CScratchFolderTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;
    // The disk path of a path below the scratch folder.
    std::string Path(const std::string& relative) const;
    void Write(const std::string& relative, const Bytes& data) const;
    void Write(const std::string& relative, const std::string& text) const { Write(relative, ToBytes(text)); }
    Bytes Read(const std::string& relative) const;
    bool Exists(const std::string& relative) const;

    CScratchFolder m_scratch{"qzt-files"};
    std::string m_folder;
};

// Writes zip archives entry by entry, the way other tools lay them out.
struct SZipEntrySpec
{
    std::string m_name;
    Bytes m_data;
    bool m_bDeflate = false;
    Bytes m_localExtra; // extra field of the local header only
    bool m_bWrongCrc = false;
};
Bytes BuildZip(const std::vector<SZipEntrySpec>& entries, const std::string& comment = "");
// A local or central extra field as the common zip command writes them: a timestamp
// field (0x5455) and a Unix uid/gid field (0x7875).
Bytes TypicalExtraField();

// Reads a whole file through the engine's standard file, or fails the test.
Bytes ReadEngineFile(const char* path, bool* archived = nullptr);

// A scene file of one-second looping motions of the names, as an actor's motion set is
// written by the scene-file tool (no names: a file of no objects).
Bytes MotionSceneFile(const std::vector<const char*>& names);
// A scene file of one scene: an empty root group, as the scene-file tool writes a model.
Bytes SceneInfoFile();
