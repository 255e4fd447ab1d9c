/*
 * Turns a parameter's short name into a tooltip text. helpKey brings names into one spelling:
 * lower case, abbreviations written out, single spaces. summary makes such a key from the
 * parameter name and another from its row name, and explain picks a sentence from the two. tooltip
 * puts the title, that sentence and the optional details on separate lines and keeps the result in
 * a mutex-guarded cache shared by all callers.
 */
#include "editor/catalog/ParameterHelp.h"

#include "platform/TextFolding.h"
#include "platform/UnicodeText.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace ostrel {
namespace {

// Matched against whole lower-case words. An expansion is not looked up again, so run-together
// names such as "rvboutlvl" need their full wording here.
constexpr std::array<std::pair<std::string_view, std::string_view>, 15> abbreviations = {{
    {"in", "input"},
    {"out", "output"},
    {"outlvl", "output level"},
    {"lvl", "level"},
    {"rvb", "reverb"},
    {"rvboutlvl", "reverb output level"},
    {"dly", "delay"},
    {"dlytime", "delay"},
    {"fbk", "feedback"},
    {"mstr", "master"},
    {"env", "envelope"},
    {"p", "pulse"},
    {"l", "left"},
    {"r", "right"},
    {"sw", "switch"},
}};

// Tried in order and only the first match is removed, so "time a " and "design a " must stand
// before "time " and "design ". Otherwise "design a size" would become "a size" instead of "size".
// The closing space keeps a name that is just "time" intact.
constexpr std::array<std::string_view, 8> leadingWords = {
    "controls ", "control ", "time a ", "time b ", "time ", "design a ", "design b ", "design ",
};

// The key must be spelled as helpKey would return it, with abbreviations written out: "env l" is
// found under "envelope left". A key in the short form would never match.
struct Explanation {
    std::string_view key;
    std::string_view sentence;
};

// Compared for equality with the parameter's own key; the row plays no part here. Names whose
// meaning depends on the row, such as "rate" or "mode", are settled in explain before this table
// is read.
constexpr std::array<Explanation, 40> explanationsByKey = {{
    {"mix", "Sets the balance between the dry input and processed reverb signal."},
    {"input level", "Sets the level feeding the selected reverb processor."},
    {"a input level", "Sets the level feeding the selected reverb processor."},
    {"b input level", "Sets the level feeding the selected reverb processor."},
    {"reverb output level", "Sets the output level of the selected reverb processor."},
    {"a output level", "Sets the output level of the selected reverb processor."},
    {"b output level", "Sets the output level of the selected reverb processor."},
    {"output level", "Sets the output level of the selected reverb processor."},
    {"input routing", "Selects how the input channels are routed to the two effect processors."},
    {"input width", "Sets the stereo width and channel distribution at the effect input."},
    {"output width", "Sets the stereo spread of the processed output."},
    {"low rt", "Scales the low-frequency reverb time relative to the main decay time."},
    {"mid rt", "Sets the main reverberation decay time."},
    {"decay", "Sets the main reverberation decay time."},
    {"decay level", "Sets the level of the decaying reverberant portion of the effect."},
    {"crossover", "Sets the frequency dividing the low-frequency and main reverb-time regions."},
    {"rt hc", "Sets the high-frequency damping point that shortens reverb time above the selected frequency."},
    {"pre delay", "Sets the time between the dry sound and the start of the reverberation."},
    {"dry delay", "Delays the dry signal before it is mixed with the effect."},
    {"dry delay mix", "Sets the contribution of the delayed dry signal."},
    {"shelf", "Adjusts the level of the low-frequency reverb-time shelf."},
    {"size", "Sets the apparent dimensions of the simulated acoustic space."},
    {"diffusion", "Controls reflection density: lower values sound more discrete, higher values smoother."},
    {"spread", "Controls the time spread and contour of the reverberant buildup."},
    {"spin", "Sets the rate of the reverb's internal spatial modulation."},
    {"wander", "Sets the amount or excursion of slow randomized reverb modulation."},
    {"high cut", "Reduces high-frequency content above the selected cutoff; FLAT disables the cut."},
    {"link", "Links related reverb parameters so they change together."},
    {"duration", "Sets the duration of the inverse or gated reverb envelope."},
    {"low slope", "Sets the low-frequency slope of the inverse or gated reverb envelope."},
    {"mid slope", "Sets the mid-frequency slope of the inverse or gated reverb envelope."},
    {"release", "Sets how quickly the attack/release envelope falls after its input is released."},
    {"depth", "Sets how strongly the selected LFO modulates its destination."},
    {"pulse width", "Sets the duty cycle of pulse-based modulation waveforms."},
    {"envelope left", "Sets the response time of the left-channel input envelope follower."},
    {"envelope right", "Sets the response time of the right-channel input envelope follower."},
    {"envelope left right", "Sets the response time of the summed stereo input envelope follower."},
    {"tap duration", "Sets the note duration represented by each tempo tap."},
    {"beat value", "Selects the musical beat value used for tempo calculations."},
    {"tap average", "Sets how many recent taps are averaged to calculate tempo."},
}};

std::string joined(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            text += separator;
        text += parts[i];
    }
    return text;
}

