// The LAN backend's directory protocol: the datagram layout shared by the copies and the
// directory, and bounds-checked readers and writers for it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

namespace steamlan
{
constexpr uint32_t kMagic = 0x4C545A51; // "QZTL"
constexpr uint16_t kDefaultDirectoryPort = 27210;
constexpr size_t kMaxDatagram = 8192;
constexpr int kLobbyMembers = 8;
constexpr int kLobbyKeys = 16;
constexpr int kKeySize = 64;
constexpr int kValueSize = 256;
constexpr int kNameSize = 64;
constexpr int kMaxFilters = 8;
// A copy not heard from for this long is gone: its identity may be taken again and it
// leaves every lobby it was in.
constexpr uint64_t kPeerExpiryMs = 10000;

// Message types. Copy to directory:
enum : uint8_t
{
    kHello = 1,        // keep-alive and identity: u16 peer port, name
    kCreate = 2,       // i32 type, i32 limit
    kJoin = 3,         // u64 lobby
    kLeave = 4,        // u64 lobby
    kSetData = 5,      // u64 lobby, key, value
    kSetType = 6,      // u64 lobby, i32 type
    kSetServer = 7,    // u64 lobby, u32 ip, u16 port, u64 server
    kList = 8,         // u8 count, then per filter: u8 numeric, i32 comparison, key, value / i32
    kWhoIs = 9,        // u64 user
    kRequestData = 10, // u64 lobby
    kRestore = 11,     // a lobby's whole state, from its owner, to a directory that lost it
    // Directory to copy:
    kHelloAck = 20, // u32 the directory's instance (a new one after a restart), u64 token
    kCreated = 21,  // i32 result, u64 lobby
    kEntered = 22,  // u64 lobby, u32 response
    kState = 23,    // a lobby's whole state (see SLanLobby), u8 game created
    kListEnd = 24,  // u32 count
    kWho = 25,      // u64 user, u8 found, u32 ip, u16 port, name
};

// The header of every datagram: magic, type, the call it answers (0 none), the sender.
constexpr size_t kHeaderSize = 4 + 1 + 8 + 8;
// Every request of a copy but its hello ends with the token the directory's hello answer
// gave the identity, which only the address that registered it has received.
constexpr size_t kTokenSize = 8;

struct SLanMember
{
    uint64_t m_id;
    uint32_t m_ip; // host byte order
    uint16_t m_port;
    char m_name[kNameSize];
};

struct SLanLobby
{
    uint64_t m_id;
    uint64_t m_owner;
    int32_t m_type;
    int32_t m_limit;
    int32_t m_memberCount;
    SLanMember m_members[kLobbyMembers];
    char m_keys[kLobbyKeys][kKeySize];
    char m_values[kLobbyKeys][kValueSize];
    uint8_t m_hasServer;
    uint32_t m_serverIp;
    uint16_t m_serverPort;
    uint64_t m_server;
};

inline void CopyCut(char* out, size_t size, const char* text)
{
    if (size == 0) return;
    size_t n = text ? strnlen(text, size - 1) : 0;
    if (n) memcpy(out, text, n);
    out[n] = 0;
}

class CWriter
{
  public:
    CWriter(uint8_t* buffer, size_t capacity) : m_pBuffer(buffer), m_capacity(capacity) {}
    void Bytes(const void* data, size_t size)
    {
        if (m_size + size > m_capacity)
        {
            m_bFull = true;
            return;
        }
        if (size) memcpy(m_pBuffer + m_size, data, size);
        m_size += size;
    }
    void U8(uint8_t v) { Bytes(&v, 1); }
    void U16(uint16_t v) { Bytes(&v, 2); }
    void U32(uint32_t v) { Bytes(&v, 4); }
    void I32(int32_t v) { Bytes(&v, 4); }
    void U64(uint64_t v) { Bytes(&v, 8); }
    // A text of at most limit - 1 bytes, with its length first.
    void Text(const char* text, size_t limit)
    {
        const size_t n = text ? strnlen(text, limit - 1) : 0;
        U16(uint16_t(n));
        Bytes(text, n);
    }
    size_t Size() const { return m_size; }
    bool Ok() const { return !m_bFull; }

  private:
    uint8_t* m_pBuffer;
    size_t m_capacity;
    size_t m_size = 0;
    bool m_bFull = false;
};

class CReader
{
  public:
    CReader(const uint8_t* data, size_t size) : m_pData(data), m_size(size) {}
    bool Bytes(void* out, size_t size)
    {
        if (m_bBad || m_pos + size > m_size)
        {
            m_bBad = true;
            return false;
        }
        if (size) memcpy(out, m_pData + m_pos, size);
        m_pos += size;
        return true;
    }
    uint8_t U8()
    {
        uint8_t v = 0;
        Bytes(&v, 1);
        return v;
    }
    uint16_t U16()
    {
        uint16_t v = 0;
        Bytes(&v, 2);
        return v;
    }
    uint32_t U32()
    {
        uint32_t v = 0;
        Bytes(&v, 4);
        return v;
    }
    int32_t I32()
    {
        int32_t v = 0;
        Bytes(&v, 4);
        return v;
    }
    uint64_t U64()
    {
        uint64_t v = 0;
        Bytes(&v, 8);
        return v;
    }
    // A text into out (size bytes with its end); a longer one makes the datagram bad.
    void Text(char* out, size_t size)
    {
        const uint16_t n = U16();
        if (m_bBad || n >= size || !Bytes(out, n))
        {
            m_bBad = true;
            if (size) out[0] = 0;
            return;
        }
        out[n] = 0;
        // A text holding a zero byte is not a text.
        if (strlen(out) != n) m_bBad = true;
    }
    bool Ok() const { return !m_bBad; }
    bool AtEnd() const { return !m_bBad && m_pos == m_size; }

