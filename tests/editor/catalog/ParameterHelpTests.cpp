/*
 * Checks the help texts shown for a parameter. helpKey turns a device name into plain lower-case
 * words, summary picks a sentence from the name and, where the name alone is ambiguous, its row,
 * and tooltip joins title, sentence, range, links and display into lines. Finished tooltips are
 * kept in a cache shared by the whole process, so the tooltip tests clear it first.
 */
#include "editor/catalog/ParameterHelp.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(ParameterHelpKey, SpellsOutTheDevicesAbbreviations)
{
    // Capitals inside a word split it ("RvbOutLvl" is three words), signs such as "+", "&" and "/"
    // act as separators, and abbreviations are written out. A leading section name such as
    // "Controls", "Time A" or "Design:" is dropped if other words follow. "Rvb Out" also gains
    // "level", which gives it the same key as "RvbOutLvl".
    const std::pair<const char*, const char*> cases[] = {
        {"RvbOutLvl", "reverb output level"},
        {"Env L+R", "envelope left right"},
        {"Dly L", "delay left"},
        {"Controls Mix", "mix"},
        {"Sample & Hold Trigger", "sample hold trigger"},
        {"Mstr Fbk", "master feedback"},
        {"P Width", "pulse width"},
        {"Sw 1", "switch 1"},
        {"AR Env", "ar envelope"},
        {"Rvb Out", "reverb output level"},
        {"Time A Pre Delay", "pre delay"},
        {"Design: Size", "size"},
        {"Décay", "decay"}, // diacritics fold away
        {"  In/Out  ", "input output"},
        {"Time", "time"}, // a leading word needs something after it
        {"", ""},
    };
    for (const auto& [text, key] : cases)
        EXPECT_EQ(ParameterHelp::helpKey(text), key) << text;
}

TEST(ParameterHelpSummary, ChoosesTheSentenceByNameAndRow)
{
    struct Case {
        const char* name;
        std::optional<std::string> row;
        std::optional<std::string> sentence;
    };
    // The same name can need different sentences: "Rate" is an oscillator speed, a switch's cycle
    // time or a tempo depending on the row, and without a row there is none. A known row isn't
    // enough either, as "Mode" under "Design" shows. Names that say enough by themselves, such as
    // "Decay Macro", need no row.
    const Case cases[] = {
        {"Rate", "LFO1", "Sets the speed of the low-frequency modulation oscillator."},
        {"Rate", "Sw 1", "Sets the cycle time of the selected time switch."},
        {"Rate", "Tempo", "Sets the preset tempo used by tempo-linked parameters."},
        {"Rate", std::nullopt, std::nullopt},
        {"Shape", "Design", "Changes the buildup and envelope contour of the reverberation."},
        {"Shape", "LFO2", "Selects the waveform used by the low-frequency oscillator."},
        {"Attack", "Design", "Controls how quickly the reverberation energy builds up."},
        {"Attack", "AR Env", "Sets how quickly the attack/release envelope rises after it is triggered."},
        {"Mode", "AR Env", "Selects the operating mode of the attack/release envelope."},
        {"Mode", "Sw 2", "Selects how the time switch runs and retriggers."},
        {"Mode", "Design", std::nullopt},
        {"Mstr Fbk", "Delay", "Scales all feedback amounts in this section together."},
        {"Mstr Lvl", "Reflect", "Controls the overall level of this delay or reflection section."},
        {"Mstr Dly", "Echo", "Scales all delay times in this section together while preserving their relationships."},
        {"Lvl L", "Reflect", "Sets the output level of this delay or reflection tap."},
        {"Fbk R", "Delay", "Sets how much of this delayed signal is recirculated to create repeats."},
        {"Dly L", "Delay", "Sets the delay time for this tap or channel."},
        {"DlyTime", "Delay", std::nullopt},
        {"Parameter 40", "Algorithm", std::nullopt},
        {"ADJUST Lower Limit", "Controls", "Sets the lowest value available to this performance control."},
        {"Custom 2 Mid Point", "Controls",
         "Sets the value at which this performance control changes between its lower and upper display ranges."},
        {"Sample & Hold Trigger", "Control Sources",
         "Selects the modulation source that triggers a new sample-and-hold value."},
        {"Switch 1 Source", std::nullopt, "Selects the MIDI or internal modulation source that drives this function."},
        {"AR Threshold", "Modulation",
         "Sets the input level at which this modulation function changes state or triggers."},
        {"RvbOutLvl", "Controls", "Sets the output level of the selected reverb processor."},
        {"A In Lvl", "Controls", "Sets the level feeding the selected reverb processor."},
        {"Env L+R", "Follow", "Sets the response time of the summed stereo input envelope follower."},
        {"Dry Dly Mix", "Time", "Sets the contribution of the delayed dry signal."},
        {"Decay Lvl", "Time", "Sets the level of the decaying reverberant portion of the effect."},
        {"Decay Macro", std::nullopt, "Controls the reverberation decay characteristic assigned to this macro."},
        {"", "Time", std::nullopt},
    };
    // A missing row is printed as "-" to tell it from an empty one in a failure message.
    for (const auto& c : cases)
        EXPECT_EQ(ParameterHelp::summary(c.name, c.row), c.sentence) << c.name << " / " << c.row.value_or("-");
}

