#pragma once

#include "platform/UUID.h"

namespace ostrel {

// A one-shot request from the command receiver that the Edit page open one of its popovers. Each
// request has a fresh id, so two requests of one kind in a row are two different values and an
// observer of the pending request sees both.
struct CantorelViewRequest {
    enum class Kind { quickLibrary, effectInfo };

    Kind kind = Kind::quickLibrary;
    UUID id;

    static CantorelViewRequest make(Kind kind) { return {kind, UUID::random()}; }

    friend bool operator==(const CantorelViewRequest&, const CantorelViewRequest&) = default;
};

} // namespace ostrel
