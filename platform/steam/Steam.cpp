// Null backend of the platform client layer: start-up, callbacks, the user and friends,
// statistics, remote files and controllers.
#include "steam/Steam.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/Os.h"
#include "steam/SteamNullState.h"

using namespace steamnull;

namespace
{
bool g_running = false;
bool g_loggedOn = true;
bool g_lan = false;
SteamAPIWarningMessageHook_t g_warningHook = nullptr;
// Warnings given before a hook is installed, passed on when one is.
constexpr int kPendingWarnings = 4;
char g_pending[kPendingWarnings][160] = {};
int g_pendingWarnings = 0;
uint32_t g_account = 1;

// ---------------------------------------------------------------------------------
// Settings: the environment first, then the settings file's section for this identity.

struct SSetting
{
    char m_name[48];
    char m_value[208];
};
constexpr int kMaxSettings = 16;
SSetting g_settings[kMaxSettings] = {};
int g_settingCount = 0;

constexpr size_t kMaxSettingsFile = 64 * 1024;

// Reads the section of the identity from the settings file: a regular file of at most
// 64 KB, read whole without blocking. False (with the reason on stderr) when a named file
// or section cannot be read.
bool LoadSettings()
{
    g_settingCount = 0;
    const char* path = getenv("QZT_STEAM_SETTINGS");
    if (!path || !*path) return true;
    const char* identity = getenv("QZT_STEAM_IDENTITY");
    static char text[kMaxSettingsFile];
    size_t size = 0;
    const os::EUserFile read = os::ReadUserFile(path, text, sizeof(text), size);
    if (read != os::EUserFile::kOk)
    {
        fprintf(stderr, "qzt: cannot read the platform settings file %s: %s\n", path,
                os::DescribeUserFile(read));
        return false;
    }
    if (!ParseSettings(text, size, identity))
    {
        fprintf(stderr, "qzt: the platform settings file %s has no section [%s]\n", path, identity);
        return false;
    }
    return true;
}

// Writes a file through a temporary file beside it, renamed over the old one once whole.
bool WriteWhole(const char* path, const void* data, size_t size)
{
    char temporary[1100];
    if (snprintf(temporary, sizeof(temporary), "%s.tmp", path) >= int(sizeof(temporary))) return false;
    const int fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < size)
    {
        const ssize_t n = write(fd, bytes + done, size - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    const bool ok = done == size && fsync(fd) == 0;
    if (close(fd) != 0 || !ok || rename(temporary, path) != 0)
    {
        unlink(temporary);
        return false;
    }
    return true;
}

// Reads at most capacity bytes of a regular file, opened without blocking; -1 when it is
// missing or cannot be read (a FIFO or device in its place is reported).
long ReadWhole(const char* path, void* data, size_t capacity, long* fullSize)
{
    int64_t size = 0;
    os::EUserFile opened = os::EUserFile::kFailed;
    const int fd = os::OpenUserFile(path, size, opened);
    if (fd < 0)
    {
        if (opened != os::EUserFile::kMissing)
            fprintf(stderr, "qzt: the platform file %s %s; it is not read\n", path,
                    os::DescribeUserFile(opened));
        return -1;
    }
    if (fullSize) *fullSize = long(size);
    const size_t want = size < 0 ? 0 : (uint64_t(size) < capacity ? size_t(size) : capacity);
    const bool ok = !want || !data || os::ReadExactly(fd, data, want);
    ::close(fd);
    if (!ok) return -1;
    return data ? long(want) : 0;
}

bool CopyOut(const char* text, char* buffer, size_t size)
{
    if (!buffer || size == 0 || !text) return false;
    size_t length = strlen(text);
    if (length + 1 > size)
    {
        buffer[0] = 0;
        return false;
    }
    memcpy(buffer, text, length + 1);
    return true;
}

void CopyCut(char* out, size_t size, const char* text)
{
    if (size == 0) return;
    size_t n = text ? strnlen(text, size - 1) : 0;
    if (n) memcpy(out, text, n);
    out[n] = 0;
}

// Creates each folder of the path in turn; existing folders are fine.
void MakeFolders(const char* path)
{
    char partial[1024];
    size_t length = strlen(path);
    if (length >= sizeof(partial)) return;
    for (size_t i = 1; i <= length; ++i)
    {
        if (path[i] == '/' || path[i] == 0)
        {
            memcpy(partial, path, i);
            partial[i] = 0;
            mkdir(partial, 0755);
        }
    }
}

// ---------------------------------------------------------------------------------
// Callback registry and event queues

struct SRegistration
{
    CCallbackBase* m_pCallback;
    int32_t m_iNumber;
    SteamAPICall_t m_call; // non-zero: a call result
};
constexpr int kMaxRegistrations = 96;
SRegistration g_registrations[kMaxRegistrations] = {};

struct SEvent
{
    int32_t m_iNumber;
    SteamAPICall_t m_call;
    uint32_t m_uSize;
    alignas(8) uint8_t m_data[288]; // the events hold 64-bit fields
};
constexpr int kMaxEvents = 64;
struct SQueue
{
    SEvent m_events[kMaxEvents];
    int m_count = 0;
};
SQueue g_clientQueue;
SQueue g_serverQueue;
SteamAPICall_t g_nextCall = 0;

void Deliver(SQueue& queue, bool gameServer)
{
    // Events posted while delivering wait for the next run.
    static SEvent batch[kMaxEvents];
    const int count = queue.m_count;
    memcpy(batch, queue.m_events, sizeof(SEvent) * size_t(count));
    queue.m_count = 0;
    for (int e = 0; e < count; ++e)
    {
        const SEvent& event = batch[e];
        for (int r = 0; r < kMaxRegistrations; ++r)
        {
            SRegistration& reg = g_registrations[r];
            if (!reg.m_pCallback || reg.m_pCallback->m_bGameServer != gameServer) continue;
            if (event.m_call != k_uAPICallInvalid)
            {
                if (reg.m_call != event.m_call) continue;
                CCallbackBase* callback = reg.m_pCallback;
                reg = SRegistration{};
                callback->Run(event.m_data, event.m_uSize);
                break;
            }
            if (reg.m_call == k_uAPICallInvalid && reg.m_iNumber == event.m_iNumber)
                reg.m_pCallback->Run(event.m_data, event.m_uSize);
        }
    }
}

void Register(CCallbackBase* callback, int32_t number, SteamAPICall_t call)
{
    if (!callback) return;
    for (SRegistration& reg : g_registrations)
        if (!reg.m_pCallback)
        {
            reg = SRegistration{callback, number, call};
            return;
        }
    if (g_warningHook) g_warningHook(1, "callback registry full");
}

// The per-user data folder (created when missing).
bool UserDataFolder(char* buffer, int size)
{
    char folder[1024];
    const char* own = getenv("QZT_USER_DATA");
    const char* xdg = getenv("XDG_DATA_HOME");
    const char* home = getenv("HOME");
    int written;
    if (own && *own)
        written = snprintf(folder, sizeof(folder), "%s", own);
    else if (xdg && *xdg)
        written = snprintf(folder, sizeof(folder), "%s/qzt", xdg);
    else
        written = snprintf(folder, sizeof(folder), "%s/.local/share/qzt", home && *home ? home : "/tmp");
    if (written < 0 || size_t(written) >= sizeof(folder) || size <= 0) return false;
    // On the LAN each identity has a folder of its own.
    if (g_lan)
    {
        const size_t used = size_t(written);
        written = snprintf(folder + used, sizeof(folder) - used, "/lan-%u", g_account);
        if (written < 0 || used + size_t(written) >= sizeof(folder)) return false;
    }
    MakeFolders(folder);
    return CopyOut(folder, buffer, size_t(size));
}

// ---------------------------------------------------------------------------------
// The user and friends

struct SAuthUse
{
    uint64_t m_owner;
    uint32_t m_serial;
};
constexpr uint32_t kTicketMagic = 0x4B545A51; // "QZTK"
constexpr int32_t kTicketSize = 16;
uint32_t g_ticketSerial = 0;
SAuthUse g_usedTickets[256] = {};
uint32_t g_nextUse = 0;
int g_usedCount = 0;

class CNullUser final : public ISteamUser
{
  public:
    bool BLoggedOn() override { return g_loggedOn; }
    uint64_t GetSteamID() override { return UserId(); }
    bool GetUserDataFolder(char* buffer, int size) override { return UserDataFolder(buffer, size); }
    HAuthTicket GetAuthSessionTicket(void* ticket, int32_t capacity, uint32_t* length) override
    {
        if (length) *length = 0;
        if (!ticket || capacity < kTicketSize) return k_HAuthTicketInvalid;
        const uint32_t serial = ++g_ticketSerial;
        const uint64_t owner = UserId();
        uint8_t* out = static_cast<uint8_t*>(ticket);
        memcpy(out, &kTicketMagic, 4);
        memcpy(out + 4, &owner, 8);
        memcpy(out + 12, &serial, 4);
        if (length) *length = kTicketSize;
        return serial;
    }
    void CancelAuthTicket(HAuthTicket) override {}
    int32_t BeginAuthSession(const void* ticket, int32_t length, uint64_t steamId) override
    {
        return steamnull_CheckTicket(ticket, length, steamId);
    }
    void EndAuthSession(uint64_t) override {}

    // 0 when the ticket names the id and was never used; 1 malformed or another's; 2 used.
    static int32_t steamnull_CheckTicket(const void* ticket, int32_t length, uint64_t steamId)
    {
        if (!ticket || length != kTicketSize) return 1;
        uint32_t magic, serial;
        uint64_t owner;
        const uint8_t* in = static_cast<const uint8_t*>(ticket);
        memcpy(&magic, in, 4);
        memcpy(&owner, in + 4, 8);
        memcpy(&serial, in + 12, 4);
        if (magic != kTicketMagic || owner != steamId) return 1;
        // On the LAN a ticket counts only when it came over its own user's checked link.
        if (g_lan && steamId != UserId() && !LanHasLink(steamId)) return 1;
        for (int i = 0; i < g_usedCount; ++i)
            if (g_usedTickets[i].m_owner == owner && g_usedTickets[i].m_serial == serial) return 2;
        // The oldest use is forgotten first once the table is full.
        constexpr int kUses = int(sizeof(g_usedTickets) / sizeof(g_usedTickets[0]));
        if (g_usedCount < kUses)
            g_usedTickets[g_usedCount++] = SAuthUse{owner, serial};
        else
            g_usedTickets[g_nextUse++ % kUses] = SAuthUse{owner, serial};
        return 0;
    }
};

struct SPresence
{
    char m_key[64];
    char m_value[256];
};
SPresence g_presence[8] = {};

struct SOverlayRecord
{
    uint32_t m_count;
    char m_dialog[32];
    uint64_t m_user;
};
SOverlayRecord g_overlay = {};

class CNullFriends final : public ISteamFriends
{
  public:
    const char* GetPersonaName() override { return PersonaName(); }
    const char* GetPlayerNickname(uint64_t) override { return nullptr; }
    const char* GetFriendPersonaName(uint64_t steamId) override
    {
        if (steamId == UserId()) return PersonaName();
        const char* name = MemberName(steamId);
        return name ? name : "";
    }
    void ActivateGameOverlayToUser(const char* dialog, uint64_t steamId) override
    {
        ++g_overlay.m_count;
        CopyCut(g_overlay.m_dialog, sizeof(g_overlay.m_dialog), dialog ? dialog : "");
        g_overlay.m_user = steamId;
    }
    void ActivateGameOverlayInviteDialog(uint64_t) override {}
    bool SetRichPresence(const char* key, const char* value) override
    {
        if (!key || strlen(key) >= sizeof(g_presence[0].m_key)) return false;
        SPresence* free = nullptr;
        for (SPresence& p : g_presence)
        {
            if (strcmp(p.m_key, key) == 0)
            {
                CopyCut(p.m_value, sizeof(p.m_value), value);
                return true;
            }
            if (!p.m_key[0] && !free) free = &p;
        }
        if (!free) return false;
        CopyCut(free->m_key, sizeof(free->m_key), key);
        CopyCut(free->m_value, sizeof(free->m_value), value);
        return true;
    }
    const char* GetOwnRichPresence(const char* key) override
    {
        for (const SPresence& p : g_presence)
            if (key && p.m_key[0] && strcmp(p.m_key, key) == 0) return p.m_value;
        return "";
    }
    bool IsUserInSource(uint64_t user, uint64_t source) override { return IsMember(source, user); }
};

class CNullUtils final : public ISteamUtils
{
  public:
    uint32_t GetAppID() override { return kAppId; }
};

class CNullApps final : public ISteamApps
{
  public:
    bool BIsAppInstalled(uint32_t appId) override
    {
        const char* dir = getenv("QZT_INSTALL_DIR");
        return appId == kAppId && dir && *dir;
    }
    uint32_t GetAppInstallDir(uint32_t appId, char* buffer, uint32_t size) override
    {
        if (!BIsAppInstalled(appId) || !CopyOut(getenv("QZT_INSTALL_DIR"), buffer, size)) return 0;
        return uint32_t(strlen(buffer));
    }
};

// ---------------------------------------------------------------------------------
// Controllers

const char* const kDigitalNames[ISteamController::kDigitalActions] = {
    "Attack",    "Smash", "Use",   "Jump",  "Details", "Powers", "Call", "Block",
    "ScrollMap", "Pause", "Hero1", "Hero2", "Hero3",   "Hero4",  "Map"};
const char* const kAnalogNames[ISteamController::kAnalogActions] = {"Move", "Camera"};

uint64_t FindName(const char* const* names, int count, const char* name)
{
    for (int i = 0; name && i < count; ++i)
        if (strcmp(names[i], name) == 0) return uint64_t(i + 1);
    return 0;
}

class CNullController final : public ISteamController
{
  public:
    bool Init() override { return true; }
    bool Shutdown() override { return true; }
    void RunFrame() override {}
    int GetConnectedControllers(uint64_t* handles) override
    {
        for (int i = 0; handles && i < m_count; ++i)
            handles[i] = uint64_t(i + 1);
        return handles ? m_count : 0;
    }
    uint64_t GetActionSetHandle(const char* name) override
    {
        static const char* const sets[2] = {"InGameControls", "MenuControls"};
        return FindName(sets, 2, name);
    }
    uint64_t GetDigitalActionHandle(const char* name) override
    {
        return FindName(kDigitalNames, kDigitalActions, name);
    }
    uint64_t GetAnalogActionHandle(const char* name) override
    {
        return FindName(kAnalogNames, kAnalogActions, name);
    }
    DigitalActionData GetDigitalActionData(uint64_t controller, uint64_t action) override
    {
        if (!InRange(controller, action, kDigitalActions)) return {false, false};
        return {m_digital[controller - 1][action - 1], m_digitalActive[controller - 1][action - 1]};
    }
    AnalogActionData GetAnalogActionData(uint64_t controller, uint64_t action) override
    {
        if (!InRange(controller, action, kAnalogActions)) return {0.0f, 0.0f, false};
        return {m_analog[controller - 1][action - 1][0], m_analog[controller - 1][action - 1][1], true};
    }
    bool InRange(uint64_t controller, uint64_t action, int actions) const
    {
        return controller >= 1 && controller <= uint64_t(m_count) && action >= 1 &&
               action <= uint64_t(actions);
    }

    int m_count = 0;
    bool m_digital[kMaxControllers][kDigitalActions] = {};
    bool m_digitalActive[kMaxControllers][kDigitalActions] = {};
    float m_analog[kMaxControllers][kAnalogActions][2] = {};
};

// ---------------------------------------------------------------------------------
// Statistics and remote files

class CNullUserStats final : public ISteamUserStats
{
  public:
    static constexpr int kNameSize = 128;
    bool RequestCurrentStats() override
    {
        if (!g_loggedOn) return false;
        if (g_lan) Load();
        const UserStatsReceived_t received{kAppId & 0xFFFFFFu, 1, UserId()};
        Post(false, UserStatsReceived_t::k_iCallback, k_uAPICallInvalid, &received, sizeof(received));
        return true;
    }
    bool SetAchievement(const char* name) override
    {
        const int i = Find(name, true);
        if (i < 0) return false;
        m_achieved[i] = true;
        ++m_requests[i];
        return true;
    }
    bool GetAchievement(const char* name, bool* achieved) override
    {
        const int i = Find(name, false);
        if (achieved) *achieved = i >= 0 && m_achieved[i];
        return name && strlen(name) < size_t(kNameSize);
    }
    bool StoreStats() override
    {
        if (g_lan && !Save()) return false;
        const UserStatsStored_t stored{kAppId & 0xFFFFFFu, 1};
        Post(false, UserStatsStored_t::k_iCallback, k_uAPICallInvalid, &stored, sizeof(stored));
        return true;
    }
    // On the LAN the achievements are the lines of "stats.txt" in the user data folder.
    static bool StatsPath(char* path, size_t size)
    {
        char folder[1024];
        return UserDataFolder(folder, int(sizeof(folder))) &&
               snprintf(path, size, "%s/stats.txt", folder) < int(size);
    }
    void Load()
    {
        char path[1100];
        static char text[kMaxAchievements * kNameSize];
        if (!StatsPath(path, sizeof(path))) return;
        const long got = ReadWhole(path, text, sizeof(text) - 1, nullptr);
        if (got <= 0) return;
        text[got] = 0;
        for (char* line = strtok(text, "\n"); line; line = strtok(nullptr, "\n"))
        {
            const int i = Find(line, true);
            if (i >= 0) m_achieved[i] = true;
        }
    }
    bool Save() const
    {
        char path[1100];
        static char text[kMaxAchievements * kNameSize];
        if (!StatsPath(path, sizeof(path))) return false;
        size_t used = 0;
        for (int i = 0; i < m_count; ++i)
            if (m_achieved[i])
            {
                const size_t n = strlen(m_names[i]);
                if (used + n + 1 > sizeof(text)) break;
                memcpy(text + used, m_names[i], n);
                text[used + n] = '\n';
                used += n + 1;
            }
        return WriteWhole(path, text, used);
    }
    // The slot of a name; with add a new slot for a name not held yet. -1 when none.
    int Find(const char* name, bool add)
    {
        if (!name || strlen(name) >= size_t(kNameSize)) return -1;
        for (int i = 0; i < m_count; ++i)
            if (strcmp(m_names[i], name) == 0) return i;
        if (!add || m_count >= kMaxAchievements) return -1;
        strcpy(m_names[m_count], name);
        m_achieved[m_count] = false;
        m_requests[m_count] = 0;
        return m_count++;
    }

    char m_names[kMaxAchievements][kNameSize] = {};
    bool m_achieved[kMaxAchievements] = {};
    int m_requests[kMaxAchievements] = {};
    int m_count = 0;
};

class CNullRemoteStorage final : public ISteamRemoteStorage
{
  public:
    static constexpr int kFiles = 4;
    bool FileWrite(const char* name, const void* data, int32_t size) override
    {
        if (!name || !*name || strlen(name) >= sizeof(m_files[0].m_name) || size < 0 || size > kMaxFileSize ||
            (size > 0 && !data))
            return false;
        if (g_lan)
        {
            char path[1100];
            return FilePath(name, path, sizeof(path)) && WriteWhole(path, data, size_t(size));
        }
        SFile* file = Find(name);
        for (int i = 0; !file && i < kFiles; ++i)
            if (!m_files[i].m_name[0]) file = &m_files[i];
        if (!file) return false;
        CopyCut(file->m_name, sizeof(file->m_name), name);
        if (size) memcpy(file->m_data, data, size_t(size));
        file->m_size = size;
        return true;
    }
    int32_t FileRead(const char* name, void* data, int32_t size) override
    {
        if (g_lan)
        {
            char path[1100];
            if (!data || size <= 0 || !FilePath(name, path, sizeof(path))) return 0;
            const long got = ReadWhole(path, data, size_t(size), nullptr);
            return got < 0 ? 0 : int32_t(got);
        }
        SFile* file = Find(name);
        if (!file || !data || size <= 0) return 0;
        const int32_t n = size < file->m_size ? size : file->m_size;
        memcpy(data, file->m_data, size_t(n));
        return n;
    }
    int32_t GetFileSize(const char* name) override
    {
        if (g_lan)
        {
            char path[1100];
            long size = 0;
            if (!FilePath(name, path, sizeof(path)) || ReadWhole(path, nullptr, 0, &size) < 0) return 0;
            return size > kMaxFileSize ? kMaxFileSize : int32_t(size);
        }
        SFile* file = Find(name);
        return file ? file->m_size : 0;
    }

  private:
    // A remote file's path in the user data folder's "remote" folder. Only plain names
    // (letters, digits, '.', '_', '-', not starting with '.') name a file.
    static bool FilePath(const char* name, char* path, size_t size)
    {
        if (!name || !*name || name[0] == '.' || strlen(name) >= 128) return false;
        for (const char* c = name; *c; ++c)
            if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                  *c == '.' || *c == '_' || *c == '-'))
                return false;
        char folder[1024];
        if (!UserDataFolder(folder, int(sizeof(folder)))) return false;
        char remote[1040];
        snprintf(remote, sizeof(remote), "%s/remote", folder);
        MakeFolders(remote);
        return snprintf(path, size, "%s/%s", remote, name) < int(size);
    }
    struct SFile
    {
        char m_name[128];
        int32_t m_size;
        uint8_t m_data[kMaxFileSize];
    };
    SFile* Find(const char* name)
    {
        for (SFile& file : m_files)
            if (name && file.m_name[0] && strcmp(file.m_name, name) == 0) return &file;
        return nullptr;
    }
    SFile m_files[kFiles] = {};
};

