// The four global string pools and the text look-ups of handles made in them.
#include "core/HandleStr.h"

#include "core/Memory.h"
#include "core/Shutdown.h"

StringPool0 handle_str_detail::g_pool0;
StringPool1 handle_str_detail::g_pool1;
StringPool3 handle_str_detail::g_pool3;
bool handle_str_detail::g_abBuilt[4];

void handle_str_detail::BuildStaticPool(int n)
{
    if (n == 0)
        ResetStringPool(&g_pool0, 0);
    else if (n == 1)
        ResetStringPool(&g_pool1, 0);
    else if (n == 3)
        ResetStringPool(&g_pool3, 0);
    else
        return;
    g_abBuilt[n] = true;
}

namespace
{
StringPool2* g_pool2 = nullptr;

void FreePool2()
{
    PoolFree(g_pool2, kPoolPermanentAlias);
    g_pool2 = nullptr;
}
} // namespace

template <> StringPool2* GetStringPool<2>()
{
    if (!g_pool2)
    {
        void* block = PoolAllocZeroed(sizeof(StringPool2), kPoolPermanentAlias, "HandleStrPool2");
        if (!block) return nullptr;
        g_pool2 = static_cast<StringPool2*>(block);
        ResetStringPool(g_pool2, 0);
        RegisterShutdownCallback(&FreePool2);
    }
    return g_pool2;
}

const char* GetHandleStr0Text(uint32_t handle)
{
    return handle ? GetPoolText(GetStringPool<0>(), handle) : "";
}
const char* GetHandleStr3Text(uint32_t handle)
{
    return handle ? GetPoolText(GetStringPool<3>(), handle) : "";
}
uint32_t GetHandleStr0Length(uint32_t handle)
{
    return StrLen(GetHandleStr0Text(handle));
}
