// Engine reads: a scene file that lies only inside a zip archive loads through the zip
// file class, which reads through the file manager; outside the bracket the engine makes
// its own file objects again.
#include "FilesTestSupport.h"
#include "core/files/FileMgr.h"
#include "gap/File.h"
#include "gap/SceneFile.h"
#include "render/scenelib/ZipFile.h"

using Gap::Core::igSceneFile;
using Tolan::SceneLib::tolanZipFile;

namespace
{
Bytes SceneImage(int lists)
{
    Gap::Core::igSceneWriter writer;
    for (int i = 0; i < lists; ++i)
    {
        const int32_t words[2] = {i, -i};
        writer.beginObject("igDataList");
        writer.addInt("_mElementSize", 4);
        writer.addBytes("_mData", words, sizeof(words));
        writer.endObject();
    }
    return writer.finish();
}

class ZipFileTest : public CScratchFolderTest
{
  protected:
    void SetUp() override
    {
        CScratchFolderTest::SetUp();
        Tolan::SceneLib::RegisterZipFile();
    }
    void TearDown() override
    {
        SetEngineReadFileFactory(nullptr);
        CScratchFolderTest::TearDown();
    }
};
} // namespace

TEST_F(ZipFileTest, SceneFilesLoadFromAZipAndDamagedOrMissingOnesAreRefused)
{
    Gap::Core::igSceneWriter unknown;
    unknown.beginObject("igNoSuchType");
    unknown.endObject();
    const Bytes damaged = unknown.finish();
    Write("assets.zip", BuildZip({{"maps/zipped.igb", SceneImage(3), true, {}, false},
                                  {"maps/damaged.igb", damaged, false, {}, false}}));
    // The file manager of the process is made here, over the scratch folder and its zip.
    IFileMgr& files = GetFileMgr();
    ASSERT_TRUE(files.FileExists("maps/zipped.igb"));
    EXPECT_FALSE(Exists("maps/zipped.igb"));

    igSceneFile scene;
    ASSERT_TRUE(Tolan::SceneLib::LoadEngineScene(scene, "maps/zipped.igb")) << scene.getError();
    EXPECT_EQ(scene.getObjectCount(), 3);
    // The bracket is closed: the engine's own file objects are made again.
    EXPECT_EQ(Gap::Core::igFileContext::get().getInstantiateOverride(), nullptr);
    // Read straight from the engine, the zipped file is not there.
    igSceneFile direct;
    EXPECT_FALSE(direct.readFromFile("maps/zipped.igb"));

    EXPECT_FALSE(Tolan::SceneLib::LoadEngineScene(scene, "maps/damaged.igb"));
    EXPECT_EQ(scene.getObjectCount(), 0);
    EXPECT_FALSE(Tolan::SceneLib::LoadEngineScene(scene, "maps/missing.igb"));
    EXPECT_STRNE(scene.getError(), "");
    // Every handle was given back.
    int32_t handle = 0;
    EXPECT_EQ(files.FileOpen("maps/zipped.igb", handle), int32_t(SceneImage(3).size()));
    EXPECT_EQ(handle, 1);
    files.FileClose(handle);
}

TEST_F(ZipFileTest, WithoutArchivesTheEngineReadsLooseSceneFilesItself)
{
    Write("maps/loose.igb", SceneImage(2));
    GetFileMgr();
    igSceneFile scene;
    ASSERT_TRUE(Tolan::SceneLib::LoadEngineScene(scene, "maps/loose.igb")) << scene.getError();
    EXPECT_EQ(scene.getObjectCount(), 2);
    EXPECT_EQ(Gap::Core::igFileContext::get().getInstantiateOverride(), nullptr);
}

TEST_F(ZipFileTest, TheZipFileOnlyReadsAndReadsWholeElements)
{
    Write("assets.zip", BuildZip({{"data/words.bin", ToBytes("0123456789abcdefghijkl"), false, {}, false}}));
    IFileMgr& files = GetFileMgr();
    Gap::igSmartPointer<tolanZipFile> file(tolanZipFile::instantiateFromPool(nullptr));
    ASSERT_TRUE(file);
    char buffer[40] = {};
    // Nothing asked, nothing read, and the file manager is not asked either.
    EXPECT_EQ(file->read(buffer, 4, 0), 0);
    EXPECT_EQ(file->read(buffer, 0, 4), 0);
    EXPECT_EQ(file->read(buffer, size_t(1) << 20, size_t(1) << 20), -1) << "a request beyond 2 GiB";

    ASSERT_TRUE(files.BeginEngineRead("data/words.bin"));
    EXPECT_TRUE(file->open("any name", "rb"));
    EXPECT_TRUE(file->isOpen());
    EXPECT_EQ(file->read(buffer, 4, 5), 5);
    EXPECT_EQ(std::string(buffer, 20), "0123456789abcdefghij");
    EXPECT_EQ(file->seek(0, 0), -1);
    EXPECT_EQ(file->tell(), -1);
    EXPECT_EQ(file->getc(), -1);
    EXPECT_EQ(file->gets(buffer, 10), nullptr);
    EXPECT_EQ(file->write(buffer, 1, 1), -1);
    EXPECT_EQ(file->puts("x"), -1);
    EXPECT_EQ(file->close(), 0);
    EXPECT_FALSE(file->isOpen());
    files.EndEngineRead();
}
