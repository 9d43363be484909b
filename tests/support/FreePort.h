// A loopback UDP port for a test's own LAN directory: from the one given on, the first
// nobody holds, below the range the system hands out for ephemeral sockets (the links of
// every copy running beside the test). 0 when none is free.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport
{
inline int FreeDirectoryPort(int from)
{
    for (int port = from; port < from + 200 && port < 32768; ++port)
    {
        const int sock = socket(AF_INET, SOCK_DGRAM, 0);
        if (sock < 0) return 0;
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        at.sin_port = htons(uint16_t(port));
        const bool free = bind(sock, reinterpret_cast<const sockaddr*>(&at), sizeof(at)) == 0;
        close(sock);
        if (free) return port;
    }
    return 0;
}

// A port of this process's own, so that test runs side by side do not meet.
inline int FreeDirectoryPortForThisProcess()
{
    return FreeDirectoryPort(20000 + int(getpid() % 12000));
}
} // namespace testsupport
