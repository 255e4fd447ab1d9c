/*
 * Installs folder trees, files and links into one open folder, and removes them again, working
 * through descriptors instead of full paths. installTree, writeFile and placeSymlink share one
 * course: build the entry under a random hidden name, finish its contents and permissions, then
 * hand it to moveIntoPlace, which renames it and clears away what it replaced. If a step fails,
 * the temporary entry is removed and the first error goes on to the caller. The helpers report
 * failures through throwErrno, which reads errno, so nothing that could change errno may come
 * between a failed call and it.
 */
#include "installer/engine/InstallFolder.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ostrel {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void throwErrno(const std::string& what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        // A negative number marks a failed open, which callers detect with valid(), so there is
        // nothing to close then.
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

std::string randomSuffix()
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char buffer[24];
    // The mask keeps 48 bits, which fill exactly 12 hexadecimal digits: 0xAB becomes
    // "0000000000ab". The 24-byte buffer leaves room for them and the terminator.
    std::snprintf(buffer, sizeof buffer, "%012llx", static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
    return buffer;
}

// A hidden name beside `name` that hosts and file managers pass over: it no longer ends in the
// bundle's extension, so a DAW never takes a half-copied ".vst3" for a plug-in.
std::string temporaryName(const std::string& name, std::string_view purpose)
{
    // With the name "lib" and the purpose "installing" this gives ".lib.installing-0000000000ab".
    return "." + name + "." + std::string(purpose) + "-" + randomSuffix();
}

// The names inside an open folder, read through a duplicate so the caller's descriptor stays open.
std::vector<std::string> entryNames(int folder, const std::string& where)
{
    // closedir also closes the descriptor given to fdopendir, so it gets the duplicate. Both share
    // one read position, so a second listing through the same descriptor would start where the
    // first ended.
    const int copy = ::dup(folder);
    if (copy < 0)
        throwErrno(where);
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        throwErrno(where);
    }
    std::vector<std::string> names;
    // readdir returns null both at the end and on an error; only errno tells them apart, so it is
    // cleared before every call.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
        errno = 0;
    }
    // Saved before closedir, which may change errno.
    const int readError = errno;
    ::closedir(dir);
    if (readError != 0) {
        errno = readError;
        throwErrno(where);
    }
    return names;
}

// The caller owns the returned descriptor. O_NOFOLLOW together with O_DIRECTORY makes the open
// fail when the name is a link, even one that points at a folder.
int openFolderAt(int parent, const std::string& name, const std::string& where)
{
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throwErrno(where);
    return fd;
}

// Works depth first, since a folder can be removed only once it is empty. A link is unlinked
// itself and its target stays untouched. One descriptor stays open for each level of nesting.
void removeTreeAt(int parent, const std::string& name, const std::string& where)
{
    struct stat st {};
    if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // An entry that is already gone counts as removed, here and in both unlinkat calls below.
        if (errno == ENOENT)
            return;
        throwErrno(where);
    }
    if (S_ISDIR(st.st_mode)) {
        const FileDescriptor folder(openFolderAt(parent, name, where));
        for (const auto& entry : entryNames(folder.get(), where))
            removeTreeAt(folder.get(), entry, where);
        if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            throwErrno(where);
    } else if (::unlinkat(parent, name.c_str(), 0) != 0 && errno != ENOENT) {
        throwErrno(where);
    }
}

// Call this after the last write into the file or folder, because writing sets the modification
// time anew. The outcome is not checked, so refused times do not stop a copy.
void setTimes(int fd, const struct stat& st)
{
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(fd, times);
}

void copyBytes(int from, int to, const std::string& where)
{
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n == 0)
            return;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwErrno(where);
        }
        // write may accept less than it was given. If it takes 1000000 of 1048576 bytes, the next
        // round writes the remaining 48576 from offset 1000000.
        for (ssize_t done = 0; done < n;) {
            const ssize_t written = ::write(to, buffer.data() + done, size_t(n - done));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                throwErrno(where);
            }
            done += written;
        }
    }
}

