#pragma once

// The ways a file the program keeps between runs can be found damaged, for tests that put each
// one in the file's place, start the part that reads it, and check that the user's bytes survive
// (in place, or moved aside) and that the program said what happened.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ostrel::testsupport {

struct KeptFileDamage {
    std::string name;
    std::function<void(const std::filesystem::path&)> make;
    // What the program says of it, in part; empty: anything that names the file's trouble.
    std::string said;
    // Permission bits mean nothing to root: such a case is skipped there.
    bool needsOrdinaryUser = false;
};

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// What is at `path`, told so that two equal texts mean the user's thing is unchanged: a file's
// bytes, a link's target, a FIFO, a folder's entries with their fingerprints; "" when nothing is.
inline std::string fingerprint(const std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return {};
    if (S_ISLNK(st.st_mode))
        return "link:" + fs::read_symlink(path).string();
    if (S_ISFIFO(st.st_mode))
        return "fifo";
    if (S_ISDIR(st.st_mode)) {
        std::vector<std::string> entries;
        for (const auto& entry : fs::directory_iterator(path))
            entries.push_back(entry.path().filename().string() + "=" + fingerprint(entry.path()));
        std::sort(entries.begin(), entries.end());
        std::string text = "dir:";
        for (const auto& entry : entries)
            text += entry + ";";
        return text;
    }
    // Read without the mode's leave: the bits are part of the fingerprint, not a bar to it.
    const auto mode = st.st_mode & 07777;
    ::chmod(path.c_str(), 0600);
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ::chmod(path.c_str(), mode);
    return "file" + std::to_string(mode) + ":" + bytes;
}

// Every damage; `valid` is a complete file of the kind, for the cut and unreadable cases.
inline std::vector<KeptFileDamage> keptFileDamages(const std::string& valid, uintmax_t sizeLimit)
{
    namespace fs = std::filesystem;
    std::vector<KeptFileDamage> damages = {
        {"not JSON", [](const fs::path& f) { writeBytes(f, "{ not json"); }},
        {"empty", [](const fs::path& f) { writeBytes(f, ""); }},
        {"binary", [](const fs::path& f) { writeBytes(f, std::string("\xFF\x00\x7F{\x80", 5)); }},
        {"an array", [](const fs::path& f) { writeBytes(f, "[1, 2, 3]"); }},
        {"cut in half", [valid](const fs::path& f) { writeBytes(f, valid.substr(0, valid.size() / 2)); }},
        {"not UTF-8", [](const fs::path& f) { writeBytes(f, "{\"a\": \"\xC3\x28\"}"); }},
        {"nested 30000 deep",
         [](const fs::path& f) { writeBytes(f, "{\"a\":" + std::string(30000, '[') + std::string(30000, ']') + "}"); },
         "deeper"},
        {"over its size limit",
         [sizeLimit](const fs::path& f) {
             writeBytes(f, "{}");
             fs::resize_file(f, sizeLimit + 1);
         },
         "too large"},
        {"a folder",
         [](const fs::path& f) {
             fs::create_directory(f);
             writeBytes(f / "inside.txt", "mine");
         },
         "directory"},
        {"a FIFO", [](const fs::path& f) { ::mkfifo(f.c_str(), 0600); }, "Not a regular file"},
        {"a link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, "Not a regular file"},
        {"a dangling link", [](const fs::path& f) { fs::create_symlink(f.parent_path() / "gone", f); }},
        {"unreadable",
         [valid](const fs::path& f) {
             writeBytes(f, valid);
             ::chmod(f.c_str(), 0);
         },
         "Permission denied", true},
    };
    return damages;
}

} // namespace ostrel::testsupport
