#pragma once

#include <string>

namespace ostrel {

// A library of the system loaded when the program first needs it rather than at launch, and kept
// loaded until the program ends. Each library the program is linked with is loaded, and its own
// libraries with it, before anything else runs: those only a few actions use cost every start.
class SharedLibrary {
public:
    // The library by its soname; null, with why (naming the Debian package) in `failure`, when it
    // cannot be loaded.
    static SharedLibrary open(const char* soname, const char* package, std::string& failure);

    explicit operator bool() const { return handle_ != nullptr; }

    // Sets `into` to the library's function `name`; when it has none, leaves a reason in `failure`
    // (the first one only) and returns false.
    template <typename Function>
    bool bind(const char* name, Function& into, std::string& failure) const
    {
        into = reinterpret_cast<Function>(symbol(name, failure));
        return into != nullptr;
    }

private:
    explicit SharedLibrary(void* handle, const char* soname) : handle_(handle), soname_(soname) {}
    void* symbol(const char* name, std::string& failure) const;

    void* handle_ = nullptr;
    const char* soname_ = "";
};

// A table of a library's functions, filled by `fill` (which opens the library and binds them) once
// for the whole process, on first use; null, with why (the same text at every call), when `fill`
// returns false.
template <typename Table, typename Fill>
const Table* loadedOnce(std::string& failure, Fill fill)
{
    struct Loaded {
        Table table;
        bool ready = false;
        std::string failure;
    };
    static const Loaded loaded = [&] {
        Loaded result;
        result.ready = fill(result.table, result.failure);
        return result;
    }();
    if (!loaded.ready) {
        failure = loaded.failure;
        return nullptr;
    }
    return &loaded.table;
}

} // namespace ostrel
