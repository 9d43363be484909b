// The ground-decal manager: the flag bits of the decals drawn under entities. Bit 0 shows
// a decal, so clearing it hides an actor's shadow and setting it shows it again. A stale
// or unknown decal handle is ignored.
#pragma once
#include <cstdint>

class CShadowMgr
{
  public:
    static constexpr uint32_t kDecalVisible = 1u << 0;

    virtual ~CShadowMgr() = default;
    virtual void ClearDecalFlags(int32_t decal, uint32_t bits);
    virtual void SetDecalFlags(int32_t decal, uint32_t bits);
};

CShadowMgr& GetShadowMgr();