CNullUserStats g_userStats;
CNullUser g_user;
CNullFriends g_friends;
CNullController g_controller;
CNullUtils g_utils;
CNullApps g_apps;
CNullRemoteStorage g_storage;
char g_persona[64] = "Player";
} // namespace

namespace steamnull
{
bool IsRunning()
{
    return g_running;
}
uint32_t Account()
{
    return g_account;
}
uint64_t UserId()
{
    return kUniverse | kIndividual | g_account;
}
uint64_t ServerId()
{
    return kUniverse | kGameServer | g_account;
}
const char* PersonaName()
{
    return g_persona;
}

void Post(bool gameServer, int32_t number, SteamAPICall_t call, const void* data, uint32_t size)
{
    SQueue& queue = gameServer ? g_serverQueue : g_clientQueue;
    if (queue.m_count >= kMaxEvents || size > sizeof(queue.m_events[0].m_data))
    {
        if (g_warningHook) g_warningHook(1, "event queue full: an event was dropped");
        return;
    }
    SEvent& event = queue.m_events[queue.m_count++];
    event.m_iNumber = number;
    event.m_call = call;
    event.m_uSize = size;
    if (size) memcpy(event.m_data, data, size);
}

SteamAPICall_t NewCall()
{
    return ++g_nextCall;
}

bool IsLan()
{
    return g_lan;
}

void Warn(const char* text)
{
    if (g_warningHook)
        g_warningHook(1, text);
    else if (g_pendingWarnings < kPendingWarnings && text)
        CopyCut(g_pending[g_pendingWarnings++], sizeof(g_pending[0]), text);
}

bool ParseSettings(const char* text, size_t size, const char* identity)
{
    g_settingCount = 0;
    bool inSection = !identity || !*identity;
    bool sectionFound = inSection;
    const char* end = text + size;
    for (const char* at = text; text && at < end;)
    {
        const char* stop = static_cast<const char*>(memchr(at, '\n', size_t(end - at)));
        if (!stop) stop = end;
        size_t length = size_t(stop - at);
        const char* line = at;
        at = stop + 1;
        if (length > 0 && line[length - 1] == '\r') --length;
        if (length == 0 || line[0] == '#') continue;
        if (line[0] == '[')
        {
            const char* close = static_cast<const char*>(memchr(line, ']', length));
            const size_t identityLength = identity ? strlen(identity) : 0;
            inSection = close && identity && size_t(close - line - 1) == identityLength &&
                        strncmp(line + 1, identity, identityLength) == 0;
            sectionFound = sectionFound || inSection;
            continue;
        }
        const char* equals = static_cast<const char*>(memchr(line, '=', length));
        if (!inSection || !equals || equals == line || g_settingCount >= kMaxSettings) continue;
        SSetting& setting = g_settings[g_settingCount];
        const size_t nameLength = size_t(equals - line);
        const size_t valueLength = length - nameLength - 1;
        // A name or value longer than any setting, or one holding a NUL, is passed over.
        if (nameLength >= sizeof(setting.m_name) || valueLength >= sizeof(setting.m_value) ||
            memchr(line, 0, length))
            continue;
        memcpy(setting.m_name, line, nameLength);
        setting.m_name[nameLength] = 0;
        memcpy(setting.m_value, equals + 1, valueLength);
        setting.m_value[valueLength] = 0;
        ++g_settingCount;
    }
    return sectionFound;
}

const char* Setting(const char* name)
{
    const char* value = getenv(name);
    if (value && *value) return value;
    for (int i = 0; i < g_settingCount; ++i)
        if (strcmp(g_settings[i].m_name, name) == 0) return g_settings[i].m_value;
    return nullptr;
}

int32_t CheckTicket(const void* ticket, int32_t length, uint64_t steamId)
{
    return CNullUser::steamnull_CheckTicket(ticket, length, steamId);
}
} // namespace steamnull

