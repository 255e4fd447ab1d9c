/*
 * Turns the plug-in's saved state into one JSON record and back, with the editing session carried
 * inside as Base64 text. Writing leaves out what is not set and reading takes a missing optional
 * key as not set, so both directions agree on the fields. Reading works from the outside in:
 * nesting depth, JSON syntax, object, format, then the single fields. The first fault ends it with
 * an exception, and since the result is built in a local value, a caller never gets a half-filled
 * state.
 */
#include "plugin/shared/Ostrel91PluginState.h"

#include "plugin/shared/Ostrel91Base64.h"
#include "platform/JsonNesting.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace ostrel {

size_t Ostrel91PluginState::hostParameterValueCount() const
{
    if (!hostParameters)
        return 0;
    // Counts filled places, not the list's length: {0.5, none, 0.0} gives 2, since a stored zero
    // is a value.
    return static_cast<size_t>(std::count_if(hostParameters->begin(), hostParameters->end(),
                                             [](const auto& value) { return value.has_value(); }));
}

std::vector<uint8_t> Ostrel91PluginState::encoded() const
{
    nlohmann::json record = nlohmann::json::object();
    if (editorScale)
        record["editorScale"] = *editorScale;
    record["format"] = format;
    if (hostParameters) {
        nlohmann::json values = nlohmann::json::array();
        // A value is known by its place in the list, so an unknown one is written as null and not
        // skipped. NaN and infinity have no JSON form and become null too: {0.5, NaN} is written
        // as [0.5,null].
        for (const auto& value : *hostParameters)
            values.push_back(value && std::isfinite(*value) ? nlohmann::json(*value) : nlohmann::json(nullptr));
        record["hostParameters"] = std::move(values);
    }
    if (hostProgram)
        record["hostProgram"] = *hostProgram;
    if (loadPreset)
        record["loadPreset"] = *loadPreset;
    if (session)
        record["session"] = ostrel91Base64Encode(*session);
    const std::string text = record.dump();
    return {text.begin(), text.end()};
}

Ostrel91PluginState Ostrel91PluginState::decode(std::span<const uint8_t> bytes)
{
    nlohmann::json record;
    // The depth is measured on the raw bytes, before the parser builds anything from them.
    if (jsonNestsDeeperThan({reinterpret_cast<const char*>(bytes.data()), bytes.size()}))
        throw Ostrel91PluginStateError("the record nests deeper than " + std::to_string(maximumJsonNesting) + " levels");
    try {
        // The library's exceptions become this record's own error, so a caller catches one type
        // for any unreadable record.
        record = nlohmann::json::parse(bytes.begin(), bytes.end());
    } catch (const nlohmann::json::exception&) {
        throw Ostrel91PluginStateError("the record is not complete JSON");
    }
    if (!record.is_object())
        throw Ostrel91PluginStateError("the record is not a JSON object");

    Ostrel91PluginState state;
    const auto format = record.find("format");
    if (format == record.end())
        throw Ostrel91PluginStateError("the record has no format");
    // True for signed and unsigned integers alike, but not for 1.0, which the parser keeps as a
    // floating-point number.
    if (!format->is_number_integer())
        throw Ostrel91PluginStateError("the record's format is not a whole number");
    state.format = format->get<int64_t>();
    // Judged before the other fields are read, so a newer record whose fields have changed type is
    // reported as newer and not as damaged.
    if (state.format > currentFormat)
        throw Ostrel91PluginStateError(
            fmt::format("the record was saved by a newer version (format {})", state.format));
    if (state.format < 1)
        throw Ostrel91PluginStateError(
            fmt::format("the record's format {} is not one this plug-in wrote", state.format));

    if (const auto session = record.find("session"); session != record.end()) {
        if (!session->is_string())
            throw Ostrel91PluginStateError("the record's session is not text");
        auto decoded = ostrel91Base64Decode(session->get_ref<const std::string&>());
        if (!decoded)
            throw Ostrel91PluginStateError("the record's session is not Base64");
        state.session = std::move(decoded);
    }
    if (const auto scale = record.find("editorScale"); scale != record.end()) {
        if (!scale->is_number() || !std::isfinite(scale->get<double>()))
            throw Ostrel91PluginStateError("the record's editor scale is not a number");
        state.editorScale = scale->get<double>();
    }
    if (const auto values = record.find("hostParameters"); values != record.end()) {
        if (!values->is_array())
            throw Ostrel91PluginStateError("the record's host parameters are not a list");
        std::vector<std::optional<double>> list;
        for (const auto& value : *values) {
            if (value.is_null()) {
                list.push_back(std::nullopt);
                continue;
            }
            if (!value.is_number() || !std::isfinite(value.get<double>()))
                throw Ostrel91PluginStateError("the record's host parameters are not numbers");
            list.push_back(value.get<double>());
        }
        state.hostParameters = std::move(list);
    }
    if (const auto program = record.find("hostProgram"); program != record.end()) {
        // An unsigned number too large for int64_t wraps in the conversion: 18446744073709551615
        // becomes -1 and is refused by the same test as a negative one.
        if (!program->is_number_integer() || program->get<int64_t>() < 0)
            throw Ostrel91PluginStateError("the record's program is not a program number");
        state.hostProgram = program->get<int64_t>();
    }
    if (const auto preset = record.find("loadPreset"); preset != record.end()) {
        if (!preset->is_string())
            throw Ostrel91PluginStateError("the record's preset to load is not text");
        state.loadPreset = preset->get<std::string>();
    }
    return state;
}

} // namespace ostrel
