/*
 * Loads a system library with dlopen and looks up its symbols, reporting failures as text.
 */
#include "platform/SharedLibrary.h"

#include <dlfcn.h>

namespace ostrel {

SharedLibrary SharedLibrary::open(const char* soname, const char* package, std::string& failure)
{
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        failure = std::string("could not load ") + soname + " (Debian package " + package +
                  "): " + (why ? why : "unknown error");
    }
    return SharedLibrary(handle, soname);
}

void* SharedLibrary::symbol(const char* name, std::string& failure) const
{
    // A null handle must not reach dlsym, which would take it as RTLD_DEFAULT and search the
    // libraries already loaded.
    void* found = handle_ ? dlsym(handle_, name) : nullptr;
    if (!found && failure.empty())
        failure = std::string(soname_) + " has no " + name;
    return found;
}

} // namespace ostrel
