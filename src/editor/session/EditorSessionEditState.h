#pragma once

#include "platform/Published.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMProductID.h"

#include <optional>
#include <string>

namespace ostrel {

// The edited sound and the session's status texts, private to the session: read and written
// through its accessors.
struct EditorSessionEditState {
    explicit EditorSessionEditState(ObservableObject& owner)
        : effectStorage(owner, std::nullopt), sourceProduct(owner, PCMProductID::pcm90), isDirtyStorage(owner, false),
          savedModifiedEffectStorage(owner, std::nullopt), errorText(owner, std::nullopt),
          isReadingCurrentBuffer(owner, false), readStatus(owner, std::nullopt)
    {
    }

    Published<std::optional<PCMEffect>> effectStorage;
    Published<PCMProductID> sourceProduct;
    Published<bool> isDirtyStorage;
    Published<std::optional<PCMEffect>> savedModifiedEffectStorage;
    Published<std::optional<std::string>> errorText; // write through setErrorText, which logs it
    Published<bool> isReadingCurrentBuffer;
    Published<std::optional<std::string>> readStatus;
};

} // namespace ostrel
