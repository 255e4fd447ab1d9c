#pragma once

#include "editor/session/core/SessionContext.h"

#include <functional>
#include <string>

namespace ostrel {

// Runs `operation`; a message that cannot be built is shown as an error under `label` and logged.
void reportingFailure(SessionContext& context, const std::string& label, const std::function<void()>& operation);

} // namespace ostrel
