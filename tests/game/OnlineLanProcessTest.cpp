// Copies of the program on the LAN backend of the platform layer, on loopback, each with
// an identity of its own: one hosts through the campaign lobby and the game options, the
// others find it with a quick match and join; through the join screen's ready marks and
// the host's start all go into play. Their status lines ("online=<bits>:<players>")
// show the players each end holds. Each test gets its own lobby directory port and user
// folders, so that runs of other build trees beside it meet nobody.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <arpa/inet.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "steam/SteamLanWire.h"
#include "support/FreePort.h"
#include "support/TestDeadline.h"

namespace
{
// Generous: the copies run paced to the wall clock, and a busy host slows their frames;
// the wait grows with the host's load.
const double kWaitSeconds = ScaledSeconds(90.0);

void WriteText(const std::string& path, const std::string& text)
{
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);
}

// Asks the lobby directory on the port which lobbies it holds, as a copy of the LAN
// backend would (a hello, then a list without filters); 0 when none answered within the
// time-out. The lobby owned by the given account is returned.
uint64_t FindLobbyOf(uint16_t port, uint32_t ownerAccount, double seconds)
{
    using namespace steamlan;
    const uint64_t self = (1ull << 56) | (1ull << 52) | (1ull << 32) | 299u;
    const uint64_t owner = (1ull << 56) | (1ull << 52) | (1ull << 32) | ownerAccount;
    const int sock = socket(AF_INET, SOCK_DGRAM, 0);
    if (sock < 0) return 0;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sockaddr_in to = at;
    to.sin_port = htons(port);
    uint64_t found = 0;
    if (bind(sock, reinterpret_cast<const sockaddr*>(&at), sizeof(at)) == 0)
    {
        fcntl(sock, F_SETFL, fcntl(sock, F_GETFL) | O_NONBLOCK);
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        uint64_t call = 1;
        uint64_t token = 0; // from the hello's answer; the list needs it
        while (!found && std::chrono::steady_clock::now() < until)
        {
            uint8_t out[128];
            CWriter hello(out, sizeof(out));
            WriteHeader(hello, kHello, 0, self);
            hello.U16(1); // a link port is required, though nothing links to it
            hello.Text("probe", kNameSize);
            sendto(sock, out, hello.Size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
            CWriter list(out, sizeof(out));
            WriteHeader(list, kList, ++call, self);
            list.U8(0);
            list.Bytes(&token, kTokenSize);
            sendto(sock, out, list.Size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
            usleep(200000);
            uint8_t buffer[kMaxDatagram];
            ForEachDatagram(sock, buffer,
                            [&](const uint8_t* bytes, size_t size, uint32_t, uint16_t)
                            {
                                CReader r(bytes, size);
                                if (r.U32() != kMagic) return;
                                const uint8_t type = r.U8();
                                r.U64();
                                r.U64();
                                if (type == kHelloAck && size == kHeaderSize + 4 + kTokenSize)
                                    memcpy(&token, bytes + kHeaderSize + 4, kTokenSize);
                                if (type != kState) return;
                                SLanLobby lobby;
                                if (ReadLobby(r, lobby) && lobby.m_owner == owner) found = lobby.m_id;
                            });
        }
    }
    close(sock);
    return found;
}

std::string ReadText(const std::string& path)
{
    std::string text;
    if (FILE* file = fopen(path.c_str(), "rb"))
    {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
            text.append(buffer, n);
        fclose(file);
    }
    return text;
}

// One running copy: its status lines as they come.
class CCopy
{
  public:
    CCopy() = default;
    CCopy(const CCopy&) = delete;
    CCopy& operator=(const CCopy&) = delete;
    ~CCopy() { Stop(); }

    bool Start(const std::string& exe, const std::vector<std::string>& env,
               const std::vector<std::string>& args, const std::string& errPath)
    {
        int pipes[2], input[2];
        if (pipe(pipes) != 0) return false;
        if (pipe(input) != 0) return false;
        m_pid = fork();
        if (m_pid < 0) return false;
        if (m_pid == 0)
        {
            dup2(input[0], 0);
            close(input[0]);
            close(input[1]);
            dup2(pipes[1], 1);
            const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err >= 0) dup2(err, 2);
            close(pipes[0]);
            close(pipes[1]);
            for (const std::string& setting : env)
                putenv(const_cast<char*>(setting.c_str()));
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(exe.c_str()));
            for (const std::string& arg : args)
                argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
        close(pipes[1]);
        close(input[0]);
        m_in = input[1];
        m_fd = pipes[0];
        fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK);
        return true;
    }

    // Lines for a copy started with "--input -": each reaches the copy's null pads as soon
    // as it arrives.
    void Send(const std::string& lines)
    {
        if (m_in >= 0 && write(m_in, lines.data(), lines.size()) != ssize_t(lines.size()))
            ADD_FAILURE() << lines;
    }

    // Takes what the copy printed since the last call.
    void Pump()
    {
        if (m_fd < 0) return;
        char buffer[4096];
        for (;;)
        {
            const ssize_t n = read(m_fd, buffer, sizeof(buffer));
            if (n <= 0) break;
            m_partial.append(buffer, size_t(n));
        }
        for (size_t end; (end = m_partial.find('\n')) != std::string::npos;)
        {
            m_lines.push_back(m_partial.substr(0, end));
            m_partial.erase(0, end + 1);
        }
    }

    void Stop()
    {
        if (m_pid > 0)
        {
            kill(m_pid, SIGTERM);
            int status = 0;
            for (int i = 0; i < 100 && waitpid(m_pid, &status, WNOHANG) == 0; ++i)
                usleep(50000);
            if (waitpid(m_pid, &status, WNOHANG) == 0)
            {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
            }
            m_pid = -1;
        }
        Pump();
        if (m_fd >= 0) close(m_fd);
        if (m_in >= 0) close(m_in);
        m_fd = m_in = -1;
    }

    // Ends the copy at once, as a crash or a pulled cable would: it says goodbye to nobody.
    void Kill()
    {
        if (m_pid <= 0) return;
        kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
    // The status lines printed so far.
    std::vector<std::string> StatusLines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : m_lines)
            if (line.find(" online=") != std::string::npos) lines.push_back(line);
        return lines;
    }

    // The last status line (empty before the first).
    std::string Last() const
    {
        for (size_t i = m_lines.size(); i-- > 0;)
            if (m_lines[i].find(" online=") != std::string::npos) return m_lines[i];
        return "";
    }
    // Whether the last status line holds every one of the texts.
    bool LastHas(std::initializer_list<const char*> texts) const
    {
        const std::string last = Last();
        for (const char* text : texts)
            if (last.find(text) == std::string::npos) return false;
        return !last.empty();
    }
    // The player count of the last status line, -1 before the first.
    int Players() const
    {
        const std::string last = Last();
        const size_t at = last.find(" online=");
        if (at == std::string::npos) return -1;
        const size_t colon = last.find(':', at);
        return colon == std::string::npos ? -1 : std::atoi(last.c_str() + colon + 1);
    }
    // The last online report line ("qzt: net players=... members=... authenticated=..."),
    // empty before the first.
    std::string Net() const
    {
        for (size_t i = m_lines.size(); i-- > 0;)
            if (m_lines[i].rfind("qzt: net ", 0) == 0) return m_lines[i];
        return "";
    }
    // The "players=" field of the last report.
    std::string NetPlayers() const
    {
        const std::string net = Net();
        const size_t at = net.find("players=");
        if (at == std::string::npos) return "";
        const size_t end = net.find(' ', at);
        return net.substr(at + 8, end == std::string::npos ? std::string::npos : end - at - 8);
    }
    // The player ids of the last report ("0,1" for "0:Ann,1:Bob").
    std::string NetIds() const
    {
        std::string ids;
        const std::string players = NetPlayers();
        for (size_t at = 0; at < players.size();)
        {
            const size_t colon = players.find(':', at);
            if (colon == std::string::npos) break;
            ids += (ids.empty() ? "" : ",") + players.substr(at, colon - at);
            const size_t comma = players.find(',', colon);
            at = comma == std::string::npos ? players.size() : comma + 1;
        }
        return ids;
    }
    // Every "sync=FRAME:SUM" of the reports so far: the checksums this copy sent, by input
    // frame.
    std::map<int, std::string> Syncs(size_t fromLine = 0) const
    {
        std::map<int, std::string> syncs;
        for (size_t i = fromLine; i < m_lines.size(); ++i)
        {
            const std::string& line = m_lines[i];
            const size_t at = line.rfind(" sync=");
            if (line.rfind("qzt: net ", 0) != 0 || at == std::string::npos) continue;
            const size_t colon = line.find(':', at);
            if (colon == std::string::npos) continue;
            const size_t end = line.find(' ', colon);
            syncs[std::atoi(line.c_str() + at + 6)] =
                line.substr(colon + 1, end == std::string::npos ? std::string::npos : end - colon - 1);
        }
        return syncs;
    }
    // How many lines the copy printed so far: a mark for Syncs.
    size_t LineCount() const { return m_lines.size(); }
    const std::vector<std::string>& Lines() const { return m_lines; }
    std::string Log() const
    {
        std::string text;
        for (const std::string& line : m_lines)
            text += line + "\n";
        return text;
    }

  private:
    pid_t m_pid = -1;
    int m_fd = -1;
    int m_in = -1; // the copy's standard input
    std::string m_partial;
    std::vector<std::string> m_lines;
};

class OnlineLanProcessTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        char folder[] = "/tmp/qzt_online_lan_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        m_exe = m_folder + "/qzt_online_" + std::to_string(getpid());
        ASSERT_EQ(system(("cp '" QZT_EXE "' '" + m_exe + "'").c_str()), 0);
        // A directory port of this run's own, away from the default one.
        m_port = testsupport::FreeDirectoryPortForThisProcess();
        ASSERT_NE(m_port, 0);
        std::string ini;
        for (int i = 0; i < 3; ++i)
            ini += "[" + std::string(kIdentities[i]) +
                   "]\nQZT_STEAM_BACKEND=lan\nQZT_STEAM_ACCOUNT=" + std::to_string(201 + i) +
                   "\nQZT_STEAM_NAME=" + kNames[i] + "\n";
        WriteText(m_folder + "/identities.ini", ini);
        // From the campaign lobby (opened by the command line; it starts the session
        // itself): for the host "Create a match" (up from the quick match) and the game
        // options' create; for a joiner the quick match and the player game options'
        // search. Then, for the game into play, a joiner's ready mark on the join screen
        // (a second accept keeps it) and the host's start, pressed again in case the first
        // came before everyone was ready.
        const std::string host =
            "200 pad0 dpad_up 1\n204 pad0 dpad_up 0\n260 pad0 a 1\n264 pad0 a 0\n460 pad0 a 1\n"
            "464 pad0 a 0\n";
        const std::string join = "60 pad0 a 1\n64 pad0 a 0\n240 pad0 a 1\n244 pad0 a 0\n";
        WriteText(m_folder + "/host.txt", host);
        WriteText(m_folder + "/join.txt", join);
        WriteText(m_folder + "/host_start.txt", host + "3000 pad0 a 1\n3004 pad0 a 0\n3600 pad0 a 1\n"
                                                       "3604 pad0 a 0\n4200 pad0 a 1\n4204 pad0 a 0\n");
        WriteText(m_folder + "/join_ready.txt", join + "900 pad0 a 1\n904 pad0 a 0\n1100 pad0 a 1\n"
                                                       "1104 pad0 a 0\n1300 pad0 a 1\n1304 pad0 a 0\n");
        // A copy gone early must not end the test with its input pipe.
        signal(SIGPIPE, SIG_IGN);
        // A new user's road: A on the start screen, then A on the licence.
        WriteText(m_folder + "/road.txt", "800 pad0 a 1\n804 pad0 a 0\n1400 pad0 a 1\n1404 pad0 a 0\n");
    }
    void TearDown() override
    {
        for (CCopy& copy : m_copies)
            copy.Stop();
        if (HasFailure())
            for (int i = 0; i < 3; ++i)
                ADD_FAILURE() << kIdentities[i] << ":\n"
                              << m_copies[i].Log() << ReadText(m_folder + "/user_" + kIdentities[i] + ".err");
        EXPECT_EQ(system(("rm -rf '" + m_folder + "'").c_str()), 0);
    }

    // Starts copy i with an input script and further arguments.
    // A pair of the playthrough roads ("NAME.host.txt", "NAME.join.txt"): the host first,
    // the joiner a second later, as `./x reach` starts them.
    void StartRoadPair(const std::string& name)
    {
        StartCopy(0, (std::string(QZT_PLAYTHROUGH_DIR "/") + name + ".host.txt").c_str(), {});
        usleep(1000000);
        StartCopy(1, (std::string(QZT_PLAYTHROUGH_DIR "/") + name + ".join.txt").c_str(), {});
    }

    void StartCopy(int i, const char* input, const std::vector<std::string>& more)
    {
        const std::string user = m_folder + "/user_" + kIdentities[i];
        ASSERT_EQ(mkdir(user.c_str(), 0755), 0);
        const std::vector<std::string> env = {
            "QZT_USER_DATA=" + user,
            "QZT_STEAM_SETTINGS=" + m_folder + "/identities.ini",
            std::string("QZT_STEAM_IDENTITY=") + kIdentities[i],
            "QZT_STEAM_DIRECTORY=127.0.0.1:" + std::to_string(m_port),
        };
        std::vector<std::string> args = {
            "--data",
            QZT_DATA_DIR,
            "--headless",
            "--seconds",
            "600",
            "--input",
            std::string(input) == "-" || input[0] == '/' ? std::string(input) : m_folder + "/" + input};
        args.insert(args.end(), more.begin(), more.end());
        ASSERT_TRUE(m_copies[i].Start(m_exe, env, args, user + ".err"));
    }

    // Waits (reading every copy) until the condition holds; false after the time-out.
    bool WaitFor(const std::function<bool()>& condition, double seconds = kWaitSeconds)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until)
        {
            for (CCopy& copy : m_copies)
                copy.Pump();
            if (condition()) return true;
            usleep(50000);
        }
        return false;
    }

    // The host's start on its host screen, again every few seconds once the joiner is in
    // its game (a start before the joiner's ready mark opens a notice, which the next
    // press closes), until both copies play.
    bool StartUntilBothPlay(CCopy& host, const std::function<bool()>& bothPlay);
    // START in play, again every few seconds, until the copy's pause menu shows.
    bool OpenPauseMenu(CCopy& copy);
    bool BothLeaveThePause(CCopy& host, CCopy& joiner, const char* zone);
    // Copies 0 (host) and 1 (joiner) following their standard input, from the campaign
    // lobby by the scripted presses into the demo zone, both in one two-player game.
    bool BothIntoPlayFromTheirStandardInput();

    static constexpr const char* kIdentities[3] = {"alpha", "beta", "gamma"};
    static constexpr const char* kNames[3] = {"Alpha", "Beta", "Gamma"};
    std::string m_folder;
    std::string m_exe;
    int m_port = 0;
    CCopy m_copies[3];
};

// The host through the campaign lobby and the game options; a joiner by a quick match
// from the campaign lobby and the player game options; a third copy started with "+connect_lobby <the host's
// lobby id>" that passes its start and main menus and joins by id. Every end holds the three players; when
// the quick-match joiner leaves with "mainmenuexit 1", the two others hold two.
TEST_F(OnlineLanProcessTest, AHostAQuickMatchAndAJoinByIdHoldOneGameAndALeaverIsGoneOnBothOthers)
{
    CCopy& host = m_copies[0];
    CCopy& first = m_copies[1];
    CCopy& second = m_copies[2];
    StartCopy(0, "host.txt", {"--exec", "openmenu campaign_lobby"});
    ASSERT_TRUE(WaitFor([&] { return host.LastHas({" menu=host ", ":1 "}); }));

    // About 30 s of its own frames after it started, the quick-match joiner leaves.
    StartCopy(1, "join.txt", {"--exec", "openmenu campaign_lobby; delayedcommand 3600 mainmenuexit 1"});
    ASSERT_TRUE(WaitFor([&] { return host.Players() == 2 && first.Players() == 2; }));
    EXPECT_TRUE(first.LastHas({" menu=join "}));
    // Players 0 and 1 with the same names on both ends; the host's lobby holds both
    // members and its game server two authenticated clients.
    EXPECT_TRUE(WaitFor([&] { return host.NetIds() == "0,1" && first.NetPlayers() == host.NetPlayers(); }))
        << host.Net() << "\n"
        << first.Net();
    EXPECT_TRUE(WaitFor([&] { return host.Net().find(" members=2 authenticated=2") != std::string::npos; }))
        << host.Net();

    // The start-up screens, the start screen and the licence of a new user, then the
    // join flow; no console line, which would skip the screens.
    const uint64_t lobby = FindLobbyOf(uint16_t(m_port), 201, kWaitSeconds);
    ASSERT_NE(lobby, 0u);
    StartCopy(2, "road.txt", {"+connect_lobby", std::to_string(lobby)});
    ASSERT_TRUE(
        WaitFor([&] { return host.Players() == 3 && first.Players() == 3 && second.Players() == 3; }));
    // The online start of the main menu hands the join to the campaign lobby, whose
    // joined game opens the join screen.
    EXPECT_TRUE(WaitFor([&] { return second.LastHas({" menu=join "}); }));
    EXPECT_TRUE(WaitFor(
        [&]
        {
            return host.NetIds() == "0,1,2" && first.NetPlayers() == host.NetPlayers() &&
                   second.NetPlayers() == host.NetPlayers();
        }))
        << host.Net() << "\n"
        << first.Net() << "\n"
        << second.Net();

    ASSERT_TRUE(WaitFor([&] { return first.LastHas({" menu=main ", ":0 "}); }));
    EXPECT_TRUE(WaitFor([&] { return host.Players() == 2 && second.Players() == 2; }));
    EXPECT_TRUE(host.LastHas({" menu=host "}));
    EXPECT_TRUE(WaitFor([&] { return host.NetIds() == "0,2" && second.NetPlayers() == host.NetPlayers(); }))
        << host.Net() << "\n"
        << second.Net();
}