// Both arguments are open folders, and the destination must not yet hold any of the source's
// names: mkdirat, O_EXCL and symlinkat all fail on an existing entry instead of merging with it.
// The first failure throws and leaves the partial copy for the caller to remove.
void copyContents(int source, int destination, const std::string& where)
{
    for (const auto& name : entryNames(source, where)) {
        struct stat st {};
        if (::fstatat(source, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            throwErrno(where);
        // Keeps the read, write and execute bits alone, so 04755 is copied as 0755.
        const mode_t permissions = st.st_mode & 0777;
        if (S_ISDIR(st.st_mode)) {
            if (::mkdirat(destination, name.c_str(), 0700) != 0)
                throwErrno(where);
            const FileDescriptor from(openFolderAt(source, name, where));
            const FileDescriptor to(openFolderAt(destination, name, where));
            copyContents(from.get(), to.get(), where);
            // Only now: a read-only folder of the payload must still be filled first.
            if (::fchmod(to.get(), permissions) != 0)
                throwErrno(where);
            setTimes(to.get(), st);
        } else if (S_ISREG(st.st_mode)) {
            const FileDescriptor from(::openat(source, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
            if (!from.valid())
                throwErrno(where);
            // Readable by the owner alone until the bytes are complete; the real permissions
            // follow through fchmod, which the umask does not reduce.
            const FileDescriptor to(
                ::openat(destination, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (!to.valid())
                throwErrno(where);
            copyBytes(from.get(), to.get(), where);
            if (::fchmod(to.get(), permissions) != 0 || ::fsync(to.get()) != 0)
                throwErrno(where);
            setTimes(to.get(), st);
        } else if (S_ISLNK(st.st_mode)) {
            // For a link, st_size is the length of its target, but some file systems report 0, so
            // 4095 stands in. The extra byte holds the terminator and reveals a truncated read: a
            // size of 10 gives an 11-byte buffer, and a length of 11 means the target may not have
            // fitted.
            std::vector<char> target(size_t(st.st_size > 0 ? st.st_size : 4095) + 1);
            const ssize_t length = ::readlinkat(source, name.c_str(), target.data(), target.size());
            if (length < 0)
                throwErrno(where);
            if (size_t(length) >= target.size()) {
                // readlinkat succeeded, so errno is set by hand for throwErrno to pick up.
                errno = ENAMETOOLONG;
                throwErrno(where);
            }
            // readlinkat does not terminate the text it writes.
            target[size_t(length)] = '\0';
            if (::symlinkat(target.data(), destination, name.c_str()) != 0)
                throwErrno(where);
        } else {
            errno = EINVAL;
            throwErrno(where + ": " + name + " is not a file, folder or link");
        }
    }
}

} // namespace

InstallFolder InstallFolder::open(const fs::path& path, bool create)
{
    if (create) {
        std::error_code ec;
        fs::create_directories(path, ec);
        if (ec)
            throw std::system_error(ec, path.string());
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throwErrno(path.string());
    return InstallFolder(fd, path);
}

// Only ENOENT, which a missing parent also gives, means "none". A file in the folder's place or a
// lack of permission throws.
std::optional<InstallFolder> InstallFolder::openExisting(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throwErrno(path.string());
    }
    return InstallFolder(fd, path);
}

// Ownership of the descriptor moves; -1 in the source keeps its destructor from closing it a
// second time.
InstallFolder::InstallFolder(InstallFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_))
{
}

InstallFolder& InstallFolder::operator=(InstallFolder&& other) noexcept
{
    // Without this check, assigning an object to itself would close the descriptor and then keep
    // its stale number.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

InstallFolder::~InstallFolder()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool InstallFolder::contains(const std::string& name) const
{
    struct stat st {};
    return ::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// The source itself may be a link to a folder, as it is opened without O_NOFOLLOW; links inside it
// are not followed.
void InstallFolder::installTree(const fs::path& source, const std::string& name)
{
    const std::string where = (path_ / name).string();
    const FileDescriptor from(::open(source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!from.valid())
        throwErrno(source.string());
    struct stat st {};
    if (::fstat(from.get(), &st) != 0)
        throwErrno(source.string());

    // Created before the try block: if this fails, there is no temporary folder of ours to clean
    // up.
    const std::string temporary = temporaryName(name, "installing");
    if (::mkdirat(fd_, temporary.c_str(), 0700) != 0)
        throwErrno(where);
    try {
        const FileDescriptor to(openFolderAt(fd_, temporary, where));
        copyContents(from.get(), to.get(), where);
        if (::fchmod(to.get(), st.st_mode & 0777) != 0 || ::fsync(to.get()) != 0)
            throwErrno(where);
        setTimes(to.get(), st);
        moveIntoPlace(temporary, name);
    } catch (...) {
        // Cleaning up can throw as well, and needs its own try so that the rethrow below still
        // carries the original error.
        try {
            removeTreeAt(fd_, temporary, where);
        } catch (const std::system_error&) {
            // The first error is the one to report; a hidden leftover harms nothing.
        }
        throw;
    }
}

// The mode is applied with fchmod, so the file gets exactly these bits whatever the umask. Empty
// bytes give an empty file.
void InstallFolder::writeFile(const std::string& name, std::string_view bytes, mode_t mode)
{
    const std::string where = (path_ / name).string();
    const std::string temporary = temporaryName(name, "installing");
    try {
        const FileDescriptor to(
            ::openat(fd_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!to.valid())
            throwErrno(where);
        for (size_t done = 0; done < bytes.size();) {
            const ssize_t written = ::write(to.get(), bytes.data() + done, bytes.size() - done);
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                throwErrno(where);
            }
            done += size_t(written);
        }
        // Synced before the rename, so that the final name does not come to stand for contents
        // still waiting to be written.
        if (::fchmod(to.get(), mode) != 0 || ::fsync(to.get()) != 0)
            throwErrno(where);
        moveIntoPlace(temporary, name);
    } catch (...) {
        ::unlinkat(fd_, temporary.c_str(), 0);
        throw;
    }
}

// The target is stored as given and need not exist; a relative one is resolved from this folder.
// symlinkat cannot replace an entry, hence the temporary link and the rename.
void InstallFolder::placeSymlink(const std::string& name, const fs::path& target)
{
    const std::string where = (path_ / name).string();
    const std::string temporary = temporaryName(name, "installing");
    if (::symlinkat(target.c_str(), fd_, temporary.c_str()) != 0)
        throwErrno(where);
    try {
        moveIntoPlace(temporary, name);
    } catch (...) {
        ::unlinkat(fd_, temporary.c_str(), 0);
        throw;
    }
}

void InstallFolder::removeEntry(const std::string& name)
{
    removeTreeAt(fd_, name, (path_ / name).string());
    ::fsync(fd_);
}

void InstallFolder::moveIntoPlace(const std::string& temporary, const std::string& name)
{
    const std::string where = (path_ / name).string();
    struct stat st {};
    // Links are not followed, so a dangling link under this name also counts as something to
    // replace.
    const bool replacing = ::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!replacing) {
        // Should an entry of that name appear after the check above, RENAME_NOREPLACE fails with
        // an error instead of overwriting it. EINVAL and ENOSYS mean that the flag is not
        // supported, and a plain rename takes over.
        if (::renameat2(fd_, temporary.c_str(), fd_, name.c_str(), RENAME_NOREPLACE) != 0) {
            if (errno != EINVAL && errno != ENOSYS)
                throwErrno(where);
            if (::renameat(fd_, temporary.c_str(), fd_, name.c_str()) != 0)
                throwErrno(where);
        }
    } else if (::renameat2(fd_, temporary.c_str(), fd_, name.c_str(), RENAME_EXCHANGE) == 0) {
        // The temporary name now holds the replaced copy.
        try {
            removeTreeAt(fd_, temporary, where);
        } catch (const std::system_error&) {
            // The new copy is in place; a hidden leftover of the old one harms nothing.
        }
    } else {
        if (errno != EINVAL && errno != ENOSYS)
            throwErrno(where);
        // A file system without the exchange: move the old copy aside, the new one in, and the
        // old one back should that fail.
        const std::string replaced = temporaryName(name, "replaced");
        if (::renameat(fd_, name.c_str(), fd_, replaced.c_str()) != 0)
            throwErrno(where);
        if (::renameat(fd_, temporary.c_str(), fd_, name.c_str()) != 0) {
            // Moving the old copy back may change errno; the caller should get the reason the new
            // copy could not move in.
            const int error = errno;
            ::renameat(fd_, replaced.c_str(), fd_, name.c_str());
            errno = error;
            throwErrno(where);
        }
        try {
            removeTreeAt(fd_, replaced, where);
        } catch (const std::system_error&) {
        }
    }
    ::fsync(fd_);
}

} // namespace ostrel
