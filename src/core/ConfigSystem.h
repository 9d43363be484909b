// Settings read by group (an ini section) and name, each read with its own default at
// the call site. The "debug" set never reads a file, so its defaults always hold; the
// "build" set reads "build.ini", section "BUILD".
#pragma once
#include <cstdint>

#include "gap/Core.h"

class IConfigSystem
{
  public:
    virtual ~IConfigSystem() = default;
    virtual void Open(const char* name, uint64_t argument) = 0;
    virtual void Close() = 0;
    virtual void Flush() = 0;
    virtual void Save(const char* name) = 0;
    virtual bool GetBool(const char* group, const char* name, uint8_t& out, uint8_t def) = 0;
    virtual bool GetVec4(const char* group, const char* name, float out[4], const float def[4]) = 0;
    virtual bool GetVec3(const char* group, const char* name, float out[3], const float def[3]) = 0;
    virtual bool GetFloat(const char* group, const char* name, float& out, float def) = 0;
    virtual bool GetInt(const char* group, const char* name, int32_t& out, int32_t def) = 0;
    virtual bool GetString(const char* group, const char* name, char* out, int size, const char* def) = 0;
};

class CConfigSystem : public IConfigSystem
{
  public:
    ~CConfigSystem() override;

    void Open(const char* name, uint64_t argument) override;
    void Close() override;
    void Flush() override;
    void Save(const char* name) override;
    bool GetBool(const char* group, const char* name, uint8_t& out, uint8_t def) override;
    bool GetVec4(const char* group, const char* name, float out[4], const float def[4]) override;
    bool GetVec3(const char* group, const char* name, float out[3], const float def[3]) override;
    bool GetFloat(const char* group, const char* name, float& out, float def) override;
    bool GetInt(const char* group, const char* name, int32_t& out, int32_t def) override;
    bool GetString(const char* group, const char* name, char* out, int size, const char* def) override;

    virtual bool ReadsFile() const { return false; }
    virtual void ReadFailed() {}

    bool IsOpen() const { return bool(m_registry); }
    bool DefaultsUsed() const { return m_bDefaultsUsed; }
    const char* GetFileName() const { return m_szFileName; }

  private:
    // The registry value for group/name, or null (and defaults used set).
    const char* Find(const char* group, const char* name, int& section);
    bool Vec(const char* group, const char* name, float* out, const float* def, int count);
    template <class T, class Parse> bool Typed(const char* group, const char* name, T& out, T def, Parse parse);

    Gap::igSmartPointer<Gap::Core::igRegistry> m_registry;
    bool m_bDefaultsUsed = false;
    char m_szFileName[256] = {};
    uint64_t m_uArgument = 0;
};

class CBuildConfigSystem : public CConfigSystem
{
  public:
    bool ReadsFile() const override { return true; }
    void ReadFailed() override {}
};

CConfigSystem& GetConfigSystem();
CBuildConfigSystem& GetBuildConfigSystem();

// The folder in which "<name>.ini" is looked for (the data folder); "" = working folder.
void SetConfigSearchFolder(const char* folder);
