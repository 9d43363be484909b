// The audio context over the sound library layer's one system.
#include "gap/Audio.h"

#include <cstdlib>
#include <cstring>

#include "fmodex/Fmod.h"

namespace Gap
{
namespace Audio
{
namespace
{
// Holds one FMOD system handle in m_system, where non-null means the context is open. A refusal,
// set by flag or by environment, makes open() fail before FMOD is touched.
bool g_bRefuse = false;

bool Refused()
{
    const char* mode = std::getenv("QZT_AUDIO_INIT");
    return g_bRefuse || (mode && std::strcmp(mode, "fail") == 0);
}
} // namespace

igAudioContext* igAudioContext::instantiateFromPool(Core::igMemoryPool* pool)
{
    if (!pool)
        pool = Core::igMemoryPoolContext::getCurrent()->getPool(Core::igMemoryPoolContext::kSystemEntry);
    return Core::instantiateFromPool<igAudioContext>(pool);
}

igAudioContext::~igAudioContext()
{
    close();
}

bool igAudioContext::open()
{
    // An already open context reports success before the refusal is looked at, so turning refusal
    // on affects later opens and leaves a running system alone.
    if (m_system) return true;
    if (Refused()) return false;
    FMOD::System* system = nullptr;
    if (FMOD::System_Create(&system) != FMOD_OK || !system) return false;
    m_system = system;
    return true;
}

void igAudioContext::close()
{
    if (!m_system) return;
    m_system->release();
    m_system = nullptr;
}

void igAudioContext::setRefuseOpen(bool refuse)
{
    g_bRefuse = refuse;
}
} // namespace Audio
} // namespace Gap
