#include "platform/FileIO.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ostrel {
namespace fs = std::filesystem;

namespace {

std::error_code lastError()
{
    return {errno, std::generic_category()};
}

bool writeAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

std::string temporarySuffix()
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, ".%016llx.tmp", static_cast<unsigned long long>(random()));
    return buffer;
}

} // namespace

std::error_code writeFileAtomically(const fs::path& path, std::span<const uint8_t> bytes)
{
    std::error_code ec;
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), ec);
        if (ec)
            return ec;
    }
    const fs::path temporary = path.parent_path() / ("." + path.filename().string() + temporarySuffix());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return lastError();
    if (!writeAll(fd, bytes.data(), bytes.size()) || ::fsync(fd) != 0) {
        ec = lastError();
        ::close(fd);
        ::unlink(temporary.c_str());
        return ec;
    }
    if (::close(fd) != 0) {
        ec = lastError();
        ::unlink(temporary.c_str());
        return ec;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        ec = lastError();
        ::unlink(temporary.c_str());
        return ec;
    }
    return {};
}

std::error_code writeFileAtomically(const fs::path& path, std::string_view text)
{
    return writeFileAtomically(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::error_code createPrivateFolders(const fs::path& folder)
{
    // From the folder up to the first one that exists; a link to a folder counts as the folder.
    std::vector<fs::path> missing;
    for (fs::path at = folder; !at.empty(); at = at.parent_path()) {
        struct stat st {};
        if (::stat(at.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return std::make_error_code(std::errc::not_a_directory);
            break;
        }
        if (errno != ENOENT)
            return lastError();
        missing.push_back(at);
        if (at == at.parent_path())
            break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) == 0)
            continue;
        if (errno != EEXIST)
            return lastError();
        // Another writer made it meanwhile: it stays as they made it.
        struct stat st {};
        if (::stat(it->c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return std::make_error_code(std::errc::not_a_directory);
    }
    return {};
}

std::optional<std::vector<uint8_t>> readFileBytes(const fs::path& path, std::error_code& error, uintmax_t maximumBytes)
{
    error.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = lastError();
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = lastError();
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        if (bytes.size() + size_t(n) > maximumBytes) {
            error = std::make_error_code(std::errc::file_too_large);
            ::close(fd);
            return std::nullopt;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return bytes;
}

std::optional<std::string> readFileText(const fs::path& path, std::error_code& error, uintmax_t maximumBytes)
{
    auto bytes = readFileBytes(path, error, maximumBytes);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

} // namespace ostrel
