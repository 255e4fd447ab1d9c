#pragma once

#include "editor/catalog/PCMParameterKey.h"

#include <string>

namespace ostrel {

// The page whose display fields are navigated.
enum class PCM91DisplayFieldScope { go, pro };

// One navigable value field: its page and its parameter.
struct PCM91DisplayFieldID {
    PCM91DisplayFieldScope scope = PCM91DisplayFieldScope::go;
    PCMParameterKey key;
    friend bool operator==(const PCM91DisplayFieldID&, const PCM91DisplayFieldID&) = default;
};

// One entry of a page's ordered list of navigable fields. `scrollID` names the row under which
// the page's scroll view knows the field.
struct PCM91DisplayField {
    PCM91DisplayFieldID id;
    std::string scrollID;
    friend bool operator==(const PCM91DisplayField&, const PCM91DisplayField&) = default;
};

} // namespace ostrel
