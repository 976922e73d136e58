// Runs a fuzz target over the files of its corpus once, without the fuzzing engine: ordinary and
// sanitizer builds replay every seed and every input that ever made a fuzzer fail as a plain test.
// Usage: <target> <corpus file or folder>...

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

int main (int argc, char** argv)
{
    LLVMFuzzerInitialize (&argc, &argv);

    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i)
    {
        const std::filesystem::path path (argv[i]);
        if (std::filesystem::is_directory (path))
        {
            for (const auto& entry : std::filesystem::directory_iterator (path))
                if (entry.is_regular_file())
                    inputs.push_back (entry.path());
        }
        else
        {
            inputs.push_back (path);
        }
    }

    if (inputs.empty())
    {
        std::fprintf (stderr, "no inputs\n");
        return 1;
    }

    for (const auto& path : inputs)
    {
        std::ifstream file (path, std::ios::binary);
        const std::vector<char> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput (reinterpret_cast<const std::uint8_t*> (bytes.data()), bytes.size());
    }

    std::printf ("%zu inputs replayed\n", inputs.size());
    return 0;
}