// The road through the screens into play: the host from the campaign lobby to the game
// options and its waiting room, two joiners by quick match to the join screen, where they
// mark themselves ready; the host's start takes all three into the demo zone, each in
// the online game with its network menu flow (state bits 2 and 4) and three players.
TEST_F(OnlineLanProcessTest, TheScreensTakeAHostAndTwoJoinersIntoOneGame)
{
    CCopy& host = m_copies[0];
    StartCopy(0, "host_start.txt", {"--exec", "openmenu campaign_lobby"});
    ASSERT_TRUE(WaitFor([&] { return host.LastHas({" menu=host ", ":1 "}); }));
    StartCopy(1, "join_ready.txt", {"--exec", "openmenu campaign_lobby"});
    // The second joiner leaves during play, about 45 s of its own frames after it started.
    StartCopy(2, "join_ready.txt", {"--exec", "openmenu campaign_lobby; delayedcommand 5400 mainmenuexit 1"});
    ASSERT_TRUE(WaitFor(
        [&]
        {
            return host.Players() == 3 && m_copies[1].LastHas({" menu=join ", ":3 "}) &&
                   m_copies[2].LastHas({" menu=join ", ":3 "});
        }));
    // Bits 2 and 4 with three players, in the demo zone.
    const auto inPlay = [](const CCopy& copy)
    {
        const std::string last = copy.Last();
        const size_t at = last.find(" online=");
        const int bits = at == std::string::npos ? 0 : std::atoi(last.c_str() + at + 8);
        return copy.LastHas({" zone=demo_zone ", " menu=- "}) && copy.Players() == 3 && (bits & 6) == 6;
    };
    ASSERT_TRUE(WaitFor([&] { return inPlay(host) && inPlay(m_copies[1]) && inPlay(m_copies[2]); }));
    // Lock-step play runs on: the game clock of every copy (the status line's seconds,
    // set back to 1 s at the start) passes ten seconds with the three players still in
    // the game, whose desync detection would have dropped a copy that went its own way.
    const auto played = [&](const CCopy& copy)
    { return inPlay(copy) && std::atoi(copy.Last().c_str() + 5) >= 11; };
    ASSERT_TRUE(WaitFor([&] { return played(host) && played(m_copies[1]) && played(m_copies[2]); }));
    // The copies print their reports at the same seconds of the game clock, which steps
    // alike on each: the checksums they sent for the same frames are the same.
    int common = 0;
    for (const auto& [frame, sum] : host.Syncs())
        if (m_copies[1].Syncs().count(frame) && m_copies[2].Syncs().count(frame))
        {
            ++common;
            EXPECT_EQ(m_copies[1].Syncs().at(frame), sum) << frame;
            EXPECT_EQ(m_copies[2].Syncs().at(frame), sum) << frame;
        }
    EXPECT_GE(common, 3);

    // The leaver is back in the main menu outside any session; the two others hold two
    // players, still in the online game, and their clocks go on.
    // The leave comes at a frame count, and lock-step frames run at the slowest copy's pace:
    // on a slow host it can take longer than one step's usual bound.
    ASSERT_TRUE(WaitFor(
        [&] {
            return m_copies[2].LastHas({" menu=main ", " online=0:0 "});
        },
        3 * kWaitSeconds));
    const auto playsOnWithTwo = [](const CCopy& copy)
    {
        const std::string last = copy.Last();
        const size_t at = last.find(" online=");
        const int bits = at == std::string::npos ? 0 : std::atoi(last.c_str() + at + 8);
        return copy.LastHas({" zone=demo_zone "}) && copy.Players() == 2 && (bits & 2) == 2;
    };
    ASSERT_TRUE(WaitFor([&] { return playsOnWithTwo(host) && playsOnWithTwo(m_copies[1]); }));
    const int hostSecond = std::atoi(host.Last().c_str() + 5);
    const int joinerSecond = std::atoi(m_copies[1].Last().c_str() + 5);
    EXPECT_TRUE(WaitFor(
        [&]
        {
            return playsOnWithTwo(host) && playsOnWithTwo(m_copies[1]) &&
                   std::atoi(host.Last().c_str() + 5) >= hostSecond + 3 &&
                   std::atoi(m_copies[1].Last().c_str() + 5) >= joinerSecond + 3;
        }));
}
} // namespace

