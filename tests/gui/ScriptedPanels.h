#pragma once

#include "editor/presentation/FilePanels.h"

#include <optional>

namespace ostrel::test {

// Panels a window test answers: each request is kept until the test chooses a file or cancels;
// another request while one is up is refused, as the toolkit's panels are.
class ScriptedPanels final : public FilePanels {
public:
    std::optional<Request> open;
    Done done;
    int requests = 0;
    bool show(Request request, Done answer) override
    {
        ++requests;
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

} // namespace ostrel::test
