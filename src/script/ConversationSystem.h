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
    // Starts the named conversation between two entities (0: none). Until the
    // conversation runtime is built the latest request is noted and none becomes active.
    void StartConversation(const char* name, uint32_t first, uint32_t second)
    {
        m_lastStarted.assign(name ? name : "");
        m_uStartedFirst = first;
        m_uStartedSecond = second;
    }
    const char* GetLastStarted() const { return m_lastStarted.c_str(); }
    uint32_t GetLastStartedFirst() const { return m_uStartedFirst; }
    uint32_t GetLastStartedSecond() const { return m_uStartedSecond; }

  private:
    bool m_bActive = false;
    uint32_t m_uSpeaker = 0;
    quib::string_vs<128> m_lastFile;
    quib::string_vs<48> m_lastStarted;
    uint32_t m_uStartedFirst = 0;
    uint32_t m_uStartedSecond = 0;
    int32_t m_iFilesLoaded = 0;
    int32_t m_iNotifies = 0;
    bool m_bLastNotify = false;
    bool m_bLastForced = false;
};

CConversationSystem& GetConversationSystem();
void DestroyConversationSystem();