namespace
{
// The frames after `after` for which both copies sent a checksum, each pair expected
// equal.
int AgreeingSyncs(const CCopy& host, const CCopy& joiner, int after)
{
    int common = 0;
    const std::map<int, std::string> theirs = joiner.Syncs();
    for (const auto& [frame, sum] : host.Syncs())
        if (frame > after && theirs.count(frame))
        {
            ++common;
            EXPECT_EQ(theirs.at(frame), sum) << frame;
        }
    return common;
}

// Both copies' last status and online report lines.
std::string Both(const CCopy& host, const CCopy& joiner)
{
    return "host:   " + host.Last() + "\n        " + host.Net() + "\njoiner: " + joiner.Last() +
           "\n        " + joiner.Net() + "\n";
}

// The status line's value of a field ("zone=", "heroes=", "online="), empty without it.
std::string Field(const std::string& line, const char* name)
{
    const size_t at = line.find(std::string(" ") + name);
    if (at == std::string::npos) return "";
    const size_t from = at + 1 + std::strlen(name);
    const size_t end = line.find(' ', from);
    return line.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// The last status line shows the zone (" zone=NAME "), two players and the online game
// running (session bits 2 and 4).
bool InTwoPlayerGame(const CCopy& copy, const char* zone)
{
    const int bits = std::atoi(Field(copy.Last(), "online=").c_str());
    return copy.LastHas({zone}) && copy.Players() == 2 && (bits & 6) == 6;
}
// A press of a pad button on a copy that follows its standard input: down for a few
// frames, then up, then a pause for the menus to take it.
void Press(CCopy& copy, const char* button, int heldMs = 80)
{
    copy.Send(std::string("0 pad0 ") + button + " 1\n");
    usleep(useconds_t(heldMs) * 1000);
    copy.Send(std::string("0 pad0 ") + button + " 0\n");
    usleep(400000);
}

} // namespace

bool OnlineLanProcessTest::StartUntilBothPlay(CCopy& host, const std::function<bool()>& bothPlay)
{
    auto next = std::chrono::steady_clock::now();
    return WaitFor(
        [&]
        {
            if (bothPlay()) return true;
            if (host.LastHas({" menu=host ", ":2 "}) && std::chrono::steady_clock::now() >= next)
            {
                Press(host, "a");
                next = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            }
            return false;
        },
        3 * kWaitSeconds);
}

bool OnlineLanProcessTest::BothIntoPlayFromTheirStandardInput()
{
    CCopy& host = m_copies[0];
    CCopy& joiner = m_copies[1];
    StartCopy(0, "-", {"--exec", "openmenu campaign_lobby"});
    host.Send(ReadText(m_folder + "/host.txt"));
    if (!WaitFor([&] { return host.LastHas({" menu=host ", ":1 "}); })) return false;
    StartCopy(1, "-", {"--exec", "openmenu campaign_lobby"});
    joiner.Send(ReadText(m_folder + "/join_ready.txt"));
    const auto inPlay = [](const CCopy& copy) { return InTwoPlayerGame(copy, " zone=demo_zone "); };
    return StartUntilBothPlay(host,
                              [&] { return inPlay(host) && inPlay(joiner) && host.LastHas({" menu=- "}); });
}

// Both copies leave their menus and the pause and play on (each in `zone`), a press a copy
// missed given again every five seconds: START on a team menu, B on a pause menu.
bool OnlineLanProcessTest::BothLeaveThePause(CCopy& host, CCopy& joiner, const char* zone)
{
    auto nextTry = std::chrono::steady_clock::now();
    return WaitFor(
        [&]
        {
            if (host.LastHas({" menu=- "}) && joiner.LastHas({" menu=- "}) && InTwoPlayerGame(host, zone) &&
                InTwoPlayerGame(joiner, zone) && Field(host.Net(), "paused=") == "-" &&
                Field(joiner.Net(), "paused=") == "-")
                return true;
            if (std::chrono::steady_clock::now() < nextTry) return false;
            for (CCopy* copy : {&joiner, &host})
            {
                if (copy->LastHas({" menu=team "}))
                    Press(*copy, "start", 250);
                else if (copy->LastHas({" menu=pda "}))
                    Press(*copy, "b");
                else
                    continue;
                usleep(1500000);
            }
            nextTry = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            return false;
        },
        2 * kWaitSeconds);
}

bool OnlineLanProcessTest::OpenPauseMenu(CCopy& copy)
{
    return WaitFor(
        [&]
        {
            if (copy.LastHas({" menu=pda "})) return true;
            Press(copy, "start", 200);
            usleep(3000000);
            return false;
        },
        2 * kWaitSeconds);
}

// Two copies in one online game: the joiner opens its pause menu with START in play and
// takes its team option (down, accept), which asks every machine to pause: both copies
// open the team menu in the network menu pause with the same session bits and two
// players, and on both every player carries the menu-pause flag. The joiner changes its
// hero's outfit there; both confirm the team, go back to the pause menu and leave it, and
// play goes on in step on both.
TEST_F(OnlineLanProcessTest, TheJoinersTeamOptionTakesBothCopiesIntoTheTeamMenuAndBackIntoPlay)
{
    CCopy& host = m_copies[0];
    CCopy& joiner = m_copies[1];
    // Into play by the screens' scripted presses, which the copies read from their
    // standard input; in play every press waits for what the status lines show, since a
    // copy waiting for the other's input frames does not see a press it misses.
    const auto inPlay = [](const CCopy& copy) { return InTwoPlayerGame(copy, " zone=demo_zone "); };
    ASSERT_TRUE(BothIntoPlayFromTheirStandardInput()) << Both(host, joiner);
    const std::string heroes = Field(host.Last(), "heroes=");
    // The joiner's START until its pause menu shows, then down to the team option.
    ASSERT_TRUE(OpenPauseMenu(joiner)) << joiner.Last();
    usleep(1000000);
    Press(joiner, "dpad_dn");
    Press(joiner, "a");
    // Both hold the team menu in the pause; the online reports name both players paused.
    ASSERT_TRUE(WaitFor(
        [&]
        {
            return host.LastHas({" menu=team "}) && joiner.LastHas({" menu=team "}) && inPlay(host) &&
                   inPlay(joiner) && Field(host.Net(), "paused=") == "0,1" &&
                   Field(joiner.Net(), "paused=") == "0,1";
        },
        2 * kWaitSeconds))
        << Both(host, joiner);
    std::printf("%s", Both(host, joiner).c_str());
    EXPECT_EQ(Field(host.Last(), "online="), Field(joiner.Last(), "online="));
    EXPECT_EQ(Field(host.Last(), "zone="), Field(joiner.Last(), "zone="));
    EXPECT_EQ(Field(host.Last(), "heroes="), heroes);
    EXPECT_EQ(Field(joiner.Last(), "heroes="), heroes);
    // The zone change halted the session for its load, so the joiner's player holds a local
    // player slot on both copies, and the copies stayed in step: the checksums they sent for
    // the same frames are the same.
    EXPECT_EQ(Field(host.Last(), "players="), "2");
    EXPECT_EQ(Field(joiner.Last(), "players="), "2");
    EXPECT_GE(AgreeingSyncs(host, joiner, -1), 1);

    // The joiner's hero takes its fourth outfit (the one every new game unlocks) in the
    // team menu: the hero panels, two pages on to the outfits, down to the fourth and
    // choose it. The host's copy of that hero takes it too. Each press waits for the
    // joiner to play a second of its own frames after the one before: a copy on a loaded
    // machine plays the panels' moves slower than the wall's clock, and a press during a
    // move is not taken.
    const auto frames = [](const CCopy& copy) { return std::atoi(Field(copy.Last(), "frames=").c_str()); };
    for (const char* button : {"y", "dpad_rt", "dpad_rt", "dpad_dn", "dpad_dn", "dpad_dn", "a"})
    {
        const int pressedAt = frames(joiner);
        Press(joiner, button);
        WaitFor([&] { return frames(joiner) >= pressedAt + 120; }, 10.0);
    }
    ASSERT_TRUE(WaitFor(
        [&]
        {
            return Field(host.Net(), "outfits=").find("1:3") != std::string::npos &&
                   Field(joiner.Net(), "outfits=") == Field(host.Net(), "outfits=");
        },
        2 * kWaitSeconds))
        << host.Net() << "\n"
        << joiner.Net();
    EXPECT_TRUE(host.LastHas({" menu=team "}));
    // Both confirm the team (the joiner back to the overview first, then START on each):
    // the host collects the hero sheets, its upkeep injects the menu buttons, and both
    // leave the pause (B in the pause menu) and play on with the same heroes. A press a
    // copy missed is given again.
    Press(joiner, "b");
    ASSERT_TRUE(BothLeaveThePause(host, joiner, " zone=demo_zone ")) << Both(host, joiner);
    std::printf("%s", Both(host, joiner).c_str());
    EXPECT_EQ(Field(host.Last(), "heroes="), heroes);
    EXPECT_EQ(Field(joiner.Last(), "heroes="), heroes);
    // Play goes on in step: both clocks pass ten more seconds in the game, and the checksums
    // sent for the frames after the pause agree.
    const int resumed = std::atoi(host.Last().c_str() + 5);
    const int pausedFrame = host.Syncs().rbegin()->first;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            return inPlay(host) && inPlay(joiner) && std::atoi(host.Last().c_str() + 5) >= resumed + 10 &&
                   std::atoi(joiner.Last().c_str() + 5) >= resumed + 10;
        }))
        << host.Last() << "\n"
        << joiner.Last();
    std::printf("%s", Both(host, joiner).c_str());
    EXPECT_GE(AgreeingSyncs(host, joiner, pausedFrame), 3);
}

namespace
{
// On a game options screen, from its last item: up to the match type (the given number
// of steps: the player game options skip their disabled invite slots), its popup's first
// choice ("Against each other"), and down to the last item again, which is accepted.
void ChooseAgainstEachOther(CCopy& copy, int steps)
{
    for (int i = 0; i < steps; ++i)
        Press(copy, "dpad_up");
    Press(copy, "a");
    usleep(600000);
    Press(copy, "dpad_up");
    Press(copy, "a");
    for (int i = 0; i < steps; ++i)
        Press(copy, "dpad_dn");
    Press(copy, "a");
}
} // namespace

