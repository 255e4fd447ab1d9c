/*
 * Reads, writes and renames files with POSIX calls and reports failures as error codes. An atomic
 * write goes to a randomly named temporary file, which is renamed over the target once its data is
 * on disk. The same stem builds those names and recognizes them in removeStaleTemporaryFiles, so
 * both sides must change together. moveAside relies on renameWithoutReplacing to tell a taken name
 * from a real failure.
 */
#include "platform/FileIO.h"

#include "platform/Utf8.h"

#include <cctype>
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

// Must be called before any other system call, close and unlink included, since those may
// overwrite errno.
std::error_code lastError()
{
    return {errno, std::generic_category()};
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped. On failure
// errno is still that of the write, for lastError.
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

// A temporary file is "." + the name + "." + 16 hex digits + ".tmp". A name near the file
// system's 255-byte limit is shortened (at a character boundary) in the temporary name only, so
// every name that can be saved can also be written atomically.
constexpr size_t randomPartLength = 16;
constexpr std::string_view temporaryEnding = ".tmp";

// The room is 255 - 2 - 16 - 4 = 233 bytes, so the longest temporary name, with its two dots,
// random digits and ending, comes to exactly 255.
std::string temporaryStem(const fs::path& file)
{
    const std::string name = file.filename().string();
    const size_t room = fileNameByteLimit - 2 - randomPartLength - temporaryEnding.size();
    return "." + std::string(utf8Prefix(name, room)) + ".";
}

std::string temporaryName(const fs::path& file)
{
    // One generator for each thread needs no lock. The zero padding below keeps the number at 16
    // digits, which isTemporaryNameOf counts on.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(random()));
    return temporaryStem(file) + buffer + std::string(temporaryEnding);
}

bool isTemporaryNameOf(const std::string& candidate, const std::string& stem)
{
    // The exact length keeps out the temporaries of longer names: for the stem ".a." a match has 3
    // + 16 + 4 = 23 bytes, while one of "a.b" has 25. It also keeps the loop below within the
    // string.
    if (candidate.size() != stem.size() + randomPartLength + temporaryEnding.size() || !candidate.starts_with(stem)
        || !candidate.ends_with(temporaryEnding))
        return false;
    for (size_t i = stem.size(); i < stem.size() + randomPartLength; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(candidate[i])))
            return false;
    return true;
}

class FileReadCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "file read"; }
    std::string message(int code) const override
    {
        switch (static_cast<FileReadError>(code)) {
        case FileReadError::notRegularFile:
            return "Not a regular file";
        }
        return "Unknown file read error";
    }
};

} // namespace

std::error_code writeFileAtomically(const fs::path& path, std::span<const uint8_t> bytes)
{
    std::error_code ec;
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), ec);
        if (ec)
            return ec;
    }
    const fs::path temporary = path.parent_path() / temporaryName(path);
    // O_EXCL refuses a name that already exists, a link included. The file lies in the target's
    // folder because rename cannot cross file systems.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return lastError();
    // Without the fsync, a crash after the rename could leave the target's name on a file whose
    // data never reached the disk.
    if (!writeAll(fd, bytes.data(), bytes.size()) || ::fsync(fd) != 0) {
        ec = lastError();
        ::close(fd);
        ::unlink(temporary.c_str());
        return ec;
    }
    // Some file systems report a failed write only at close. The descriptor is not closed again,
    // since Linux has released it even then.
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
        // With a file among the parents, stat gives ENOTDIR and the walk ends here with that
        // error.
        if (errno != ENOENT)
            return lastError();
        missing.push_back(at);
        // The parent of "/" is "/" itself, so the walk would never end without this; a relative
        // path ends at the empty one.
        if (at == at.parent_path())
            break;
    }
    // The list runs from the innermost folder outwards, so it is gone through backwards: a parent
    // must exist before its child.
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

const std::error_category& fileReadCategory()
{
    // Error codes compare their categories by address, so there must be one instance only.
    static const FileReadCategory category;
    return category;
}

std::error_code make_error_code(FileReadError error)
{
    return {static_cast<int>(error), fileReadCategory()};
}

