// The engine file class through which the engine reads a file that the game's file
// manager opened (an archive entry, a bundle entry): while an engine read runs, every
// engine file object is one of these and its reads come from the file manager.
#pragma once
#include <cstddef>
#include <cstdint>

#include "gap/File.h"
#include "gap/SceneFile.h"

namespace Tolan::SceneLib
{
class tolanZipFile final : public Gap::Core::igFile
{
  public:
    static tolanZipFile* instantiateFromPool(Gap::Core::igMemoryPool* pool);

    // The file manager's current file is the data: the name is not used.
    bool open(const char*, const char*) override
    {
        _bIsOpen = true;
        return true;
    }
    int close() override
    {
        _bIsOpen = false;
        return 0;
    }
    bool isOpen() const override { return _bIsOpen; }
    // Whole elements read from the file manager's current file.
    int64_t read(void* buffer, size_t elementSize, size_t count) override;
    // The file has no position of its own: everything but reading fails.
    int64_t write(const void*, size_t, size_t) override { return -1; }
    int seek(int64_t, int) override { return -1; }
    int64_t tell() override { return -1; }
    int getc() override { return -1; }
    char* gets(char*, int) override { return nullptr; }
    int flush() override { return -1; }
    int ungetc(int) override { return -1; }
    int putc(int) override { return -1; }
    int puts(const char*) override { return -1; }

  private:
    bool _bIsOpen = false;
};

// Makes tolanZipFile the class the file manager installs for engine reads.
void RegisterZipFile();

// Reads an engine scene file by its game path, wherever the file manager finds it: loose,
// in a folder archive, a zip archive or the open bundle. False with the scene's error
// set when it is missing or damaged.
bool LoadEngineScene(Gap::Core::igSceneFile& scene, const char* name,
                     Gap::Core::igMemoryPool* pool = nullptr);
} // namespace Tolan::SceneLib