// Two copies driven live through their standard input into a competitive online game:
// the host chooses "Against each other" on the game options, the joiner the same match
// type on the player game options (its quick match finds only such games), and both go
// into play with two players. The host's recall from its pause menu opens the return
// portal on both copies; once both have left the pause menu, the host's hero uses the
// portal, and both copies go to the hub and play on there in step. The hub's stair takes
// both to the stage, where the players fight until the show's mission ends with the way
// back to the hub: the loading screen shows the same results on both, and the host's
// continue takes both on.
TEST_F(OnlineLanProcessTest, ACompetitiveGameTakesBothCopiesThroughTheRecallTheStairAndTheStagesResults)
{
    CCopy& host = m_copies[0];
    CCopy& joiner = m_copies[1];
    StartCopy(0, "-", {"--exec", "openmenu campaign_lobby"});
    // The campaign lobby's "Create a match" and, on the game options, the match type
    // "Against each other" (its popup's first choice) before "Create".
    ASSERT_TRUE(WaitFor([&] { return host.LastHas({" menu=campaign_lobby "}); })) << host.Last();
    Press(host, "dpad_up");
    Press(host, "a");
    ASSERT_TRUE(WaitFor([&] { return host.LastHas({" menu=game_options "}); })) << host.Last();
    ChooseAgainstEachOther(host, 3);
    ASSERT_TRUE(WaitFor([&] { return host.LastHas({" menu=host ", ":1 "}); })) << host.Last();
    // The joiner: the quick match, the same match type on the player game options,
    // "Search", then its ready mark on the join screen (a second accept keeps it).
    StartCopy(1, "-", {"--exec", "openmenu campaign_lobby"});
    ASSERT_TRUE(WaitFor([&] { return joiner.LastHas({" menu=campaign_lobby "}); })) << joiner.Last();
    Press(joiner, "a");
    ASSERT_TRUE(WaitFor([&] { return joiner.LastHas({" menu=player_game_options "}); })) << joiner.Last();
    ChooseAgainstEachOther(joiner, 2);
    ASSERT_TRUE(WaitFor([&] { return joiner.LastHas({" menu=join "}); })) << joiner.Last();
    Press(joiner, "a");
    Press(joiner, "a");
    const auto inPlay = [](const CCopy& copy, const char* zone)
    { return InTwoPlayerGame(copy, zone) && copy.LastHas({" menu=- "}); };
    ASSERT_TRUE(StartUntilBothPlay(
        host, [&] { return inPlay(host, " zone=demo_zone ") && inPlay(joiner, " zone=demo_zone "); }))
        << Both(host, joiner);
    std::printf("%s", Both(host, joiner).c_str());
    EXPECT_EQ(Field(host.Last(), "online="), Field(joiner.Last(), "online="));
    EXPECT_EQ(Field(host.Last(), "heroes="), Field(joiner.Last(), "heroes="));
    // The host's pause menu: its recall option (two down) opens the return portal in front
    // of the first hero on both copies; each copy leaves the menu with back, and the host's
    // hero uses the portal.
    ASSERT_TRUE(OpenPauseMenu(host)) << Both(host, joiner);
    usleep(1000000);
    Press(host, "dpad_dn");
    Press(host, "dpad_dn");
    Press(host, "a");
    ASSERT_TRUE(WaitFor(
        [&]
        {
            if (host.LastHas({" menu=- "}) && joiner.LastHas({" menu=- "})) return true;
            if (joiner.LastHas({" menu=pda "})) Press(joiner, "b");
            if (host.LastHas({" menu=pda "})) Press(host, "b");
            usleep(1500000);
            return false;
        }))
        << Both(host, joiner);
    // The portal takes both copies to the hub, the landing, where they play on in step.
    const int before = host.Syncs().empty() ? -1 : host.Syncs().rbegin()->first;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            if (inPlay(host, " zone=demo_zone2 ") && inPlay(joiner, " zone=demo_zone2 ")) return true;
            if (inPlay(host, " zone=demo_zone ")) Press(host, "x");
            usleep(1500000);
            return false;
        }))
        << Both(host, joiner);
    std::printf("%s", Both(host, joiner).c_str());
    const int landed = std::atoi(host.Last().c_str() + 5);
    ASSERT_TRUE(WaitFor(
        [&]
        {
            return inPlay(host, " zone=demo_zone2 ") && inPlay(joiner, " zone=demo_zone2 ") &&
                   std::atoi(host.Last().c_str() + 5) >= landed + 3 &&
                   std::atoi(joiner.Last().c_str() + 5) >= landed + 3;
        }))
        << Both(host, joiner);
    EXPECT_GE(AgreeingSyncs(host, joiner, before), 1);
    // The landing's stair, a step in front of the party: the host's hero uses it, and both
    // copies go to the stage through the loading screen.
    const int beforeStage = host.Syncs().empty() ? -1 : host.Syncs().rbegin()->first;
    auto nextUse = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor(
        [&]
        {
            if (InTwoPlayerGame(host, " zone=demo_stage ") || InTwoPlayerGame(joiner, " zone=demo_stage "))
                return true;
            if (inPlay(host, " zone=demo_zone2 ") && std::chrono::steady_clock::now() >= nextUse)
            {
                Press(host, "x");
                nextUse = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
            }
            return false;
        }))
        << Both(host, joiner);
    // On the stage both heroes go west to the pit's grubs and fight them (A) until the
    // show's mission ends with the way back to the landing through the loading screen.
    // With more than one player the screen shows the stage's results: the same ranks on
    // both copies.
    const int beforeReturn = host.Syncs().rbegin()->first;
    // Blows at the pit's grubs round the party until six seconds after the stage began on
    // the host's game clock, just before its scene locks combat (a loaded machine runs the
    // copies slowly, and a fight timed by the wall's clock would end too soon for the
    // players' own defeats that the results need); the show's mission ends three seconds
    // later. Then nobody presses until the results show.
    // The stair's wait ends when either copy shows the stage: both must before the fight.
    ASSERT_TRUE(WaitFor([&] { return inPlay(host, " zone=demo_stage ") && inPlay(joiner, " zone=demo_stage "); }))
        << Both(host, joiner);
    const int stageBegan = std::atoi(host.Last().c_str() + 5);
    const auto fightUntil = std::chrono::steady_clock::now() + std::chrono::seconds(12);
    while (std::chrono::steady_clock::now() < fightUntil && host.LastHas({" zone=demo_stage "}) &&
           std::atoi(host.Last().c_str() + 5) < stageBegan + 6)
    {
        for (CCopy* copy : {&host, &joiner})
            copy->Send("0 pad0 a 1\n");
        usleep(90000);
        for (CCopy* copy : {&host, &joiner})
            copy->Send("0 pad0 a 0\n");
        WaitFor([] { return false; }, 0.12);
    }
    std::printf("%s", Both(host, joiner).c_str());
    EXPECT_TRUE(InTwoPlayerGame(host, " zone=demo_stage ") && InTwoPlayerGame(joiner, " zone=demo_stage "));
    EXPECT_GE(AgreeingSyncs(host, joiner, beforeStage), 1);
    const auto results = [](const CCopy& copy) { return Field(copy.Net(), "ranks=") != "-"; };
    ASSERT_TRUE(WaitFor(
        [&]
        {
            return host.LastHas({" menu=loading "}) && joiner.LastHas({" menu=loading "}) && results(host) &&
                   results(joiner);
        }))
        << Both(host, joiner);
    std::printf("%s", Both(host, joiner).c_str());
    EXPECT_EQ(Field(host.Net(), "ranks="), Field(joiner.Net(), "ranks="));
    // Nobody presses on: when the board has counted up, the host's continue (button 28 in
    // the input frames) takes both copies on to the landing in the same frame; there each
    // player's accept leaves the results.
    ASSERT_TRUE(WaitFor(
        [&]
        {
            if (InTwoPlayerGame(host, " zone=demo_zone2 ") && InTwoPlayerGame(joiner, " zone=demo_zone2 ") &&
                host.LastHas({" menu=- "}) && joiner.LastHas({" menu=- "}))
                return true;
            for (CCopy* copy : {&host, &joiner})
                if (copy->LastHas({" zone=demo_zone2 ", " menu=loading "})) Press(*copy, "a");
            usleep(500000);
            return false;
        }))
        << Both(host, joiner);
    const int returned = host.Syncs().rbegin()->first;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            return InTwoPlayerGame(host, " zone=demo_zone2 ") && InTwoPlayerGame(joiner, " zone=demo_zone2 ") &&
                   host.Syncs().rbegin()->first > returned + 600 && joiner.Syncs().rbegin()->first > returned + 600;
        }))
        << Both(host, joiner);
    std::printf("%s", Both(host, joiner).c_str());
    EXPECT_GE(AgreeingSyncs(host, joiner, beforeReturn), 3);
}

