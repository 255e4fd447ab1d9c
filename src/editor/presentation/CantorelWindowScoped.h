#pragma once

#include <map>
#include <memory>

namespace ostrel {

class EditorSession;

// What a window's views register for its keys and commands (a set of type `Set`). The application's
// one window uses the process's set; each plug-in editor in a host has a set of its own, found
// through the session its keys address, so that what one editor's views register never reaches
// another editor. Main thread only; a test may replace a set whole (shared() = {}).
template <class Set> class CantorelWindowScoped {
public:
    static Set& shared()
    {
        static Set set;
        return set;
    }

    // The set of the window whose keys address `session`: its own while it has one, else shared().
    static Set& of(const EditorSession* session)
    {
        if (session != nullptr)
            if (const auto found = separateSets().find(session); found != separateSets().end())
                return *found->second;
        return shared();
    }

    // Gives `session` a set of its own for as long as the returned handle lives.
    static std::shared_ptr<Set> separateFor(const EditorSession* session)
    {
        auto* own = new Set;
        separateSets()[session] = own;
        return std::shared_ptr<Set>(own, [session](Set* gone) {
            // A later handle for the same session keeps its entry.
            auto& sets = separateSets();
            if (const auto found = sets.find(session); found != sets.end() && found->second == gone)
                sets.erase(found);
            delete gone;
        });
    }

private:
    // Never destroyed: a window's handle may outlive the statics of the module that holds them.
    static std::map<const EditorSession*, Set*>& separateSets()
    {
        static auto* sets = new std::map<const EditorSession*, Set*>;
        return *sets;
    }
};

} // namespace ostrel
