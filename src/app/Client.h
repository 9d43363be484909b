// The application object's interface as loaders see it: the keep-alive frame drawn
// between long loading steps. Until the application object exists a null client draws
// nothing; a test may install its own to count frames.
#pragma once

class IClient
{
  public:
    virtual ~IClient() = default;
    // Draws and presents one keep-alive frame when 1/60 s has passed since the last one.
    virtual void RenderFrame(int reserved) = 0;
};

namespace client_detail
{
class CNullClient final : public IClient
{
  public:
    void RenderFrame(int) override {}
};
inline IClient*& InstalledClient()
{
    static IClient* s_pClient = nullptr;
    return s_pClient;
}
} // namespace client_detail

// The installed application object, or the null client.
inline IClient* GetClient()
{
    static client_detail::CNullClient s_null;
    IClient* client = client_detail::InstalledClient();
    return client ? client : &s_null;
}
// Installs the application object (null restores the null client).
inline void SetClient(IClient* client)
{
    client_detail::InstalledClient() = client;
}
