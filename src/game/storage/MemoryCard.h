// The disk storage service: numbered save-slot files "saveslot%d.save" and one
// "settings.dat" in a per-user folder, each a 128-byte title, a size word and the data,
// with free-space figures in 16 KiB blocks and the localized storage messages.
#pragma once
#include <cstdint>

class IMemoryCard
{
  public:
    static constexpr uint32_t kBlockSize = 16384;

    // The device record filled by GetDeviceInfo.
    struct SDeviceInfo
    {
        char m_szName[128];
        char m_szTotal[32];
        char m_szFree[32];
        uint32_t m_uFreeBlocks;
        uint32_t m_uSlotFileCount;
        uint8_t m_bPresent;
    };

    // One entry of a slot listing.
    struct SSlotEntry
    {
        char m_szTitle[128];
        char m_szSize[32];
        uint32_t m_uFileSize;
        uint8_t m_bEmpty;      // no file of that number
        uint8_t m_bUnreadable; // the title header could not be read whole
        uint8_t m_bListed;
    };

    virtual ~IMemoryCard() = default;
    virtual void Shutdown() = 0;
    virtual bool GetDeviceInfo(int32_t device, SDeviceInfo& out) = 0;
    virtual bool IsPresent(int32_t device) = 0;
    virtual bool EraseAll(int32_t device) = 0;
    virtual bool HasSettings(int32_t device) = 0;
    virtual bool HasRoom(int32_t device, uint32_t settingsSize, uint32_t saveSize, int32_t* count) = 0;
    virtual uint32_t GetBlocksForSize(uint32_t size) = 0;
    virtual uint32_t GetBytesForSize(uint32_t size) = 0;
    virtual uint32_t GetFreeBlocks() = 0;
    virtual bool DeleteSettings(int32_t device) = 0;
    virtual bool WriteSettings(int32_t device, uint32_t size, const void* data) = 0;
    virtual bool ReadSettings(int32_t device, uint32_t& size, void* buffer) = 0;
    virtual bool ListSlots(int32_t device, int32_t first, SSlotEntry* entries, int32_t count) = 0;
    virtual bool HasSpaceFor(uint32_t size) = 0;
    virtual bool WriteSlot(int32_t device, int32_t slot, const char* title, uint32_t size,
                           const void* data) = 0;
    virtual bool ReadSlot(int32_t device, int32_t slot, uint32_t& size, void* buffer) = 0;
    virtual bool DeleteSlot(int32_t device, int32_t slot) = 0;
    virtual const char* FormatMessage(int32_t code, int32_t number, const char* value) = 0;
};

class CMemoryCardWin32 : public IMemoryCard
{
  public:
    static constexpr int kPathSize = 260;
    static constexpr int kTitleSize = 128;
    static constexpr int kHeaderSize = kTitleSize + 4;
    static constexpr int kMessageSize = 416;
    static constexpr uint32_t kManyBlocks = 50000; // from here the figure is shown as text 3004
    static constexpr uint32_t kMaxSlotFiles = 4096;

    void Shutdown() override {}
    bool GetDeviceInfo(int32_t device, SDeviceInfo& out) override;
    bool IsPresent(int32_t device) override;
    // Deletes the service's own files (slot files and settings) and then the folder when
    // nothing else is left in it.
    bool EraseAll(int32_t device) override;
    bool HasSettings(int32_t device) override;
    bool HasRoom(int32_t device, uint32_t settingsSize, uint32_t saveSize, int32_t* count) override;
    uint32_t GetBlocksForSize(uint32_t size) override { return size / kBlockSize + 1; }
    uint32_t GetBytesForSize(uint32_t size) override { return GetBlocksForSize(size) * kBlockSize; }
    uint32_t GetFreeBlocks() override { return m_device.m_uFreeBlocks; }
    bool DeleteSettings(int32_t device) override;
    bool WriteSettings(int32_t device, uint32_t size, const void* data) override;
    // size: the buffer's capacity in, the bytes read out.
    bool ReadSettings(int32_t device, uint32_t& size, void* buffer) override;
    bool ListSlots(int32_t device, int32_t first, SSlotEntry* entries, int32_t count) override;
    bool HasSpaceFor(uint32_t size) override;
    bool WriteSlot(int32_t device, int32_t slot, const char* title, uint32_t size, const void* data) override;
    bool ReadSlot(int32_t device, int32_t slot, uint32_t& size, void* buffer) override;
    bool DeleteSlot(int32_t device, int32_t slot) override;
    const char* FormatMessage(int32_t code, int32_t number, const char* value) override;

    // The storage folder. Until one is set, the folder "memcard/" under the user's data
    // folder. A folder that does not fit leaves the service without one (every file
    // operation fails).
    void SetFolder(const char* folder);
    const char* GetFolder();
    int32_t GetDeviceIndex() const { return m_iDevice; }
    // The localized text id of a storage message code (0 for codes without one).
    static uint16_t GetMessageTextId(int32_t code);

  private:
    bool MakePath(const char* name, char (&out)[kPathSize]);
    bool MakeSlotPath(int32_t slot, char (&out)[kPathSize]);
    bool WriteFile(const char* name, const char* title, uint32_t size, const void* data);
    bool ReadFile(const char* name, uint32_t& size, void* buffer);
    uint32_t CountSlotFiles();
    void FormatBlocks(char* out, int32_t size, uint16_t textId, uint32_t blocks);

    SDeviceInfo m_device = {};
    char m_szMessage[kMessageSize] = {};
    int32_t m_iDevice = -1;
    char m_szFolder[kPathSize] = {};
    bool m_bFolderChosen = false;
};

CMemoryCardWin32& GetMemoryCard();
