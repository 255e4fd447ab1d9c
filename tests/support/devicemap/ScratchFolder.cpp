/*
 * Creates a uniquely named temporary folder with mkdtemp, throwing if that fails, and deletes the
 * whole tree on destruction while ignoring errors.
 */
#include "ScratchFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace ostrel::testsupport {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(const std::string& label)
{
    auto pattern = (fs::temp_directory_path() / ("ostrel-" + label + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a scratch folder");
    path_ = pattern;
}

ScratchFolder::~ScratchFolder()
{
    // Folders a test made read-only must be writable again to be removed.
    std::error_code ec;
    // A folder gets its permissions before increment() descends into it. Links are left out, since
    // permissions() would follow them to a target outside the tree.
    for (fs::recursive_directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

} // namespace ostrel::testsupport
