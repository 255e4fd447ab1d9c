#pragma once

#include "platform/Published.h"

#include <string>

namespace ostrel {

// Status line and progress of parameter-metadata discovery; progress 1.0 or more is finished.
class EditorMetadataDiscoveryPresentationState : public ObservableObject {
public:
    Published<std::string> status{this, "Using offline parameter catalog"};
    Published<double> progress{this, 0.0};
};

} // namespace ostrel