void SteamAPI_RegisterCallback(CCallbackBase* callback, int32_t number)
{
    Register(callback, number, 0);
}

void SteamAPI_UnregisterCallback(CCallbackBase* callback)
{
    for (SRegistration& reg : g_registrations)
        if (reg.m_pCallback == callback && reg.m_call == k_uAPICallInvalid) reg = SRegistration{};
}

void SteamAPI_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call)
{
    if (call != k_uAPICallInvalid) Register(callback, 0, call);
}

void SteamAPI_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call)
{
    for (SRegistration& reg : g_registrations)
        if (reg.m_pCallback == callback && reg.m_call == call) reg = SRegistration{};
}

bool SteamAPI_Init()
{
    const char* mode = getenv("QZT_STEAM_INIT");
    if (mode && strcmp(mode, "fail") == 0) return false;
    if (g_running) SteamAPI_Shutdown();
    if (!LoadSettings()) return false;
    const char* backend = Setting("QZT_STEAM_BACKEND");
    if (backend && *backend && strcmp(backend, "lan") != 0 && strcmp(backend, "null") != 0)
    {
        fprintf(stderr, "qzt: unknown platform backend \"%s\" (null or lan)\n", backend);
        return false;
    }
    g_lan = backend && strcmp(backend, "lan") == 0;
    const char* account = Setting("QZT_STEAM_ACCOUNT");
    char* end = nullptr;
    const unsigned long value = account && *account ? strtoul(account, &end, 10) : 1;
    g_account = (account && *account && (*end || value == 0 || value > 0xFFFFFFFFul)) ? 1 : uint32_t(value);
    const char* name = Setting("QZT_STEAM_NAME");
    CopyCut(g_persona, sizeof(g_persona), name && *name ? name : "Player");
    g_loggedOn = true;
    g_clientQueue.m_count = 0;
    g_serverQueue.m_count = 0;
    ResetNet();
    // Ticket serials start from the clock, so that a copy started again does not hand out
    // tickets a peer already saw.
    if (g_lan) g_ticketSerial = uint32_t(time(nullptr)) << 8;
    g_running = true;
    if (g_lan && !LanStart())
    {
        // No hook will come to take the warnings of the start: they go out here, first.
        for (int i = 0; i < g_pendingWarnings; ++i)
            fprintf(stderr, "qzt: %s\n", g_pending[i]);
        g_pendingWarnings = 0;
        fprintf(stderr, "qzt: the LAN platform backend could not open its sockets\n");
        g_running = false;
        g_lan = false;
        return false;
    }
    return true;
}

