/*
 * Plays the Library load, the start-up actions and the Creative recovery that the owners of a
 * quiet read consult. Questions are answered from public fields and leave no trace, while requests
 * add a line to calls. Announcing an expected read also writes its token into the stored action,
 * so the next question about that action returns it with the token.
 */
#pragma once

#include "../FakeDeviceLink.h"
#include "editor/session/reading/QuietReadOwners.h"

#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// The Library load, the device's program and the Creative actions around the owners of a quiet
// read, as a test sets them; what the owners asked of them, in order.
class FakeQuietReadOwnersEditor : public QuietReadOwners::Editor, public FakeDeviceLink {
public:
    std::optional<PCMLibraryPreset> loading;
    std::optional<StartupActionRead> creativeAction;
    std::optional<StartupActionRead> randomParameters;
    // Handed out as a copy and never run here; while it is unset, the owners get an empty function
    // and must test it before calling.
    std::function<void()> loadCompletion;
    bool creativeRecovers = false;

    std::vector<std::string> calls;

    const std::optional<PCMLibraryPreset>& loadingPreset() const override { return loading; }
    std::function<void()> loadingCompletion() const override { return loadCompletion; }
    std::optional<StartupActionRead> startupCreativeAction() const override { return creativeAction; }
    std::optional<StartupActionRead> startupRandomParameters() const override { return randomParameters; }
    void expectStartupCreativeRead(const UUID& token) override
    {
        calls.push_back("creative read");
        // creativeAction must hold a value by now, since the token is stored inside it.
        creativeAction->expectedReadToken = token;
    }
    void expectRandomParametersRead(const UUID& token) override
    {
        calls.push_back("random parameters read");
        randomParameters->expectedReadToken = token;
    }
    bool recoverCreativeLoad(uint64_t generation, const std::string&) override
    {
        // The line is added whatever the answer, so a refused recovery shows too; generation 4
        // gives "recover 4", and the reason is left out.
        calls.push_back("recover " + std::to_string(generation));
        return creativeRecovers;
    }
    void cancelStartupQuestion(const std::string& reason) override { calls.push_back("cancel question: " + reason); }
    void cancelRandomParameters(const std::string& reason) override
    {
        calls.push_back("cancel random parameters: " + reason);
    }
    void supersedePresetOperations() override { calls.push_back("supersede"); }
    void dropPendingLibraryLoad() override { calls.push_back("drop library load"); }
};

} // namespace ostrel
