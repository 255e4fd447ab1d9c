#pragma once

#include "editor/presentation/FilePanels.h"

#include <optional>

namespace ostrel::presentationtest {

// Panels a test answers: the request stays open until the test chooses a file or cancels.
class ScriptedPanels final : public FilePanels {
public:
    std::optional<Request> open;
    Done done;
    bool show(Request request, Done answer) override
    {
        if (open)
            return false;
        open = std::move(request);
        done = std::move(answer);
        return true;
    }
    void answer(std::optional<std::filesystem::path> file)
    {
        auto d = std::move(done);
        open.reset();
        d(std::move(file));
    }
};

} // namespace ostrel::presentationtest
