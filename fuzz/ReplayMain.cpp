// Replays the inputs a harness keeps in its corpus folder, with the normal
// compiler and without libFuzzer: every file goes through the same entry
// point and must come back within a time and memory bound, so that a fault
// found once by fuzzing stays found by ./test.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

// A reader that holds more than this for a corpus file has lost its bounds;
// the address space also covers the libraries Qt maps, hence the margin.
constexpr rlim_t MemoryBound = rlim_t(3) << 30;
constexpr auto TimeBound = std::chrono::seconds(10);

std::vector<std::filesystem::path> InputsOf(int argc, char** argv)
{
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file())
                    inputs.push_back(entry.path());
        } else {
            inputs.push_back(path);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

}  // namespace

int main(int argc, char** argv)
{
    const rlimit memory{MemoryBound, MemoryBound};
    setrlimit(RLIMIT_AS, &memory);
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);

    const std::vector<std::filesystem::path> inputs = InputsOf(argc, argv);
    if (inputs.empty()) {
        std::fprintf(stderr, "no corpus inputs given\n");
        return 1;
    }
    int slow = 0;
    for (const auto& input : inputs) {
        std::ifstream file(input, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
        const auto start = std::chrono::steady_clock::now();
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        const auto took = std::chrono::steady_clock::now() - start;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
        std::printf("%s: %zu bytes, %lld ms\n", input.filename().c_str(), bytes.size(), static_cast<long long>(ms));
        if (took > TimeBound) {
            std::fprintf(stderr, "%s took longer than %lld s\n", input.c_str(),
                         static_cast<long long>(TimeBound.count()));
            ++slow;
        }
    }
    std::printf("%zu inputs replayed\n", inputs.size());
    return slow == 0 ? 0 : 1;
}