  private:
    const uint8_t* m_pData;
    size_t m_size;
    size_t m_pos = 0;
    bool m_bBad = false;
};

inline void WriteHeader(CWriter& w, uint8_t type, uint64_t call, uint64_t sender)
{
    w.U32(kMagic);
    w.U8(type);
    w.U64(call);
    w.U64(sender);
}

inline void WriteLobby(CWriter& w, const SLanLobby& lobby)
{
    w.U64(lobby.m_id);
    w.U64(lobby.m_owner);
    w.I32(lobby.m_type);
    w.I32(lobby.m_limit);
    w.U8(uint8_t(lobby.m_memberCount));
    for (int i = 0; i < lobby.m_memberCount; ++i)
    {
        w.U64(lobby.m_members[i].m_id);
        w.U32(lobby.m_members[i].m_ip);
        w.U16(lobby.m_members[i].m_port);
        w.Text(lobby.m_members[i].m_name, kNameSize);
    }
    uint8_t keys = 0;
    for (int i = 0; i < kLobbyKeys; ++i)
        keys += lobby.m_keys[i][0] ? 1 : 0;
    w.U8(keys);
    for (int i = 0; i < kLobbyKeys; ++i)
        if (lobby.m_keys[i][0])
        {
            w.Text(lobby.m_keys[i], kKeySize);
            w.Text(lobby.m_values[i], kValueSize);
        }
    w.U8(lobby.m_hasServer);
    w.U32(lobby.m_serverIp);
    w.U16(lobby.m_serverPort);
    w.U64(lobby.m_server);
}

// False for a malformed state (counts out of range, overlong texts).
inline bool ReadLobby(CReader& r, SLanLobby& lobby)
{
    lobby = SLanLobby{};
    lobby.m_id = r.U64();
    lobby.m_owner = r.U64();
    lobby.m_type = r.I32();
    lobby.m_limit = r.I32();
    const uint8_t members = r.U8();
    if (!r.Ok() || members > kLobbyMembers) return false;
    lobby.m_memberCount = members;
    for (int i = 0; i < members; ++i)
    {
        lobby.m_members[i].m_id = r.U64();
        lobby.m_members[i].m_ip = r.U32();
        lobby.m_members[i].m_port = r.U16();
        r.Text(lobby.m_members[i].m_name, kNameSize);
    }
    const uint8_t keys = r.U8();
    if (!r.Ok() || keys > kLobbyKeys) return false;
    for (int i = 0; i < keys; ++i)
    {
        r.Text(lobby.m_keys[i], kKeySize);
        r.Text(lobby.m_values[i], kValueSize);
        if (r.Ok() && !lobby.m_keys[i][0]) return false;
    }
    lobby.m_hasServer = r.U8();
    lobby.m_serverIp = r.U32();
    lobby.m_serverPort = r.U16();
    lobby.m_server = r.U64();
    return r.Ok();
}

inline const char* LobbyValue(const SLanLobby& lobby, const char* key)
{
    for (int i = 0; key && i < kLobbyKeys; ++i)
        if (lobby.m_keys[i][0] && strcmp(lobby.m_keys[i], key) == 0) return lobby.m_values[i];
    return nullptr;
}

inline bool SetLobbyValue(SLanLobby& lobby, const char* key, const char* value)
{
    if (!key || !*key || strlen(key) >= size_t(kKeySize)) return false;
    int slot = -1;
    for (int i = 0; i < kLobbyKeys; ++i)
    {
        if (lobby.m_keys[i][0] && strcmp(lobby.m_keys[i], key) == 0)
        {
            slot = i;
            break;
        }
        if (!lobby.m_keys[i][0] && slot < 0) slot = i;
    }
    if (slot < 0) return false;
    CopyCut(lobby.m_keys[slot], kKeySize, key);
    CopyCut(lobby.m_values[slot], kValueSize, value);
    return true;
}

// The directory, held by the copy that could bind its port: started, fed and stopped by
// the copy's own pump.
bool DirectoryStart(uint32_t ip, uint16_t port, bool anyAddress);
void DirectoryPump(uint64_t nowMs);
void DirectoryStop();
bool DirectoryRunning();

// The fuzz target's doors: one datagram handled by the directory as if it came from that
// address, one handled by a copy as if the directory sent it, one packet arriving on a
// checked link from a user.
void DirectoryFeed(const uint8_t* data, size_t size, uint32_t ip, uint16_t port, uint64_t nowMs);
// Whether the directory holds an identity (for tests).
bool DirectoryHolds(uint64_t id);
void CopyFeed(const uint8_t* data, size_t size);
void LinkFeed(uint64_t user, uint8_t channel, const uint8_t* data, size_t size);
// Reads up to 256 waiting datagrams of the socket and hands each IPv4 one that fits the
// buffer to handle(bytes, size, ip, port), the address in host order; a datagram larger
// than the buffer was cut and is dropped.
template <typename Handle> void ForEachDatagram(int socket, uint8_t (&buffer)[kMaxDatagram], Handle handle)
{
    for (int n = 0; n < 256; ++n)
    {
        sockaddr_in from{};
        socklen_t length = sizeof(from);
        const ssize_t got =
            recvfrom(socket, buffer, sizeof(buffer), MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &length);
        if (got < 0) break;
        if (size_t(got) > sizeof(buffer) || from.sin_family != AF_INET) continue;
        handle(buffer, size_t(got), ntohl(from.sin_addr.s_addr), ntohs(from.sin_port));
    }
}

} // namespace steamlan
