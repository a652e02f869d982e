// SPDX-License-Identifier: GPL-3.0-or-later

// A stand-in for libFuzzer's driver: feeds every file of the given folders
// (and the empty input) once to the harness's entry function. Built with the
// ordinary compiler, it keeps the harnesses compiling and their checks
// passing on the committed seeds.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz_support.h"

namespace fs = std::filesystem;

namespace {

void feed(const std::vector<std::uint8_t> &bytes)
{
    // A copy of exactly the input's size, so reading past it is caught by
    // a sanitizer when there is one.
    std::vector<std::uint8_t> copy(bytes);
    LLVMFuzzerTestOneInput(copy.data(), copy.size());
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const fs::path p(argv[i]);
        if (fs::is_directory(p)) {
            for (const auto &e : fs::directory_iterator(p))
                if (e.is_regular_file())
                    files.push_back(e.path());
        } else {
            files.push_back(p);
        }
    }
    std::sort(files.begin(), files.end());
    feed({});
    for (const fs::path &f : files) {
        std::fprintf(stderr, "input: %s\n", f.c_str());
        std::ifstream in(f, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", f.c_str());
            return 1;
        }
        feed(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
    }
    std::printf("%zu seed inputs and the empty one passed\n", files.size());
    return files.empty() ? 1 : 0;
}