void SteamAPI_Shutdown()
{
    SteamGameServer_Shutdown();
    if (g_lan) LanStop();
    g_lan = false;
    g_running = false;
    g_clientQueue.m_count = 0;
    ResetNet();
}

void SteamAPI_RunCallbacks()
{
    if (!g_running) return;
    if (g_lan) LanPump();
    RunServerPings();
    Deliver(g_clientQueue, false);
}

bool SteamAPI_IsRunning()
{
    return g_running;
}
int32_t SteamAPI_GetHSteamPipe()
{
    return g_running ? 1 : 0;
}
void SteamAPI_SetWarningMessageHook(SteamAPIWarningMessageHook_t hook)
{
    g_warningHook = hook;
    // What was warned before a hook was there (the start-up's settings) reaches it now.
    if (hook)
        for (int i = 0; i < g_pendingWarnings; ++i)
            hook(1, g_pending[i]);
    if (hook) g_pendingWarnings = 0;
}

void SteamGameServer_RunCallbacks()
{
    if (IsGameServerRunning()) Deliver(g_serverQueue, true);
}

ISteamUser* SteamUser()
{
    return g_running ? &g_user : nullptr;
}
ISteamFriends* SteamFriends()
{
    return g_running ? &g_friends : nullptr;
}
ISteamUtils* SteamUtils()
{
    return g_running ? &g_utils : nullptr;
}
ISteamApps* SteamApps()
{
    return g_running ? &g_apps : nullptr;
}
ISteamUserStats* SteamUserStats()
{
    return g_running ? &g_userStats : nullptr;
}
ISteamRemoteStorage* SteamRemoteStorage()
{
    return g_running ? &g_storage : nullptr;
}
ISteamController* SteamController()
{
    return g_running ? &g_controller : nullptr;
}

