// The conversation system as the application shell sees it.
#pragma once
#include <cstdint>

#include "quib/string.h"

class CConversationSystem
{
  public:
    // Loads a conversation file by name (a package's conversation entries). Until the
    // conversation system is built the name is only noted.
    void LoadFile(const char* name)
    {
        m_lastFile.assign(name ? name : "");
        ++m_iFilesLoaded;
    }
    // A package's presentation switch: combat on/off and the large conversation map.
    void Notify(bool on, bool forced)
    {
        m_bLastNotify = on;
        m_bLastForced = forced;
        ++m_iNotifies;
    }
    const char* GetLastFile() const { return m_lastFile.c_str(); }
    int32_t GetFilesLoaded() const { return m_iFilesLoaded; }
    bool GetLastNotify() const { return m_bLastNotify; }
    int32_t GetNotifyCount() const { return m_iNotifies; }
    // True while a conversation runs.
    bool IsActive() const { return m_bActive; }
    void EndConversation() { m_bActive = false; }
    // The entity speaking in the running conversation (0: none).
    uint32_t GetSpeaker() const { return m_uSpeaker; }
    void SetSpeaker(uint32_t handle) { m_uSpeaker = handle; }

  private:
    bool m_bActive = false;
    uint32_t m_uSpeaker = 0;
    quib::string_vs<128> m_lastFile;
    int32_t m_iFilesLoaded = 0;
    int32_t m_iNotifies = 0;
    bool m_bLastNotify = false;
    bool m_bLastForced = false;
};

CConversationSystem& GetConversationSystem();
void DestroyConversationSystem();