// Two copies in one online game: the host's pause menu, which pauses the joiner's game
// too, opens the players list and goes back to the pause menu; then each leaves its pause
// menu (B), and both leave the pause and play on in step.
TEST_F(OnlineLanProcessTest, AfterTheHostsPlayersListBothCopiesLeaveThePauseAndPlayOn)
{
    CCopy& host = m_copies[0];
    CCopy& joiner = m_copies[1];
    const auto inPlay = [](const CCopy& copy) { return InTwoPlayerGame(copy, " zone=demo_zone "); };
    ASSERT_TRUE(BothIntoPlayFromTheirStandardInput()) << Both(host, joiner);
    // The host's pause menu, its "Players" entry (two up from the first) and the list.
    ASSERT_TRUE(OpenPauseMenu(host)) << host.Last();
    ASSERT_TRUE(WaitFor([&] { return joiner.LastHas({" menu=pda "}); }, 2 * kWaitSeconds)) << Both(host, joiner);
    usleep(1000000);
    Press(host, "dpad_up");
    Press(host, "dpad_up");
    Press(host, "a");
    ASSERT_TRUE(WaitFor([&] { return host.LastHas({" menu=players_list "}); }, 2 * kWaitSeconds))
        << Both(host, joiner);
    Press(host, "b");
    ASSERT_TRUE(WaitFor([&] { return host.LastHas({" menu=pda "}); }, 2 * kWaitSeconds)) << Both(host, joiner);
    usleep(1000000);
    // Each leaves its pause menu; a press a copy missed is given again.
    ASSERT_TRUE(BothLeaveThePause(host, joiner, " zone=demo_zone ")) << Both(host, joiner);
    const int resumed = std::atoi(host.Last().c_str() + 5);
    const int pausedFrame = host.Syncs().empty() ? -1 : host.Syncs().rbegin()->first;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            return inPlay(host) && inPlay(joiner) && std::atoi(host.Last().c_str() + 5) >= resumed + 5 &&
                   std::atoi(joiner.Last().c_str() + 5) >= resumed + 5;
        }))
        << Both(host, joiner);
    EXPECT_GE(AgreeingSyncs(host, joiner, pausedFrame), 2);
}

// Two copies in one game; the joiner is killed. The host's link gives the silent peer up
// within seconds and the session loses the player (the host plays on alone, its players
// count drops), well before the session's own silence time-out of 21 s. Its status lines
// keep coming: while the game stands they repeat its second, and afterwards the clock goes
// on from where it stood, one second a line, never several seconds caught up in one frame.
TEST_F(OnlineLanProcessTest, AKilledJoinerIsLostWithinSecondsAndTheHostsClockGoesOn)
{
    CCopy& host = m_copies[0];
    CCopy& joiner = m_copies[1];
    StartCopy(0, "host_start.txt", {"--exec", "openmenu campaign_lobby"});
    ASSERT_TRUE(WaitFor([&] { return host.LastHas({" menu=host ", ":1 "}); }));
    StartCopy(1, "join_ready.txt", {"--exec", "openmenu campaign_lobby"});
    const auto played = [](const CCopy& copy)
    { return InTwoPlayerGame(copy, " zone=demo_zone ") && std::atoi(copy.Last().c_str() + 5) >= 6; };
    ASSERT_TRUE(StartUntilBothPlay(host, [&] { return played(host) && played(joiner); }))
        << Both(host, joiner);

    const size_t before = host.StatusLines().size();
    joiner.Kill();
    const auto killed = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor([&] { return host.LastHas({" players=1 ", " zone=demo_zone "}); })) << host.Log();
    const double lostAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count();
    EXPECT_LT(lostAfter, 18.0) << "the link's failure, not the session's time-out, loses the player";
    const int lostSecond = std::atoi(host.Last().c_str() + 5);
    ASSERT_TRUE(WaitFor([&] { return std::atoi(host.Last().c_str() + 5) >= lostSecond + 4; })) << host.Log();

    const std::vector<std::string> lines = host.StatusLines();
    // The host's lines from the kill on, for the record of the run.
    for (size_t i = before; i < lines.size(); ++i)
        std::printf("host: %s\n", lines[i].c_str());
    for (size_t i = before; i + 1 < lines.size(); ++i)
    {
        const int second = std::atoi(lines[i].c_str() + 5);
        const int next = std::atoi(lines[i + 1].c_str() + 5);
        EXPECT_TRUE(next == second || next == second + 1) << lines[i] << "\n" << lines[i + 1];
        if (next != second)
        {
            EXPECT_NE(Field(lines[i], "frames="), Field(lines[i + 1], "frames="))
                << "two seconds in one frame:\n"
                << lines[i] << "\n"
                << lines[i + 1];
        }
    }
}

namespace
{
// A script that registers accounts with the lobby directory from one socket of its own,
// again each second as a copy would, to keep their places; it counts the hello answers.
class CFakeRegistrations
{
  public:
    CFakeRegistrations()
    {
        m_socket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_socket, reinterpret_cast<const sockaddr*>(&at), sizeof(at));
        fcntl(m_socket, F_SETFL, fcntl(m_socket, F_GETFL) | O_NONBLOCK);
    }
    ~CFakeRegistrations() { close(m_socket); }
    // Sends the hellos when a second has passed since the last ones.
    void Refresh(uint16_t port, int count)
    {
        using namespace steamlan;
        uint8_t buffer[kMaxDatagram];
        ForEachDatagram(m_socket, buffer,
                        [&](const uint8_t* bytes, size_t size, uint32_t, uint16_t)
                        {
                            if (size > 4 && bytes[4] == kHelloAck) ++m_acks;
                        });
        const auto now = std::chrono::steady_clock::now();
        if (now < m_next) return;
        m_next = now + std::chrono::seconds(1);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        for (int i = 0; i < count; ++i)
        {
            const uint64_t fake = (1ull << 56) | (1ull << 52) | (1ull << 32) | uint32_t(9000 + i);
            uint8_t out[128];
            CWriter hello(out, sizeof(out));
            WriteHeader(hello, kHello, 0, fake);
            hello.U16(1);
            hello.Text("Fake", kNameSize);
            sendto(m_socket, out, hello.Size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
        }
        ++m_rounds;
    }
    int m_acks = 0;
    int m_rounds = 0;

  private:
    int m_socket = -1;
    std::chrono::steady_clock::time_point m_next{};
};
} // namespace

// 31 accounts registered from one script, refreshed each second, hold no more than the
// few places one address may take: a joiner's quick match still finds the host's lobby
// and both copies hold the two players.
TEST_F(OnlineLanProcessTest, ThirtyOneFakeRegistrationsDoNotKeepACopyFromFindingAndJoiningALobby)
{
    CCopy& host = m_copies[0];
    CCopy& joiner = m_copies[1];
    CFakeRegistrations fakes;
    StartCopy(0, "host.txt", {"--exec", "openmenu campaign_lobby"});
    ASSERT_TRUE(WaitFor(
        [&]
        {
            fakes.Refresh(uint16_t(m_port), 31);
            return host.LastHas({" menu=host ", ":1 "});
        }));
    // The fakes keep their places for a few rounds before the joiner comes.
    ASSERT_TRUE(WaitFor(
        [&]
        {
            fakes.Refresh(uint16_t(m_port), 31);
            return fakes.m_rounds >= 3;
        }));
    StartCopy(1, "join.txt", {"--exec", "openmenu campaign_lobby"});
    EXPECT_TRUE(WaitFor(
        [&]
        {
            fakes.Refresh(uint16_t(m_port), 31);
            return host.Players() == 2 && joiner.LastHas({" menu=join ", ":2 "});
        }))
        << Both(host, joiner);
    // Each round answered two of the 31 hellos at most.
    EXPECT_GT(fakes.m_acks, 0);
    EXPECT_LE(fakes.m_acks, 2 * fakes.m_rounds);
}

namespace
{
// The menus a copy's status lines showed so far ("menu=" values), and the lines showing
// the texts.
std::set<std::string> MenusSeen(const CCopy& copy)
{
    std::set<std::string> menus;
    for (const std::string& line : copy.StatusLines())
        menus.insert(Field(line, "menu="));
    return menus;
}
// The values one player had in a field of the online reports printed from line `from` on
// ("gear=0:-,1:GEAR_VEST" gives player 1 "GEAR_VEST"), each change once, in order.
std::vector<std::string> NetHistory(const CCopy& copy, const char* field, int player, size_t from)
{
    std::vector<std::string> values;
    const std::string key = std::to_string(player) + ':';
    const std::vector<std::string>& lines = copy.Lines();
    for (size_t i = from; i < lines.size(); ++i)
    {
        if (lines[i].rfind("qzt: net ", 0) != 0) continue;
        const std::string list = "," + Field(lines[i], field) + ",";
        const size_t at = list.find("," + key);
        if (at == std::string::npos) continue;
        const size_t begin = at + 1 + key.size();
        const std::string value = list.substr(begin, list.find(',', begin) - begin);
        if (values.empty() || values.back() != value) values.push_back(value);
    }
    return values;
}

bool SawLine(const CCopy& copy, std::initializer_list<const char*> texts)
{
    for (const std::string& line : copy.StatusLines())
        if (std::all_of(texts.begin(), texts.end(),
                        [&](const char* text) { return line.find(text) != std::string::npos; }))
            return true;
    return false;
}
} // namespace

