// SPDX-License-Identifier: GPL-3.0-or-later

// A stand-in for Windows' ping.exe, put in the system folder by the tests
// (in Wine's private prefix). What it does is read from ORVALIS_FAKE_PING:
//   reply       a reply of the target, exit 0 (also when unset)
//   timeout     "Request timed out.", exit 0 (as Wine's ping does)
//   unknown     the target is a name that does not resolve: Windows' words
//               for it, exit 0 (a verdict from the exit code alone is wrong)
//   hang        sleeps for a minute
//   flood       a reply, then a megabyte of output, exit 0
//   exit:N      a reply, exit code N
//   echo        a real echo request through the system's ICMP interface
//               (IcmpSendEcho, as Windows' own ping sends it), its reply or
//               time-out printed as Windows' ping prints them
// Its arguments go, one line each call, NUL-separated, to the file named
// by ORVALIS_FAKE_PING_LOG when that is set. With that log,
// ORVALIS_FAKE_PING_DOWN=ADDRESS:FIRST-LAST makes the calls for ADDRESS
// numbered FIRST to LAST (from 1, as the log counts them) time out as
// Windows' ping does ("Request timed out.", exit 1), whatever else is set.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <iphlpapi.h>

#include <icmpapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string env(const char *name)
{
    const char *v = std::getenv(name);
    return v ? v : "";
}

// How many calls the log holds for `target`, this one included.
int calls_for(const std::string &log, const std::string &target)
{
    FILE *f = std::fopen(log.c_str(), "rb");
    if (!f)
        return 0;
    int n = 0;
    std::string line;
    for (int c; (c = std::fgetc(f)) != EOF;) {
        if (c != '\n') {
            line.push_back(char(c));
            continue;
        }
        // The target is the last argument: the text before the final NUL.
        const size_t end = line.empty() ? 0 : line.size() - 1;
        const size_t start = line.rfind('\0', end == 0 ? 0 : end - 1);
        const std::string last = line.substr(start == std::string::npos ? 0 : start + 1,
                                             end - (start == std::string::npos ? 0 : start + 1));
        n += last == target ? 1 : 0;
        line.clear();
    }
    std::fclose(f);
    return n;
}

// Whether ORVALIS_FAKE_PING_DOWN takes call number `n` for `target` down.
bool scripted_down(const std::string &target, int n)
{
    const std::string down = env("ORVALIS_FAKE_PING_DOWN");
    const size_t colon = down.rfind(':');
    if (colon == std::string::npos || down.substr(0, colon) != target)
        return false;
    int first = 0;
    int last = 0;
    if (std::sscanf(down.c_str() + colon + 1, "%d-%d", &first, &last) != 2)
        return false;
    return n >= first && n <= last;
}

// One echo request to `target` (an IPv4 address) through the system's ICMP
// interface, as Windows' ping sends it, waiting up to `timeout_ms`; printed
// as Windows' ping prints it. Exit code 0 for a reply, 1 otherwise.
int echo(const char *target, DWORD timeout_ms)
{
    IN_ADDR address{};
    std::printf("\r\nPinging %s with 32 bytes of data:\r\n", target);
    if (InetPtonA(AF_INET, target, &address) != 1) {
        std::printf("Ping request could not find host %s.\r\n", target);
        return 1;
    }
    const HANDLE icmp = IcmpCreateFile();
    if (icmp == INVALID_HANDLE_VALUE) {
        std::printf("General failure.\r\n");
        return 1;
    }
    char data[32] = {};
    char reply[sizeof(ICMP_ECHO_REPLY) + sizeof(data) + 64];
    const DWORD n = IcmpSendEcho(icmp, address.S_un.S_addr, data, sizeof(data), nullptr, reply,
                                 sizeof(reply), timeout_ms);
    IcmpCloseHandle(icmp);
    const auto *r = reinterpret_cast<const ICMP_ECHO_REPLY *>(reply);
    if (n == 0 || r->Status != IP_SUCCESS) {
        std::printf("Request timed out.\r\n");
        return 1;
    }
    std::printf("Reply from %s: bytes=%u time%s%lums TTL=%u\r\n\r\n", target, unsigned(r->DataSize),
                r->RoundTripTime < 1 ? "<" : "=", r->RoundTripTime < 1 ? 1UL : r->RoundTripTime,
                unsigned(r->Options.Ttl));
    return 0;
}

void reply(const char *target)
{
    std::printf("\r\nPinging %s with 32 bytes of data:\r\n", target);
    std::printf("Reply from %s: bytes=32 time<1ms TTL=128\r\n\r\n", target);
}

} // namespace

int main(int argc, char **argv)
{
    const std::string log = env("ORVALIS_FAKE_PING_LOG");
    if (!log.empty()) {
        if (FILE *f = std::fopen(log.c_str(), "ab")) {
            for (int i = 1; i < argc; ++i)
                std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, f);
            std::fputc('\n', f);
            std::fclose(f);
        }
    }
    const char *target = argc > 1 ? argv[argc - 1] : "";
    if (!log.empty() && scripted_down(target, calls_for(log, target))) {
        std::printf("\r\nPinging %s with 32 bytes of data:\r\nRequest timed out.\r\n", target);
        std::fflush(stdout);
        return 1;
    }
    const std::string what = env("ORVALIS_FAKE_PING");
    if (what == "echo")
        return echo(target, 1000);
    if (what == "hang") {
        Sleep(60000);
        return 0;
    }
    if (what == "timeout") {
        std::printf("\r\nPinging %s with 32 bytes of data:\r\nRequest timed out.\r\n", target);
        return 0;
    }
    if (what == "unknown") {
        std::printf("Ping request could not find host %s. Please check the name and try again.\r\n",
                    target);
        return 0;
    }
    reply(target);
    if (what == "flood") { // far more than a pipe holds, after the reply
        const std::string line(1023, 'x');
        for (int i = 0; i < 1024; ++i)
            std::printf("%s\n", line.c_str());
    }
    if (what.rfind("exit:", 0) == 0)
        return std::atoi(what.c_str() + 5);
    return 0;
}