// substr stops at the end of the text, so a text shorter than the prefix compares unequal and is
// not read past its end.
bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// Takes two keys made by helpKey, n for the parameter and r for its row, and returns the sentence
// of the first test that fits. The order of the tests is therefore part of the result: names that
// need their row come first, then telling words in either key, then the exact table, then the
// loosest patterns. Moving a loose test up would hide the more exact ones below it.
std::optional<std::string> explain(const std::string& n, const std::string& r)
{
    // A word counts as contained when the parameter's key or its row's key holds it.
    const auto contains = [&](std::string_view words) {
        // This is a substring search, not a word search, and each key is searched by itself, so a
        // phrase split between name and row is not found.
        return n.find(words) != std::string::npos || r.find(words) != std::string::npos;
    };
    const auto says = [](std::string_view sentence) { return std::optional<std::string>(sentence); };

    // A missing name and a numbered placeholder such as "parameter 12" get no sentence, whatever
    // the row says.
    if (n.empty() || startsWith(n, "parameter "))
        return std::nullopt;
    // The name alone holds none of the words tested here, so the row decides. A row that fits none
    // of them ends the search at once instead of falling through to the later tests.
    if (n == "rate") {
        if (contains("tempo"))
            return says("Sets the preset tempo used by tempo-linked parameters.");
        if (contains("lfo") || contains("modulation"))
            return says("Sets the speed of the low-frequency modulation oscillator.");
        if (contains("switch"))
            return says("Sets the cycle time of the selected time switch.");
        return std::nullopt;
    }
    if (n == "shape") {
        if (contains("lfo") || contains("modulation"))
            return says("Selects the waveform used by the low-frequency oscillator.");
        if (contains("design"))
            return says("Changes the buildup and envelope contour of the reverberation.");
        return std::nullopt;
    }
    // Unlike the names around it, this one always gets a sentence: outside envelope and modulation
    // rows it is taken as the reverb's attack.
    if (n == "attack") {
        if (contains("ar envelope") || contains("modulation"))
            return says("Sets how quickly the attack/release envelope rises after it is triggered.");
        return says("Controls how quickly the reverberation energy builds up.");
    }
    if (n == "mode") {
        // Tested before the wider "modulation", so a row that holds both phrases is still treated
        // as the envelope. A row written "AR Env" matches because helpKey has already written out
        // "env".
        if (contains("ar envelope"))
            return says("Selects the operating mode of the attack/release envelope.");
        if (contains("switch") || contains("modulation"))
            return says("Selects how the time switch runs and retriggers.");
        return std::nullopt;
    }
    // From here on the row counts as much as the name: a parameter in a row called "lower limit"
    // gets this sentence even if its own name is in the table further down.
    if (contains("lower limit"))
        return says("Sets the lowest value available to this performance control.");
    if (contains("upper limit"))
        return says("Sets the highest value available to this performance control.");
    if (contains("mid point") || contains("midpoint"))
        return says("Sets the value at which this performance control changes between its lower and upper display "
                    "ranges.");
    if (contains("source")) {
        // The narrower case has to come first, because the general sentence below would answer for
        // every source.
        if (contains("sample hold trigger"))
            return says("Selects the modulation source that triggers a new sample-and-hold value.");
        return says("Selects the MIDI or internal modulation source that drives this function.");
    }
    if (contains("threshold"))
        return says("Sets the input level at which this modulation function changes state or triggers.");
    // Stands before the looser tests below, so "decay" and "decay level" get their own sentences
    // and not the general one for names containing "decay".
    for (const auto& explanation : explanationsByKey)
        if (n == explanation.key)
            return says(explanation.sentence);
    // Because the row is searched too, "delay left" in a "master delay" row is answered here and
    // does not reach the tap sentences below.
    if (contains("master delay"))
        return says("Scales all delay times in this section together while preserving their relationships.");
    if (contains("master feedback"))
        return says("Scales all feedback amounts in this section together.");
    if (contains("master level"))
        return says("Controls the overall level of this delay or reflection section.");
    // The prefix tests also take names with something after the side, such as "delay left 2".
    if (n == "delay time" || startsWith(n, "delay left") || startsWith(n, "delay right"))
        return says("Sets the delay time for this tap or channel.");
    if (startsWith(n, "level left") || startsWith(n, "level right"))
        return says("Sets the output level of this delay or reflection tap.");
    if (startsWith(n, "feedback left") || startsWith(n, "feedback right"))
        return says("Sets how much of this delayed signal is recirculated to create repeats.");
    // The widest test of all, kept last so that it only catches decay names nothing else has
    // explained.
    if (contains("decay"))
        return says("Controls the reverberation decay characteristic assigned to this macro.");
    return std::nullopt;
}