// The online pair of the playthrough roads, each copy from the start screen by its presses
// alone, as `./x reach` plays them: the host through the campaign lobby and the game
// options to its host screen, the joiner by quick match to the join screen; both in the
// demo zone fighting, both in the team menu through the host's pause menu, where the
// joiner's hero changes its outfit on both copies and the host's kick list is answered No,
// and back into play; the joiner quits
// from its pause menu and the host plays on alone, saves the game
// and quits too, hosts that saved game and the joiner joins again from the games list; the
// saved game goes to the joiner and both play it together, until the host ends the session
// from its pause menu and both are back in the main menu. In each of the two games the
// checksums both sent for the same frames agree.
TEST_F(OnlineLanProcessTest, ThePlaythroughPairLeavesJoinsAgainAndEndsInStep)
{
    CCopy& host = m_copies[0];
    CCopy& joiner = m_copies[1];
    StartRoadPair("lan");
    const auto inPlay = [](const CCopy& copy) { return InTwoPlayerGame(copy, " zone=demo_zone "); };
    ASSERT_TRUE(WaitFor([&] { return inPlay(host) && inPlay(joiner); }, 2 * kWaitSeconds))
        << Both(host, joiner);
    std::printf("%s", Both(host, joiner).c_str());
    ASSERT_TRUE(WaitFor([&] { return host.LastHas({" menu=team "}) && joiner.LastHas({" menu=team "}); },
                        2 * kWaitSeconds))
        << Both(host, joiner);
    const size_t hostTeam = host.LineCount();
    const size_t joinerTeam = joiner.LineCount();
    // The joiner's hero takes its fourth outfit there, and the host's copy of it too.
    EXPECT_TRUE(WaitFor(
        [&]
        {
            return Field(host.Net(), "outfits=").find("1:3") != std::string::npos &&
                   Field(joiner.Net(), "outfits=") == Field(host.Net(), "outfits=");
        }))
        << Both(host, joiner);
    // The host's kick list from the joiner's slot, the player options and the kick question
    // stood over its team menu (dialog layer 1), never over the joiner's; answered No, they
    // leave the joiner in: both play on with the two players.
    EXPECT_TRUE(SawLine(host, {" menu=team ", " players=2 ", " popup=1 "})) << Both(host, joiner);
    EXPECT_FALSE(SawLine(joiner, {" menu=team ", " popup=1 "})) << Both(host, joiner);
    ASSERT_TRUE(WaitFor(
        [&] {
            return host.LastHas({" menu=- "}) && joiner.LastHas({" menu=- "}) && inPlay(host) &&
                   inPlay(joiner);
        },
        2 * kWaitSeconds))
        << Both(host, joiner);
    // On its equipment page the joiner took off the padded vest its hero had picked up by
    // the start, put it on again and sold it; the host's copy of the hero followed each
    // step, and the joiner's purse grew by the price on both copies.
    const std::vector<std::string> worn = NetHistory(joiner, "gear=", 1, joinerTeam);
    EXPECT_EQ(worn, (std::vector<std::string>{"GEAR_VEST", "-", "GEAR_VEST", "-"})) << joiner.Log();
    EXPECT_EQ(NetHistory(host, "gear=", 1, hostTeam), worn) << host.Log();
    const std::vector<std::string> purse = NetHistory(joiner, "money=", 1, joinerTeam);
    ASSERT_EQ(purse.size(), 2u) << joiner.Log();
    EXPECT_GT(std::atoi(purse[1].c_str()), std::atoi(purse[0].c_str()));
    EXPECT_EQ(NetHistory(host, "money=", 1, hostTeam), purse) << host.Log();

    // The joiner leaves: it is back in the main menu outside any session; the host's
    // session, left with it alone, ends, and its hero plays on in the zone offline.
    ASSERT_TRUE(WaitFor(
        [&] {
            return joiner.LastHas({" menu=main ", " online=0:0 "});
        },
        2 * kWaitSeconds))
        << Both(host, joiner);
    const std::map<int, std::string> firstHost = host.Syncs();
    const std::map<int, std::string> firstJoiner = joiner.Syncs();
    EXPECT_TRUE(WaitFor(
        [&] {
            return host.LastHas({" zone=demo_zone ", " players=1 ", " online=0:0 "});
        }))
        << Both(host, joiner);
    int common = 0;
    for (const auto& [frame, sum] : firstHost)
        if (firstJoiner.count(frame))
        {
            ++common;
            EXPECT_EQ(firstJoiner.at(frame), sum) << frame;
        }
    EXPECT_GE(common, 3);

    // The host ends its game for the main menu and hosts again; the joiner comes back by
    // the custom match's list of games.
    ASSERT_TRUE(WaitFor([&] { return host.LastHas({" menu=host "}); }, 2 * kWaitSeconds))
        << Both(host, joiner);
    // The game options took the game saved after the joiner left: the host's session
    // offers a saved game.
    EXPECT_TRUE(WaitFor([&] { return Field(host.Net(), "saved=") == "1"; })) << host.Net();
    const size_t hostMark = host.LineCount();
    const size_t joinerMark = joiner.LineCount();
    ASSERT_TRUE(WaitFor([&] { return inPlay(host) && inPlay(joiner); }, 2 * kWaitSeconds))
        << Both(host, joiner);
    bool listed = false;
    for (const std::string& line : joiner.StatusLines())
        listed |= line.find(" menu=games_list ") != std::string::npos;
    EXPECT_TRUE(listed);
    const int again = std::atoi(host.Last().c_str() + 5);
    ASSERT_TRUE(WaitFor(
        [&]
        {
            return inPlay(host) && inPlay(joiner) && std::atoi(host.Last().c_str() + 5) >= again + 5 &&
                   std::atoi(joiner.Last().c_str() + 5) >= again + 5;
        }))
        << Both(host, joiner);
    std::printf("%s", Both(host, joiner).c_str());
    // Both play the saved game the host sent before play.
    EXPECT_EQ(Field(host.Net(), "saved="), "1");
    EXPECT_EQ(Field(joiner.Net(), "saved="), "1");
    // The host leaves and takes the session with it: the joiner answers its popup.
    EXPECT_TRUE(WaitFor(
        [&] {
            return host.LastHas({" menu=main ", " online=0:0 "}) &&
                   joiner.LastHas({" menu=main ", " online=0:0 "});
        },
        2 * kWaitSeconds))
        << Both(host, joiner);
    common = 0;
    const std::map<int, std::string> secondJoiner = joiner.Syncs(joinerMark);
    for (const auto& [frame, sum] : host.Syncs(hostMark))
        if (secondJoiner.count(frame))
        {
            ++common;
            EXPECT_EQ(secondJoiner.at(frame), sum) << frame;
            std::printf("sync=%d:%s on both\n", frame, sum.c_str());
        }
    EXPECT_GE(common, 3);
}


