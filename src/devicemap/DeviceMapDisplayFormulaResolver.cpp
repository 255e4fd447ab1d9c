/*
 * Works out the texts a display shows for the raw values 0 to formula.maximum, given the current
 * values of the parameters it depends on. The rule picks a text table and a function from raw
 * value to table position, or else a size class that picks the table; one loop at the end then
 * collects the texts. Whatever is absent or out of range on the way gives no result at all, not a
 * shortened list.
 */
#include "devicemap/DeviceMapDisplayFormulaResolver.h"

#include "devicemap/DeviceMapArithmetic.h"

namespace ostrel {

namespace arithmetic = devicemaparithmetic;

namespace {

// Class numbers start at 1, so this one needs a twentieth entry in classTableIDs.
constexpr int64_t lastClass = 20; // a link value of 0 selects the last class table

using Index = std::function<std::optional<int64_t>(int64_t)>;

} // namespace

DeviceMapDisplayFormulaResolver::DeviceMapDisplayFormulaResolver(const DeviceMapDisplayFormulas& layer)
{
    for (const auto& table : layer.tables)
        tables_.emplace(table.id, table.rawTexts); // the first of a repeated id wins
    // As with the tables, emplace keeps the scale already stored under an id.
    for (const auto& scale : layer.sizeScales)
        scales_.emplace(scale.id, scale);
}

std::optional<std::vector<std::string>>
DeviceMapDisplayFormulaResolver::texts(const DeviceMapDisplayFormula& formula,
                                       const DeviceMapParameterValueLookup& value) const
{
    using Rule = DeviceMapDisplayFormulaRule;

    // An unknown scale is not refused yet: the master rules and a link value of 0 work without
    // one.
    const DeviceMapSizeScale* scale = nullptr;
    if (formula.sizeScaleID)
        if (const auto found = scales_.find(*formula.sizeScaleID); found != scales_.end())
            scale = &found->second;

    // A null pointer stands for both an absent id and an unknown one.
    const auto tableNamed = [this](const std::optional<std::string>& id) -> const std::vector<std::string>* {
        if (!id)
            return nullptr;
        const auto found = tables_.find(*id);
        return found == tables_.end() ? nullptr : &found->second;
    };
    const auto valueOf =
        [&value](const std::optional<DeviceMapFactoryPresetParameterAddress>& address) -> std::optional<int64_t> {
        if (!address)
            return std::nullopt;
        return value(*address);
    };
    // n of the scale for the size parameter's current value.
    const auto scaledSize = [&]() -> std::optional<int64_t> {
        if (!scale || !formula.size)
            return std::nullopt;
        const auto size = value(*formula.size);
        if (!size)
            return std::nullopt;
        return scale->nForSize(*size);
    };
    // Reads scale unchecked, so call it only after scaledSize() has given a value, which proves
    // that scale is set. With n = 40 and a multiplier of 2, 40 / 16 is 2 and the class is 4.
    const auto classOf = [&](int64_t n) -> std::optional<int64_t> {
        return arithmetic::multiply(n / 16, scale->classMultiplier);
    };

    const std::vector<std::string>* table = nullptr;
    Index index;
    std::optional<int64_t> sizeClass;

    switch (formula.rule) {
    case Rule::masterLevel: {
        if (!formula.master)
            return std::nullopt;
        const auto m = valueOf(formula.master);
        if (!m || !(table = tableNamed(formula.tableID)))
            return std::nullopt;
        // Captures by value, as the other rules do, because index runs after the locals of this
        // case are gone. With m = 50, raw value 80 takes the text at 4000 / 100 = 40.
        index = [m = *m](int64_t i) -> std::optional<int64_t> {
            const auto product = arithmetic::multiply(i, m);
            return product ? arithmetic::divide(*product, 100) : std::nullopt;
        };
        break;
    }
    case Rule::masterFeedback: {
        if (!formula.master)
            return std::nullopt;
        const auto m = valueOf(formula.master);
        if (!m || !formula.centre || !(table = tableNamed(formula.tableID)))
            return std::nullopt;
        // A 16.16 fixed-point factor, truncated before use as the device does.
        const auto scaled = arithmetic::multiply(*m, 65536);
        if (!scaled)
            return std::nullopt;
        // Scales the distance from the centre; adding 32768, half of 65536, rounds to the nearest
        // step. With m = 50, k is 32768: for centre 64, raw value 74 gives 360448 / 65536, floored
        // to 5, so position 69. Raw value 54 gives -294912 / 65536, floored to -5, so 59;
        // truncation would give 60.
        index = [k = *scaled / 100, centre = *formula.centre](int64_t i) -> std::optional<int64_t> {
            const auto distance = arithmetic::subtract(i, centre);
            const auto product = distance ? arithmetic::multiply(*distance, k) : std::nullopt;
            const auto rounded = product ? arithmetic::add(*product, 32768) : std::nullopt;
            const auto steps = rounded ? arithmetic::floorDivide(*rounded, 65536) : std::nullopt;
            return steps ? arithmetic::add(centre, *steps) : std::nullopt;
        };
        break;
    }
    case Rule::linkSizeSpread: {
        if (!formula.link)
            return std::nullopt;
        const auto link = valueOf(formula.link);
        if (!link || !(table = tableNamed(formula.tableID)))
            return std::nullopt;
        // Without a link the raw value is the position, and neither size nor scale is consulted.
        if (*link == 0) {
            index = [](int64_t i) -> std::optional<int64_t> { return i; };
            break;
        }
        const auto n = scaledSize();
        if (!n)
            return std::nullopt;
        // A divisor of 0 in the map gives no texts rather than a division by zero.
        index = [n = *n, divisor = scale->divisor](int64_t i) -> std::optional<int64_t> {
            const auto product = arithmetic::multiply(i, n);
            return product ? arithmetic::divide(*product, divisor) : std::nullopt;
        };
        break;
    }
    case Rule::linkSizeClass: {
        if (!formula.link)
            return std::nullopt;
        const auto link = valueOf(formula.link);
        if (!link)
            return std::nullopt;
        if (*link == 0) {
            sizeClass = lastClass;
        } else {
            const auto n = scaledSize();
            if (!n || !(sizeClass = classOf(*n)))
                return std::nullopt;
        }
        break;
    }
    case Rule::sizeClass: {
        const auto n = scaledSize();
        if (!n || !(sizeClass = classOf(*n)))
            return std::nullopt;
        break;
    }
    }

    // Only the two class rules get here with a value. Class 1 is element 0 of classTableIDs; an n
    // from 0 to 15 gives class 0, which has no table and so no texts.
    if (sizeClass) {
        if (!formula.classTableIDs)
            return std::nullopt;
        const auto c = arithmetic::subtract(*sizeClass, 1);
        if (!c || *c < 0 || *c >= static_cast<int64_t>(formula.classTableIDs->size()))
            return std::nullopt;
        table = tableNamed((*formula.classTableIDs)[static_cast<size_t>(*c)]);
        if (!table)
            return std::nullopt;
        index = [](int64_t i) -> std::optional<int64_t> { return i; };
    }

    // The maximum is itself a raw value: 127 makes 128 texts.
    const int64_t count = int64_t(formula.maximum) + 1;
    std::vector<std::string> result;
    result.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        const auto position = index(i);
        // The negative test must come before the cast to size_t, which would turn -1 into a huge
        // position.
        if (!position || *position < 0 || *position >= static_cast<int64_t>(table->size()))
            return std::nullopt;
        result.push_back((*table)[static_cast<size_t>(*position)]);
    }
    return result;
}

} // namespace ostrel
