/*
 * Runs an operation and turns a std::exception from it into an alert and a log line; anything else
 * thrown passes through.
 */
#include "editor/session/core/ReportingFailure.h"

#include <exception>

namespace ostrel {

void reportingFailure(SessionContext& context, const std::string& label, const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const std::exception& error) {
        context.showError(label + ": " + error.what());
        context.log(label + " failed: " + error.what());
    }
}

} // namespace ostrel
