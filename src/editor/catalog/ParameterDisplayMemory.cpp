/*
 * Pairs label replies with the requests that asked for them. expectLabel records a request
 * together with two counters, and acceptLabel removes that record when the reply arrives and files
 * the text only if both counters still stand where they did. Value changes never touch pending
 * requests; they raise the counters, which makes those requests outdated. A request therefore has
 * to be registered before its reply is handed in, and one that will get no reply has to be removed
 * with dropExpectation.
 */
#include "editor/catalog/ParameterDisplayMemory.h"

#include "editor/catalog/HashCombine.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace ostrel {
namespace {

bool sameParameter(const ParameterDisplayMemory::DisplayKey& key, uint8_t algorithmID, const PCMParameterKey& parameter)
{
    return key.algorithmID == algorithmID && key.parameter == parameter;
}

// Succeeds only if the whole text is one integer: "16" gives 16, while an empty text, "16a" or a
// number too large for 64 bits gives nothing.
std::optional<int64_t> decimalInteger(std::string_view text)
{
    // std::from_chars takes a leading minus but no plus.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A tempo label starts with its beat fraction ("3:16 ..."). A label whose fraction is not the one
// asked for describes another value; a label without a readable fraction cannot be judged.
bool contradictsTempoValue(std::string_view text, const ParameterDisplayMemory::DisplayKey& key)
{
    if (!key.tempoMode)
        return false;
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    const auto numerator = decimalInteger(text.substr(0, colon));
    if (!numerator)
        return false;
    std::string_view rest = text.substr(colon + 1);
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    // Only the leading digits are taken, because decimalInteger would refuse the words that follow
    // the fraction.
    size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9')
        ++digits;
    const auto denominator = decimalInteger(rest.substr(0, digits));
    if (!denominator)
        return false;

    // The low five bits hold the denominator and the eight bits above them the numerator, so the
    // numerator spans both bytes. Low byte 0x70 with high byte 0 is 112: 112 >> 5 is 3 and 112 &
    // 0x1F is 16, which is the label "3:16".
    const unsigned stored = unsigned(key.lowByte) + 256u * key.highByte;
    const int64_t wantedNumerator = (stored >> 5) & 0xFF;
    const int64_t wantedDenominator = stored & 0x1F;
    return *numerator != wantedNumerator || *denominator != wantedDenominator;
}

} // namespace

size_t ParameterDisplayMemory::DisplayKeyHash::operator()(const DisplayKey& key) const noexcept
{
    size_t seed = PCMParameterKeyHash{}(key.parameter);
    // The fields take separate bits (low byte 0-7, high byte 8-15, tempo mode 16, algorithm from
    // 17), so keys that differ in one of them never share this value.
    const size_t value =
        (size_t(key.algorithmID) << 17) | (size_t(key.tempoMode) << 16) | (size_t(key.highByte) << 8) | key.lowByte;
    hashCombine(seed, value);
    return seed;
}

std::optional<int> ParameterDisplayMemory::currentDependencyGeneration(const DisplayKey& key) const
{
    // Only a definite false counts as independent. Any other answer goes on to the algorithm's
    // counter.
    if (ParameterDisplayDependencyCatalog::isDependentDisplay(key.algorithmID, key.parameter) == false)
        return std::nullopt;
    const auto it = dependencyGenerations_.find(key.algorithmID);
    return it == dependencyGenerations_.end() ? 0 : it->second;
}

// A parameter without an entry stands at 0 and its first change makes it 1, so a request made
// before that change is outdated too.
int ParameterDisplayMemory::currentValueGeneration(const DisplayKey& key) const
{
    const auto it = valueGenerations_.find(Identity{key.algorithmID, key.parameter});
    return it == valueGenerations_.end() ? 0 : it->second;
}

bool ParameterDisplayMemory::isCurrent(const Expectation& expectation) const
{
    return expectation.dependencyGeneration == currentDependencyGeneration(expectation.displayKey) &&
           expectation.valueGeneration == currentValueGeneration(expectation.displayKey);
}

void ParameterDisplayMemory::noteValueChange(uint8_t algorithmID, const PCMParameterKey& parameter)
{
    // Every dependent display of the algorithm may now read differently, whichever parameter
    // changed; an independent display's labels stay, since they are filed per value.
    std::erase_if(labels_, [&](const auto& entry) {
        // This must stay the same test as in currentDependencyGeneration, so that filed labels and
        // pending requests expire for the same displays.
        const DisplayKey& key = entry.first;
        return key.algorithmID == algorithmID &&
               ParameterDisplayDependencyCatalog::isDependentDisplay(algorithmID, key.parameter) != false;
    });
    // Replies still under way are not covered by the erase above; raising the counters makes
    // isCurrent refuse them.
    ++dependencyGenerations_[algorithmID];
    ++valueGenerations_[Identity{algorithmID, parameter}];
}

// Outdates only the pending request of this parameter. The dependency counter stays, so requests
// for other displays remain valid.
void ParameterDisplayMemory::advanceValueGeneration(uint8_t algorithmID, const PCMParameterKey& parameter)
{
    ++valueGenerations_[Identity{algorithmID, parameter}];
}

bool ParameterDisplayMemory::expectLabel(const DisplayKey& key)
{
    if (labels_.count(key))
        return false;
    // A reply names only its parameter, so two open requests for different values could not be
    // told apart. An outdated request blocks as well, until its reply arrives or it is dropped.
    const bool requestInFlight = std::any_of(expectations_.begin(), expectations_.end(), [&](const auto& e) {
        return sameParameter(e.displayKey, key.algorithmID, key.parameter);
    });
    if (requestInFlight)
        return false;
    expectations_.push_back({key, currentDependencyGeneration(key), currentValueGeneration(key)});
    return true;
}

std::optional<ParameterDisplayMemory::AcceptedLabel>
ParameterDisplayMemory::acceptLabel(const std::string& label, uint8_t algorithmID, const PCMParameterKey& parameter)
{
    const auto it = std::find_if(expectations_.begin(), expectations_.end(),
                                 [&](const auto& e) { return sameParameter(e.displayKey, algorithmID, parameter); });
    if (it == expectations_.end())
        return std::nullopt;
    // Copied first, because the erase invalidates the iterator.
    const Expectation expectation = *it;
    expectations_.erase(it);
    const DisplayKey& key = expectation.displayKey;

    // The request is used up although nothing is filed, which frees the parameter for a new one.
    if (!isCurrent(expectation))
        return AcceptedLabel{key, false, false};
    // Each key gets one second chance. The first contradicting reply is set aside and the key
    // noted; the next current reply for that key is filed even if it contradicts again, so
    // repeated requests come to an end.
    if (contradictsTempoValue(label, key) && !contradictedTempoRequests_.count(key)) {
        contradictedTempoRequests_.insert(key);
        return AcceptedLabel{key, false, true};
    }
    labels_.insert_or_assign(key, label);
    return AcceptedLabel{key, true, false};
}

void ParameterDisplayMemory::dropExpectation(const DisplayKey& key)
{
    const auto it =
        std::find_if(expectations_.begin(), expectations_.end(), [&](const auto& e) { return e.displayKey == key; });
    if (it != expectations_.end())
        expectations_.erase(it);
}

// True only if the reply would still be current; hasExpectation also counts outdated requests.
bool ParameterDisplayMemory::isAwaitingLabel(const DisplayKey& key) const
{
    return std::any_of(expectations_.begin(), expectations_.end(),
                       [&](const auto& e) { return e.displayKey == key && isCurrent(e); });
}

bool ParameterDisplayMemory::hasExpectation(const DisplayKey& key) const
{
    return std::any_of(expectations_.begin(), expectations_.end(), [&](const auto& e) { return e.displayKey == key; });
}

// The request found may be outdated. expectLabel allows one per parameter, so there is no second
// one to miss.
std::optional<ParameterDisplayMemory::DisplayKey>
ParameterDisplayMemory::expectsAnyLabel(uint8_t algorithmID, const PCMParameterKey& parameter) const
{
    for (const auto& expectation : expectations_)
        if (sameParameter(expectation.displayKey, algorithmID, parameter))
            return expectation.displayKey;
    return std::nullopt;
}

} // namespace ostrel
