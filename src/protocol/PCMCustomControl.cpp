/*
 * Converts custom controls to JSON and back. Both readers, one for nlohmann values and one for
 * QuickValue, go through a single template, so they accept the same fields. The key strings in the
 * writer and the template have to stay identical, or written data no longer reads back.
 */
#include "protocol/PCMCustomControl.h"

#include "protocol/JSONFields.h"
#include "protocol/QuickJSON.h"

#include <nlohmann/json.hpp>

namespace ostrel {

void to_json(nlohmann::json& j, const PCMCustomControl& control)
{
    j = nlohmann::json{{"id", control.id},
                       {"lastValue", control.lastValue},
                       {"name", control.name},
                       {"highLabel", control.highLabel},
                       {"lowLabel", control.lowLabel},
                       {"midLabel", control.midLabel},
                       {"highRangeLabel", control.highRangeLabel},
                       {"lowRangeLabel", control.lowRangeLabel}};
}

namespace {

// Fills a fresh object that the callers assign only after it is complete, so an exception thrown
// midway leaves their control unchanged.
template <class Json> PCMCustomControl readControl(const Json& j)
{
    using namespace jsonfields;
    PCMCustomControl result;
    result.id = machineInteger(member(j, "id"));
    result.lastValue = byte(member(j, "lastValue"));
    result.name = text(member(j, "name"));
    result.highLabel = text(member(j, "highLabel"));
    result.lowLabel = text(member(j, "lowLabel"));
    result.midLabel = text(member(j, "midLabel"));
    result.highRangeLabel = text(member(j, "highRangeLabel"));
    result.lowRangeLabel = text(member(j, "lowRangeLabel"));
    return result;
}

} // namespace

void from_json(const nlohmann::json& j, PCMCustomControl& control)
{
    control = readControl(j);
}

void readQuickly(const jsonfields::QuickValue& j, PCMCustomControl& control)
{
    control = readControl(j);
}

} // namespace ostrel