TEST(ParameterHelpTooltip, BuildsItsLinesInOrder)
{
    ParameterHelp::clearTooltipCacheForTesting();
    // The fields are title, parameter name, row, range, linked parameters and display text; the
    // output lines keep that order, with the sentence chosen from name and row.
    const std::string text = ParameterHelp::tooltip(
        {"Pre Delay", "Pre Delay", "Time", "0 \u2014 500, or Tempo-linked", {"Mstr Dly", "Size"}, "120 ms"});
    EXPECT_EQ(text, "Pre Delay\n"
                    "Sets the time between the dry sound and the start of the reverberation.\n"
                    "Range: 0 \u2014 500, or Tempo-linked\n"
                    "Linked to Mstr Dly, Size: its display follows them too.\n"
                    "Display: 120 ms\n"
                    "Alt-click to restore the value from the loaded preset.");
}

TEST(ParameterHelpTooltip, LeavesOutWhatIsNotGiven)
{
    ParameterHelp::clearTooltipCacheForTesting();
    // With no sentence for "Widget" only the title and the closing hint remain; no empty line is
    // left in between.
    EXPECT_EQ(ParameterHelp::tooltip({"Widget", std::nullopt, std::nullopt, std::nullopt, {}, std::nullopt}),
              "Widget\nAlt-click to restore the value from the loaded preset.");
    // Without a parameter name the title is explained; a blank range adds nothing; an empty display still shows.
    EXPECT_EQ(ParameterHelp::tooltip({"Mix", std::nullopt, std::nullopt, "   ", {}, ""}),
              "Mix\nSets the balance between the dry input and processed reverb signal.\nDisplay: \n"
              "Alt-click to restore the value from the loaded preset.");
}

TEST(ParameterHelpTooltip, CachesByEveryInputIncludingTheOrderOfLinks)
{
    ParameterHelp::clearTooltipCacheForTesting();
    // The requests differ only in the order of the links. That order appears in the text, so a
    // cache key that sorted the links would answer the second request with "A, B".
    const ParameterHelp::TooltipRequest ab{"Size", "Size", "Design", std::nullopt, {"A", "B"}, std::nullopt};
    const ParameterHelp::TooltipRequest ba{"Size", "Size", "Design", std::nullopt, {"B", "A"}, std::nullopt};
    const std::string first = ParameterHelp::tooltip(ab);
    EXPECT_EQ(ParameterHelp::tooltip(ab), first);
    EXPECT_NE(ParameterHelp::tooltip(ba), first);
    EXPECT_NE(ParameterHelp::tooltip(ba).find("Linked to B, A"), std::string::npos);
}

TEST(ParameterHelpTooltip, AnEmptyTextIsNotMistakenForAnAbsentOneInTheCache)
{
    ParameterHelp::clearTooltipCacheForTesting();
    const ParameterHelp::TooltipRequest noDisplay{"Mix", "Mix", std::nullopt, std::nullopt, {}, std::nullopt};
    const ParameterHelp::TooltipRequest emptyDisplay{"Mix", "Mix", std::nullopt, std::nullopt, {}, ""};
    // The request without a display goes first on purpose of the check: if the cache key wrote an
    // absent text and an empty one alike, the next call would get this tooltip back, without its
    // "Display:" line.
    EXPECT_EQ(ParameterHelp::tooltip(noDisplay).find("Display:"), std::string::npos);
    EXPECT_NE(ParameterHelp::tooltip(emptyDisplay).find("\nDisplay: \n"), std::string::npos);

    const ParameterHelp::TooltipRequest noName{"Mix", std::nullopt, std::nullopt, std::nullopt, {}, std::nullopt};
    const ParameterHelp::TooltipRequest emptyName{"Mix", "", std::nullopt, std::nullopt, {}, std::nullopt};
    // An empty name counts as given and has no sentence, while an absent one falls back to the
    // title "Mix", which has. Both requests share the title, so their cache keys have to differ by
    // that distinction alone.
    EXPECT_EQ(ParameterHelp::tooltip(emptyName), "Mix\nAlt-click to restore the value from the loaded preset.");
    EXPECT_NE(ParameterHelp::tooltip(noName).find("Sets the balance"), std::string::npos);
}

} // namespace
} // namespace ostrel