// Stands in for the system cache: thread-safe, shared by the process, and free to drop entries.
class TooltipCache {
public:
    // Returns a copy made under the lock, so the text stays valid if another thread empties the
    // cache right afterwards.
    std::optional<std::string> find(const std::string& key)
    {
        std::lock_guard lock(mutex_);
        if (auto it = entries_.find(key); it != entries_.end())
            return it->second;
        return std::nullopt;
    }
    void store(std::string key, std::string text)
    {
        std::lock_guard lock(mutex_);
        // A full cache is emptied as a whole before the insert, so it never holds more than the
        // threshold. Nothing is lost for good, since tooltip can build each text again from its
        // request.
        if (entries_.size() >= evictionThreshold)
            entries_.clear();
        entries_.insert_or_assign(std::move(key), std::move(text));
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }

private:
    // Display texts change with every value, so the cache would otherwise grow for the whole run.
    static constexpr size_t evictionThreshold = 8192;
    // Guards entries_; every method takes it for its whole body.
    std::mutex mutex_;
    std::unordered_map<std::string, std::string> entries_;
};

TooltipCache& tooltipCache()
{
    // Built on the first call, which the language makes safe when several threads arrive together.
    static TooltipCache cache;
    return cache;
}

} // namespace

// The word must already be in lower case. One that is not in the table comes back unchanged.
std::string ParameterHelp::expandedName(std::string_view word)
{
    for (const auto& [abbreviation, expansion] : abbreviations)
        if (word == abbreviation)
            return std::string(expansion);
    return std::string(word);
}

std::string ParameterHelp::helpKey(std::string_view text)
{
    // Lower case comes first because both the abbreviations and the leading words are matched in
    // that form.
    std::string folded = lowercased(foldForComparison(text));
    // These signs join words in short names: "env l+r" becomes "env l r" and ends up as "envelope
    // left right", a key of the table.
    std::replace_if(
        folded.begin(), folded.end(), [](char c) { return c == ':' || c == '/' || c == '+' || c == '-'; }, ' ');
    std::string key;
    for (const auto& word : letterAndNumberRuns(folded)) {
        if (!key.empty())
            key += ' ';
        key += expandedName(word);
    }
    // Done after the words are joined, since the prefixes count on single spaces between words.
    for (const auto leading : leadingWords) {
        if (startsWith(key, leading)) {
            key.erase(0, leading.size());
            break;
        }
    }
    // Gives "rvb out" the same key as "rvboutlvl", so both find the same table entry.
    if (key == "reverb output")
        key = "reverb output level";
    return trimmingWhitespaceAndNewlines(key);
}

std::optional<std::string> ParameterHelp::summary(std::string_view parameterName,
                                                  const std::optional<std::string>& rowName)
{
    // An absent row counts as an empty one, in which explain finds no words.
    return explain(helpKey(parameterName), helpKey(rowName.value_or(std::string())));
}

std::string ParameterHelp::tooltip(const TooltipRequest& request)
{
    // A control character between the fields keeps them apart: title "A" with name "BC" must not
    // share a key with title "AB" and name "C".
    constexpr char separator = '\x1F';
    std::string cacheKey = request.title;
    // An absent field still adds its separator, so the later fields keep their places.
    for (const auto* part : {&request.parameterName, &request.rowName, &request.rangeText, &request.displayText}) {
        cacheKey += separator;
        cacheKey += part->value_or(std::string());
    }
    for (const auto& name : request.linkedNames) {
        cacheKey += separator;
        cacheKey += name;
    }
    // An empty parameter name or display text builds another tooltip than an absent one, so the
    // key tells them apart.
    cacheKey += separator;
    // Row name and range text need no such mark, because absent and empty lead to the same tooltip
    // for them.
    cacheKey += request.parameterName ? 'N' : '-';
    cacheKey += request.displayText ? 'D' : '-';
    if (auto cached = tooltipCache().find(cacheKey))
        return *cached;

    std::vector<std::string> lines{request.title};
    // The title stands in only for an absent name. An empty name is used as it is and yields no
    // sentence.
    if (auto sentence = summary(request.parameterName.value_or(request.title), request.rowName))
        lines.push_back(*sentence);
    // A range of nothing but spaces is left out; any other is shown untrimmed.
    if (request.rangeText && !trimmingWhitespaceAndNewlines(*request.rangeText).empty())
        lines.push_back("Range: " + *request.rangeText);
    if (!request.linkedNames.empty())
        lines.push_back("Linked to " + joined(request.linkedNames, ", ") + ": its display follows them too.");
    if (request.displayText)
        lines.push_back("Display: " + *request.displayText);
    lines.push_back("Alt-click to restore the value from the loaded preset.");

    std::string text = joined(lines, "\n");
    // The lock is not held while the text is built, so two threads may build the same one. The
    // later store then replaces it with equal text.
    tooltipCache().store(std::move(cacheKey), text);
    return text;
}

void ParameterHelp::clearTooltipCacheForTesting()
{
    tooltipCache().clear();
}

} // namespace ostrel
