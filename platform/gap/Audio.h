// The engine layer's audio area: the audio context that creates, opens and closes the sound
// library's one system. Opening is refused while the environment variable QZT_AUDIO_INIT is
// "fail" or a test has asked for it (setRefuseOpen), so that the game's path without sound
// can be run from outside.
#pragma once
#include "gap/Core.h"

namespace FMOD
{
class System;
}

namespace Gap
{
namespace Audio
{
class igAudioContext : public Core::igObject
{
  public:
    // A context in the engine's core pool; null when it cannot be made.
    static igAudioContext* instantiateFromPool(Core::igMemoryPool* pool);
    ~igAudioContext() override;

    // Creates and initialises the sound library's system; false when refused or failed.
    bool open();
    // Releases the system when this context opened it.
    void close();
    bool isOpen() const { return m_system != nullptr; }
    // The sound library's system while open, else null.
    FMOD::System* getSoundLibrarySystem() const { return m_system; }

    // Refuses every open from now on (true) or leaves it to the environment (false).
    static void setRefuseOpen(bool refuse);

  private:
    FMOD::System* m_system = nullptr;
};
} // namespace Audio
} // namespace Gap
