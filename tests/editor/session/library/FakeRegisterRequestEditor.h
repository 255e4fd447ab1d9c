#pragma once

#include "FakeLibraryRouteEditor.h"
#include "editor/session/library/RegisterRequestEditor.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// The wire of a register request as a test sets it up: a verbose mode that goes off at once, a
// metadata reply lane the test may keep busy, an output that confirms sends at once or when the
// test says, and every message sent.
class FakeRegisterRequestEditor : public virtual RegisterRequestEditor, public FakeLibraryRouteEditor {
public:
    bool repliesPending = false; // the metadata reply lane is not quiet
    std::optional<std::string> sendFailure;
    bool confirmsSends = true;
    std::vector<std::pair<std::vector<uint8_t>, std::string>> sent; // message, label
    std::vector<std::function<void()>> held;                        // sends waiting for a quiet lane
    std::vector<std::function<void()>> unconfirmed;                 // confirmations the output still owes

    bool holdForQuietMetadataReplies(const std::string&, const UUID&, std::function<bool()> wanted,
                                     std::function<void()> send) override
    {
        if (!repliesPending)
            return false;
        held.push_back([wanted = std::move(wanted), send = std::move(send)] {
            if (wanted())
                send();
        });
        return true;
    }
    void send(std::vector<uint8_t> message, const std::string& label, std::function<void(const std::string&)> failed,
              std::function<void()> confirmed) override
    {
        sent.emplace_back(std::move(message), label);
        if (sendFailure) {
            if (failed)
                failed(*sendFailure);
        } else if (confirmed) {
            if (confirmsSends)
                confirmed();
            else
                unconfirmed.push_back(std::move(confirmed));
        }
    }
};

} // namespace ostrel