void SteamNull_PostCallback(int32_t number, const void* data, uint32_t size)
{
    Post(false, number, k_uAPICallInvalid, data, size);
}

void SteamNull_PostServerCallback(int32_t number, const void* data, uint32_t size)
{
    Post(true, number, k_uAPICallInvalid, data, size);
}

void SteamNull_SetLoggedOn(bool on)
{
    g_loggedOn = on;
}

int SteamNullUserStats_GetUnlockRequests(const char* name)
{
    const int i = g_userStats.Find(name, false);
    return i >= 0 ? g_userStats.m_requests[i] : 0;
}

void SteamNullUserStats_Reset()
{
    g_userStats.m_count = 0;
}

uint32_t SteamNullFriends_GetOverlayCount()
{
    return g_overlay.m_count;
}

bool SteamNullFriends_GetLastOverlay(const char** dialog, uint64_t* user)
{
    if (!g_overlay.m_count) return false;
    if (dialog) *dialog = g_overlay.m_dialog;
    if (user) *user = g_overlay.m_user;
    return true;
}

void SteamNullFriends_Reset()
{
    g_overlay = SOverlayRecord{};
}

void SteamNullController_SetCount(int count)
{
    g_controller.m_count =
        count < 0 ? 0
                  : (count > ISteamController::kMaxControllers ? ISteamController::kMaxControllers : count);
}

static bool ControllerIndexOk(int controller, int action, int actions)
{
    return controller >= 0 && controller < ISteamController::kMaxControllers && action >= 0 &&
           action < actions;
}

void SteamNullController_SetDigital(int controller, int action, bool on)
{
    if (!ControllerIndexOk(controller, action, ISteamController::kDigitalActions)) return;
    g_controller.m_digital[controller][action] = on;
    g_controller.m_digitalActive[controller][action] = true;
}

void SteamNullController_SetDigitalInactive(int controller, int action, bool state)
{
    if (!ControllerIndexOk(controller, action, ISteamController::kDigitalActions)) return;
    g_controller.m_digital[controller][action] = state;
    g_controller.m_digitalActive[controller][action] = false;
}

void SteamNullController_SetAnalog(int controller, int action, float x, float y)
{
    if (!ControllerIndexOk(controller, action, ISteamController::kAnalogActions)) return;
    g_controller.m_analog[controller][action][0] = x;
    g_controller.m_analog[controller][action][1] = y;
}

void SteamNullController_Reset()
{
    g_controller = CNullController{};
}
