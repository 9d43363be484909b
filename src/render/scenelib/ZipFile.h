// The engine file class through which the engine reads a file that the game's file
// manager opened (an archive entry, a bundle entry): while an engine read runs, every
// engine file object is one of these and its reads come from the file manager. And the
// proxy file class, registered but without behaviour.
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
    static Gap::Core::igMetaObject s_meta;
    // Registers the class with its fields (once) and answers its meta object.
    static const Gap::Core::igMetaObject* getClassMeta();
    const Gap::Core::igMetaObject* getMeta() const override { return &s_meta; }
    static tolanZipFile* instantiateFromPool(Gap::Core::igMemoryPool* pool);

    int openMode(int) override { return 0; }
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
    int close2() override { return 0; }
    bool isOpen() const override { return _bIsOpen; }
    // Whole elements read from the file manager's current file.
    int64_t read(void* buffer, size_t elementSize, size_t count) override;
    // The file has no position of its own: everything but reading fails.
    int64_t write(const void*, size_t, size_t) override { return -1; }
    int vscanf(const char*, va_list) override { return -1; }
    int vprintf(const char*, va_list) override { return -1; }
    int seek(int64_t, int) override { return -1; }
    int64_t tell() override { return -1; }
    int getc() override { return -1; }
    char* gets(char*, int) override { return nullptr; }
    int flush() override { return -1; }
    int ungetc(int) override { return -1; }
    int putc(int) override { return -1; }
    int puts(const char*) override { return -1; }
    // Keeps no name: answers the one given.
    const char* setFileName(const char* name) override { return name; }

    bool _bIsOpen = false;
    void* _buffer = nullptr;
    int32_t _iBufferSize = 0;
    int32_t _iSeekPosition = 0;
};

// A file class without behaviour: every operation answers success or nothing.
class igProxyFile final : public Gap::Core::igFile
{
  public:
    static Gap::Core::igMetaObject s_meta;
    static const Gap::Core::igMetaObject* getClassMeta();
    const Gap::Core::igMetaObject* getMeta() const override { return &s_meta; }

    int openMode(int) override { return 1; }
    bool open(const char*, const char*) override { return false; }
    int close() override { return 0; }
    int close2() override { return 0; }
    bool isOpen() const override { return false; }
    int64_t read(void*, size_t, size_t) override { return 0; }
    int64_t write(const void*, size_t, size_t) override { return 0; }
    int vscanf(const char*, va_list) override { return 0; }
    int vprintf(const char*, va_list) override { return 0; }
    int seek(int64_t, int) override { return 0; }
    int64_t tell() override { return 0; }
    int getc() override { return 0; }
    char* gets(char*, int) override { return nullptr; }
    int flush() override { return 0; }
    int ungetc(int) override { return 0; }
    int putc(int) override { return 0; }
    int puts(const char*) override { return 0; }
    const char* setFileName(const char*) override { return nullptr; }

    int32_t _offset = 0;
    uint32_t _size = 0;
    bool _isBinary = false;
    // "_fBuf": a block the proxy would own; no operation uses it.
    char* _fBuf = nullptr;
};
igProxyFile* CreateProxyFile(Gap::Core::igMemoryPool* pool);

// Makes tolanZipFile the class the file manager installs for engine reads.
void RegisterZipFile();

// Reads an engine scene file by its game path, wherever the file manager finds it: loose,
// in a folder archive, a zip archive or the open bundle. False with the scene's error
// set when it is missing or damaged.
bool LoadEngineScene(Gap::Core::igSceneFile& scene, const char* name,
                     Gap::Core::igMemoryPool* pool = nullptr);
} // namespace Tolan::SceneLib
