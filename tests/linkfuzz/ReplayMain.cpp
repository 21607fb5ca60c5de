// Drives a fuzz entry without libFuzzer: first over a corpus grown from a fixed seed, then over
// each file named on the command line (a crash found by libFuzzer stays a test).
#include "tests/linkfuzz/LinkFuzz.h"

#include <cstdio>
#include <fstream>
#include <iterator>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    constexpr unsigned kSeed = 20240611;
    constexpr int kInputs = 20000;
    for (const std::vector<uint8_t>& input : linkfuzz::SeededCorpus(kSeed, kInputs))
        LLVMFuzzerTestOneInput(input.data(), input.size());
    for (int i = 1; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                         std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::printf("replayed %d seeded inputs and %d files\n", kInputs, argc - 1);
    return 0;
}