// The lobby pair of the playthrough roads, each copy from the start screen by its presses
// alone: both look at the hero list from the campaign lobby; the host changes the
// difficulty in the game options and waits on its host screen; the joiner opens the region
// list, then finds the game by the custom match's search and the games list and looks at
// the players list from the join screen. The host drops the joiner from its players list;
// the joiner, told so, goes back to the main menu and finds the game again the same way,
// marks itself ready and both fight in the demo zone. The host's pause menu, which pauses
// the joiner's game too, shows the players list; back in the pause menu, each leaves its
// own and both play on. The host's pause menu again: its Quit ends the session, and the
// joiner, told so, goes to the main menu as well: both end there outside any session, and
// in the game they played the checksums both sent for the same frames agree.
TEST_F(OnlineLanProcessTest, ThePlaythroughPairOfTheLobbyFindsDropsRejoinsAndEnds)
{
    CCopy& host = m_copies[0];
    CCopy& joiner = m_copies[1];
    StartRoadPair("lan_lobby");
    // The joiner in the host's game, on its join screen.
    ASSERT_TRUE(WaitFor([&] { return host.Players() == 2 && joiner.LastHas({" menu=join ", ":2 "}); },
                        2 * kWaitSeconds))
        << Both(host, joiner);
    // Dropped by the host: the joiner's session is gone while the host holds itself alone.
    ASSERT_TRUE(WaitFor([&] { return joiner.LastHas({" online=0:0 "}) && host.LastHas({" online=0:1 "}); },
                        2 * kWaitSeconds))
        << Both(host, joiner);
    EXPECT_TRUE(SawLine(host, {" menu=players_list ", ":2 "})) << "the drop came from the host's players list";
    const size_t hostMark = host.LineCount();
    const size_t joinerMark = joiner.LineCount();
    // Back in, both play the demo zone together.
    const auto inPlay = [](const CCopy& copy) { return InTwoPlayerGame(copy, " zone=demo_zone "); };
    ASSERT_TRUE(WaitFor([&] { return inPlay(host) && inPlay(joiner); }, 3 * kWaitSeconds)) << Both(host, joiner);
    std::printf("%s", Both(host, joiner).c_str());
    // The host's pause menu takes it to the players list during play.
    ASSERT_TRUE(WaitFor([&] { return host.LastHas({" zone=demo_zone ", " menu=players_list ", ":2 "}); },
                        2 * kWaitSeconds))
        << Both(host, joiner);
    EXPECT_TRUE(SawLine(joiner, {" zone=demo_zone ", " menu=pda ", ":2 "})) << "the host's pause reaches the joiner";
    // Each leaves its pause menu: both leave the pause and play on together.
    ASSERT_TRUE(WaitFor(
        [&]
        {
            return inPlay(host) && inPlay(joiner) && host.LastHas({" menu=- "}) && joiner.LastHas({" menu=- "}) &&
                   Field(host.Net(), "paused=") == "-" && Field(joiner.Net(), "paused=") == "-";
        },
        2 * kWaitSeconds))
        << Both(host, joiner);
    // The host's pause menu again: its Quit takes the session with it, and both end in the
    // main menu outside any session.
    ASSERT_TRUE(WaitFor(
        [&] { return host.LastHas({" menu=main ", " online=0:0 "}) && joiner.LastHas({" menu=main ", " online=0:0 "}); },
        2 * kWaitSeconds))
        << Both(host, joiner);

    const std::set<std::string> hostMenus = MenusSeen(host);
    const std::set<std::string> joinerMenus = MenusSeen(joiner);
    for (const char* menu : {"hero_list", "game_options", "host", "players_list", "pda"})
        EXPECT_TRUE(hostMenus.count(menu)) << "host: " << menu;
    for (const char* menu : {"hero_list", "region", "player_game_options", "games_list", "join", "players_list"})
        EXPECT_TRUE(joinerMenus.count(menu)) << "joiner: " << menu;
    int common = 0;
    const std::map<int, std::string> theirs = joiner.Syncs(joinerMark);
    for (const auto& [frame, sum] : host.Syncs(hostMark))
        if (theirs.count(frame))
        {
            ++common;
            EXPECT_EQ(theirs.at(frame), sum) << frame;
        }
    EXPECT_GE(common, 3);
}

namespace
{
// The menus of a copy's status lines in the order it showed them, each run of one menu
// once.
std::vector<std::string> MenuRoad(const CCopy& copy, size_t fromLine = 0)
{
    std::vector<std::string> road;
    const std::vector<std::string> lines = copy.StatusLines();
    for (size_t i = fromLine; i < lines.size(); ++i)
    {
        const std::string menu = Field(lines[i], "menu=");
        if (road.empty() || road.back() != menu) road.push_back(menu);
    }
    return road;
}

// Whether the menus come in the road in this order (others may stand between them).
bool InOrder(const std::vector<std::string>& road, std::initializer_list<const char*> menus)
{
    auto at = road.begin();
    for (const char* menu : menus)
    {
        at = std::find(at, road.end(), menu);
        if (at == road.end()) return false;
        ++at;
    }
    return true;
}

std::string Joined(const std::vector<std::string>& road)
{
    std::string text;
    for (const std::string& menu : road)
        text += menu + " ";
    return text;
}
} // namespace

// The join pair of the playthrough roads, each copy from the start screen by its presses
// alone: the joiner finds the host's game by the custom match, its difficulty wish set to
// the host's, and joins it; on the join screen its ready mark is taken back by back and by
// the "Leave" entry, and neither takes
// it out of the game; "Leave" without the mark does, for a games list with nothing left to
// join; through the player game options' search it joins again. The host leaves with the
// joiner in: the join screen loses the game and its notice takes the joiner to the main
// menu. The host hosts again and the joiner's games list shows that game; the host leaves
// it too, and the joiner's join of the game that is gone fails: it never reaches a join
// screen and ends in the main menu outside any session.
TEST_F(OnlineLanProcessTest, ThePlaythroughPairOfTheJoinScreenLeavesReturnsLosesTheHostAndFailsToJoin)
{
    CCopy& host = m_copies[0];
    CCopy& joiner = m_copies[1];
    StartRoadPair("lan_join");
    const auto bothIn = [&] { return host.LastHas({" menu=host ", ":2 "}) && joiner.LastHas({" menu=join ", ":2 "}); };
    ASSERT_TRUE(WaitFor(bothIn, 2 * kWaitSeconds)) << Both(host, joiner);
    const size_t joined = joiner.StatusLines().size();
    // Its own leave: the joiner is out of any session on the games list, the host holds
    // itself alone.
    ASSERT_TRUE(WaitFor(
        [&] { return joiner.LastHas({" menu=games_list ", " online=0:0 "}) && host.LastHas({" menu=host ", ":1 "}); },
        2 * kWaitSeconds))
        << Both(host, joiner);
    // The two presses that took the ready mark back kept it in: it stayed on the join
    // screen, in the game, until the last "Leave" (ten seconds of presses).
    const std::vector<std::string> lines = joiner.StatusLines();
    int inGame = 0;
    for (size_t i = joined; i < lines.size(); ++i)
        inGame += lines[i].find(" menu=join ") != std::string::npos && lines[i].find(":2 ") != std::string::npos;
    EXPECT_GE(inGame, 8) << joiner.Log();
    ASSERT_TRUE(WaitFor(bothIn, 2 * kWaitSeconds)) << Both(host, joiner);

    // The host leaves: the joiner's join screen has lost the game and shows the notice.
    ASSERT_TRUE(WaitFor([&] { return joiner.LastHas({" menu=join ", " online=0:0 ", " popup=1 "}); },
                        2 * kWaitSeconds))
        << Both(host, joiner);
    EXPECT_TRUE(host.LastHas({" menu=game_options ", " online=0:0 "})) << Both(host, joiner);
    ASSERT_TRUE(WaitFor([&] { return joiner.LastHas({" menu=main "}); }, 2 * kWaitSeconds)) << Both(host, joiner);
    const size_t fromMain = joiner.StatusLines().size();

    // The host's new game on the joiner's games list; the host leaves it, and the join of
    // it fails: the joiner ends in the main menu without another join screen.
    ASSERT_TRUE(WaitFor([&] { return host.LastHas({" menu=host ", ":1 "}) && joiner.LastHas({" menu=games_list "}); },
                        2 * kWaitSeconds))
        << Both(host, joiner);
    ASSERT_TRUE(WaitFor([&] { return host.LastHas({" menu=game_options ", " online=0:0 "}); }, 2 * kWaitSeconds))
        << Both(host, joiner);
    ASSERT_TRUE(WaitFor([&] { return joiner.LastHas({" menu=main ", " online=0:0 "}); }, 2 * kWaitSeconds))
        << Both(host, joiner);
    const std::vector<std::string> last = MenuRoad(joiner, fromMain);
    EXPECT_TRUE(InOrder(last, {"main", "campaign_lobby", "player_game_options", "games_list", "main"})) << Joined(last);
    EXPECT_EQ(std::count(last.begin(), last.end(), "join"), 0) << Joined(last);

    // The whole road: left, the games list had nothing to join until a new search.
    const std::vector<std::string> road = MenuRoad(joiner);
    EXPECT_TRUE(InOrder(road, {"campaign_lobby", "player_game_options", "games_list", "join", "games_list",
                               "player_game_options", "games_list", "join", "main"}))
        << Joined(road);
}
