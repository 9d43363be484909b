// A sound system for tests: every sound name gets an id (from 1, in the order the names
// are first asked for) and what plays in the world and in 2D is recorded.
#pragma once
#include <string>
#include <vector>

#include "Engine/Sound/SoundSystem.h"

class CNamedSounds final : public ISoundSystem
{
  public:
    int32_t GetSoundId(const char* name, int32_t, int32_t) override
    {
        for (size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i] == name) return int32_t(i) + 1;
        m_names.emplace_back(name);
        return int32_t(m_names.size());
    }
    void Play3D(int32_t id, const SVec3&, float, float, float, float) override { m_played.push_back(id); }
    bool PlaySfx2D(int32_t id) override
    {
        m_played2D.push_back(id);
        return false;
    }
    // The name of an id, "" for none.
    std::string Name(int32_t id) const { return id >= 1 && size_t(id) <= m_names.size() ? m_names[size_t(id) - 1] : ""; }
    // How often the named sound played in the world.
    int32_t Count(const char* name) const
    {
        int32_t n = 0;
        for (int32_t id : m_played) n += Name(id) == name;
        return n;
    }
    std::vector<std::string> m_names;
    std::vector<int32_t> m_played, m_played2D;
};
