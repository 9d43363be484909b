// The conversation system as the application shell sees it.
#pragma once

class CConversationSystem
{
  public:
    // True while a conversation runs.
    bool IsActive() const { return m_bActive; }

  private:
    bool m_bActive = false;
};

CConversationSystem& GetConversationSystem();
void DestroyConversationSystem();