std::optional<std::vector<uint8_t>> readFileBytes(const fs::path& path, std::error_code& error, uintmax_t maximumBytes,
                                                  size_t trailingZeros)
{
    error.clear();
    // Non-blocking, so that a FIFO put in a file's place cannot hold the caller in open().
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = lastError();
        return std::nullopt;
    }
    const auto fail = [&](std::error_code code) -> std::optional<std::vector<uint8_t>> {
        error = code;
        ::close(fd);
        return std::nullopt;
    };
    struct stat st {};
    // Examining the open descriptor, not the path, makes sure that the checks and the reads
    // concern the same file.
    if (::fstat(fd, &st) != 0)
        return fail(lastError());
    if (S_ISDIR(st.st_mode))
        return fail(std::make_error_code(std::errc::is_a_directory));
    if (!S_ISREG(st.st_mode))
        return fail(FileReadError::notRegularFile);
    if (uintmax_t(st.st_size) > maximumBytes)
        return fail(std::make_error_code(std::errc::file_too_large));
    // Straight into the result; the file may grow or shrink while it is read. One byte more than
    // its size at the open finds its end without moving what was read.
    constexpr size_t step = 65536;
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(st.st_size) + 1 + trailingZeros);
    // For a 10-byte file the buffer has 11: the first read fills 10, and the second finds the end
    // in the spare byte. A file that has grown gets 65536 bytes more at a time.
    bytes.resize(size_t(st.st_size) + 1);
    size_t filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(filled + step);
        const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(lastError());
        }
        if (n == 0)
            break;
        filled += size_t(n);
        // The size check above saw only the size at the open; this one stops a file that grows
        // past the limit during the read.
        if (filled > maximumBytes)
            return fail(std::make_error_code(std::errc::file_too_large));
    }
    ::close(fd);
    bytes.resize(filled);
    bytes.resize(filled + trailingZeros, 0);
    return bytes;
}

std::optional<std::string> readFileText(const fs::path& path, std::error_code& error, uintmax_t maximumBytes)
{
    auto bytes = readFileBytes(path, error, maximumBytes);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

bool nothingAt(const fs::path& path, const std::error_code& readError)
{
    // A file where one of the folders should be leaves nothing at the path either.
    if (readError != std::errc::no_such_file_or_directory && readError != std::errc::not_a_directory)
        return false;
    struct stat st {};
    // lstat does not follow links, so a dangling one, whose read also fails with
    // no_such_file_or_directory, counts as something. Other errors, such as a denied folder, prove
    // nothing and give false.
    return ::lstat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

std::error_code renameWithoutReplacing(const fs::path& from, const fs::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL && errno != ENOSYS)
        return lastError();
    // A file system without no-replace renames: check, then rename.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0)
        return std::make_error_code(std::errc::file_exists);
    if (::rename(from.c_str(), to.c_str()) != 0)
        return lastError();
    return {};
}

std::optional<fs::path> moveAside(const fs::path& file, const std::function<std::string(int)>& nameFor,
                                  std::error_code& error)
{
    for (int number = 1; number < 10000; ++number) {
        const fs::path aside = file.parent_path() / nameFor(number);
        error = renameWithoutReplacing(file, aside);
        if (!error)
            return aside;
        // Only a taken name leads to the next number. If all 9999 are taken, `error` is still
        // file_exists when the loop ends.
        if (error != std::errc::file_exists)
            return std::nullopt;
    }
    return std::nullopt;
}

std::string asideFileName(const fs::path& file, std::string_view label, int number)
{
    std::string name = file.stem().string() + " (" + std::string(label) + ")";
    if (number > 1)
        name += " " + std::to_string(number);
    return name + file.extension().string();
}

void removeStaleTemporaryFiles(const fs::path& file, std::chrono::seconds age)
{
    const std::string stem = temporaryStem(file);
    // A bare file name has an empty parent path, which cannot be listed, so the current folder
    // stands for it.
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        return;
    const auto oldest = fs::file_time_type::clock::now() - age;
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error)
            return;
        if (!isTemporaryNameOf(it->path().filename().string(), stem))
            continue;
        // A separate code for each entry: a file that vanishes meanwhile is skipped and the rest
        // are still looked at.
        std::error_code entryError;
        if (!it->is_regular_file(entryError) || entryError)
            continue;
        const auto written = it->last_write_time(entryError);
        if (!entryError && written < oldest)
            fs::remove(it->path(), entryError);
    }
}

} // namespace ostrel
