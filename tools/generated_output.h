// The output of a C++ generator under tools/: written, or with --check first on
// the command line compared with the files on disk, failing by name on the first
// that differs (CTest runs every generator so).
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

struct GeneratedOutput {
    const char* tool; // "tools/NAME.cpp", in the messages
    bool check = false;
    int files = 0, stale = 0;

    // Takes a leading "--check"; returns the index of the first argument after it.
    int TakeCheck(int argc, char** argv) {
        check = argc > 1 && std::string(argv[1]) == "--check";
        return check ? 2 : 1;
    }

    // Writes `bytes` to `path`, or with --check compares them with the file there.
    bool Put(const std::string& path, const std::string& bytes) {
        ++files;
        if (check) {
            std::ifstream in(path, std::ios::binary);
            const bool there = in.is_open();
            std::string have((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!there || have != bytes) {
                const char* what = there ? "differs from what the tool writes" : "is missing";
                if (stale++ == 0) std::fprintf(stderr, "%s: %s %s; run it again\n", tool, path.c_str(), what);
                else std::fprintf(stderr, "also out of date: %s (%s)\n", path.c_str(), what);
            }
            return true;
        }
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        const bool ok = bool(out);
        if (ok) std::printf("wrote %s\n", path.c_str());
        else std::fprintf(stderr, "%s: %s could not be written\n", tool, path.c_str());
        return ok;
    }

    // The exit code; after a clean check it says so.
    int Finish(bool ok) const {
        if (check && ok && stale == 0) std::printf("%s: %d files up to date\n", tool, files);
        return ok && stale == 0 ? 0 : 1;
    }

    // An stb_image_write callback gathering the encoded bytes into a std::string.
    static void Append(void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
    }
};
