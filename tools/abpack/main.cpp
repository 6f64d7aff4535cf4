// abpack: packs a folder into an asset archive (the layout is in docs/archives.md).
#include "Platform/Archive/Archive.h"
#include "Platform/Archive/ArchivePacker.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Takes the stream as a parameter because requested help goes to standard output and usage errors
// go to standard error.
void PrintUsage(std::FILE* out) {
    std::fputs("Usage: abpack [--prefix PREFIX] FOLDER OUTPUT\n"
               "\n"
               "Packs every regular file below FOLDER into the asset archive OUTPUT, each as\n"
               "PREFIX/<path relative to FOLDER> (default prefix: Assets/AssetBundleResources;\n"
               "--prefix \"\" puts the files at the top). Names keep their case. Pictures, audio and\n"
               "video are stored uncompressed so they can be streamed; other files are deflated.\n"
               "Entry times are fixed, so the same folder gives the same archive.\n"
               "\n"
               "Options:\n"
               "  --prefix PREFIX  folder inside the archive that holds the files\n"
               "  --help           this text\n",
               out);
}

} // namespace

// Reads the options, then packs. The exit status is 0 for success or help, 1 when packing fails
// and 2 for a usage error.
int main(int argc, char** argv) {
    std::string prefix(Platform::Archive::ResourceRoot);
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            PrintUsage(stdout);
            return 0;
        }
        if (argument == "--prefix") {
            if (i + 1 >= argc) {
                std::fputs("abpack: --prefix needs a value\n", stderr);
                return 2;
            }
            // Steps over the value as well, so even one that starts with "--" is taken as the
            // prefix.
            prefix = argv[++i];
            // "Assets/" becomes "Assets", and "/" becomes empty, which puts the files at the top
            // of the archive.
            while (prefix.ends_with('/'))
                prefix.pop_back();
            continue;
        }
        // Only a double dash is refused; an argument like "-x" counts as a path.
        if (argument.starts_with("--")) {
            std::fprintf(stderr, "abpack: unknown option %s\n", argument.c_str());
            PrintUsage(stderr);
            return 2;
        }
        paths.push_back(argument);
    }
    // Checked after the loop, so options may stand before, between or after the two paths.
    if (paths.size() != 2) {
        PrintUsage(stderr);
        return 2;
    }
    // Holds the number of packed files on success and an error text on failure.
    auto packed = Platform::Archive::PackFolder(paths[0], paths[1], prefix);
    if (!packed) {
        std::fprintf(stderr, "abpack: %s\n", packed.Error().c_str());
        return 1;
    }
    std::printf("abpack: %zu files packed into %s\n", *packed, paths[1].c_str());
    return 0;
}
