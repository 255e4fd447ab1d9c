#pragma once

#include "editor/session/core/SessionCommandKey.h"

#include <map>
#include <memory>

namespace ostrel {

// What a window's views register for its keys and commands (a set of type `Set`). The application's
// one window uses the process's set; each plug-in editor in a host has a set of its own, found
// by the key of the session its keys address, so that what one editor's views register never reaches
// another editor. Main thread only; a test may replace a set whole (shared() = {}).
template <class Set> class CantorelWindowScoped {
public:
    static Set& shared()
    {
        static Set set;
        return set;
    }

    // The set of the window whose keys address `session`: its own while it has one, else shared().
    static Set& of(SessionCommandKey session)
    {
        if (const auto* sets = separateSets(); session && sets != nullptr)
            if (const auto found = sets->find(session); found != sets->end())
                return *found->second;
        return shared();
    }

    // Gives `session` a set of its own for as long as the returned handle lives.
    static std::shared_ptr<Set> separateFor(SessionCommandKey session)
    {
        auto*& sets = separateSets();
        if (sets == nullptr)
            sets = new std::map<SessionCommandKey, Set*>;
        auto* own = new Set;
        (*sets)[session] = own;
        return std::shared_ptr<Set>(own, [session](Set* gone) {
            // A later handle for the same session keeps its entry.
            if (auto*& table = separateSets(); table != nullptr) {
                if (const auto found = table->find(session); found != table->end() && found->second == gone)
                    table->erase(found);
                if (table->empty()) {
                    delete table;
                    table = nullptr;
                }
            }
            delete gone;
        });
    }

private:
    // Exists only while some window has a set of its own. It is no static object, because a window's
    // handle may outlive the statics of the module that holds them; and the last handle deletes it,
    // because a plug-in module that a host unloads must not leave it behind.
    static std::map<SessionCommandKey, Set*>*& separateSets()
    {
        static std::map<SessionCommandKey, Set*>* sets = nullptr;
        return sets;
    }
};

} // namespace ostrel
