// SPDX-License-Identifier: GPL-3.0-or-later

// A stand-in for Windows' ping.exe, put in the system folder by the tests
// (in Wine's private prefix). What it does is read from ORVALIS_FAKE_PING:
//   reply     a reply of the target, exit 0 (also when unset)
//   timeout   "Request timed out.", exit 0 (as Wine's ping does)
//   unknown   the target is a name that does not resolve: Windows' words
//             for it, exit 0 (a verdict from the exit code alone is wrong)
//   hang      sleeps for a minute
//   flood     a reply, then a megabyte of output, exit 0
//   exit:N    a reply, exit code N
// Its arguments go, one line each call, NUL-separated, to the file named
// by ORVALIS_FAKE_PING_LOG when that is set.
#include <windows.h>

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
    const std::string what = env("ORVALIS_FAKE_PING");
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
