/*
 * Covers the C interface a plug-in host calls, the cache that answers its saves, and the
 * arithmetic of the editor size. The cache takes states from two sides: the host, through
 * setFromHost, and the instance, through followOwn and setOwn. A host state stays in force until
 * beginApplying accepts its generation; until then the instance's writes do not replace it.
 * followOwn updates what a save returns, whereas setOwn also reports whether the state differs
 * from the one last told.
 */
#include "plugin/shared/Ostrel91Bridge.h"
#include "plugin/shared/Ostrel91PluginInstance.h"
#include "plugin/shared/Ostrel91StateCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {

TEST(PluginBridge, ANullHandleDoesNothingAndAnswersTheDesignSize)
{
    double width = 0;
    double height = 0;
    ostrel91_instance_editor_size(nullptr, &width, &height);
    EXPECT_EQ(width, 980);
    EXPECT_EQ(height, 680);
    // Each output pointer may be null as well as the handle.
    ostrel91_instance_editor_size(nullptr, nullptr, nullptr);

    double limits[4] = {};
    ostrel91_editor_limits(&limits[0], &limits[1], &limits[2], &limits[3]);
    // The limits are the 980 by 680 design size at scales 0.75 and 2: 980 * 0.75 = 735 and 680 * 2
    // = 1360.
    EXPECT_EQ(limits[0], 735);
    EXPECT_EQ(limits[1], 510);
    EXPECT_EQ(limits[2], 1960);
    EXPECT_EQ(limits[3], 1360);

    int writes = 0;
    ostrel91_instance_copy_state(nullptr, nullptr, 0, -1, &writes,
                                 [](void* counter, const void*, int32_t) { ++*static_cast<int*>(counter); });
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(ostrel91_instance_create_view(nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(ostrel91_instance_current_program(nullptr), -1);
    EXPECT_EQ(ostrel91_instance_parameter_under_mouse(nullptr), -1);
    const char bytes[] = "{\"format\":1}";
    // The length leaves out the terminating null, since states travel as counted bytes.
    ostrel91_instance_set_state(nullptr, bytes, sizeof bytes - 1);
    ostrel91_instance_set_program(nullptr, 3);
    ostrel91_instance_apply_parameter(nullptr, 0, 0.5);
    ostrel91_instance_log(nullptr, "line");
    ostrel91_view_release(nullptr, nullptr);
    ostrel91_instance_destroy(nullptr);
}

TEST(PluginBridge, StateSetOnAHostThreadIsWhatTheNextSaveReturnsBeforeTheInstanceExists)
{
    // No host is installed: the instance never comes to life, the cache alone answers.
    void* handle = ostrel91_instance_create(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(handle, nullptr);
    const std::string record = R"({"editorScale":1.5,"format":1})";
    ostrel91_instance_set_state(handle, record.data(), static_cast<int32_t>(record.size()));
    ostrel91_instance_set_state(handle, record.data(), 0); // length 0 leaves the cache as it was
    std::string saved;
    // The callback is a plain function pointer and cannot capture, so the destination string goes
    // through the context argument. The data is copied during the call.
    ostrel91_instance_copy_state(handle, nullptr, 0, -1, &saved, [](void* destination, const void* data, int32_t length) {
        static_cast<std::string*>(destination)->assign(static_cast<const char*>(data), static_cast<size_t>(length));
    });
    EXPECT_EQ(saved, record);
    EXPECT_EQ(ostrel91_instance_current_program(handle), -1);
    ostrel91_instance_destroy(handle);
}

TEST(PluginBridge, AStateTheHostReplacedIsNeverAppliedOverTheNewerOne)
{
    // The host sets A then B on its thread; the applies run later on the main thread, in order.
    Ostrel91StateCache cache;
    const std::vector<uint8_t> a{'A'}, b{'B'}, older{'o'}, edited{'e'};
    const auto first = cache.setFromHost(a);
    const auto second = cache.setFromHost(b);
    cache.setOwn({}, older); // the instance writes the sound it still holds
    EXPECT_EQ(cache.bytes(), b) << "a save before B is applied returns B";
    // Setting B made the first generation stale, so its late apply is refused and the caller must
    // not load A.
    EXPECT_FALSE(cache.beginApplying(first)) << "A is not applied over B";
    cache.setOwn({}, older);
    EXPECT_EQ(cache.bytes(), b);
    EXPECT_TRUE(cache.beginApplying(second));
    EXPECT_EQ(cache.setOwn({}, edited), Ostrel91StateCache::Change::changed); // B's in: the instance's own count again
    EXPECT_EQ(cache.bytes(), edited);
}

TEST(PluginBridge, AFollowedStateIsSavedAtOnceAndToldOnlyWhenItDiffersFromTheOneToldBefore)
{
    const std::vector<uint8_t> start{'s'}, edited{'e'}, project{'p'};
    Ostrel91StateCache cache;
    // The first followed state becomes the baseline for later comparisons, so the setOwn below has
    // nothing new to tell.
    cache.followOwn({}, start);
    EXPECT_EQ(cache.bytes(), start);
    EXPECT_EQ(cache.setOwn({}, start), Ostrel91StateCache::Change::unchanged) << "the first state is where the DAW starts";

    cache.followOwn({}, edited);
    EXPECT_EQ(cache.bytes(), edited) << "a save holds the edit before the DAW is told";
    // The previous followOwn changed the saved bytes but not the baseline, which is still start;
    // going back to start therefore counts as unchanged.
    cache.followOwn({}, start);
    EXPECT_EQ(cache.setOwn({}, start), Ostrel91StateCache::Change::unchanged) << "an edit undone is nothing to tell";
    cache.followOwn({}, edited);
    EXPECT_EQ(cache.setOwn({}, edited), Ostrel91StateCache::Change::changed);

    // While a state the host gave waits, nothing the instance holds replaces it; once it is applied,
    // what the instance follows is compared with the project's.
    const auto generation = cache.setFromHost(project);
    cache.followOwn({}, start);
    EXPECT_EQ(cache.bytes(), project);
    // Ignored differs from unchanged: the state was not compared at all, because the host's one is
    // still waiting.
    EXPECT_EQ(cache.setOwn({}, start), Ostrel91StateCache::Change::ignored);
    EXPECT_TRUE(cache.beginApplying(generation));
    cache.followOwn({}, edited);
    EXPECT_EQ(cache.bytes(), edited);
    EXPECT_EQ(cache.setOwn({}, edited), Ostrel91StateCache::Change::changed);
}

TEST(PluginBridge, ASaveTakesTheHostsValuesOfItsMomentOverTheOnesTheInstanceLearnt)
{
    Ostrel91StateCache cache;
    EXPECT_TRUE(cache.bytes().empty());
    Ostrel91PluginState own;
    own.editorScale = 1.0;
    // An empty optional marks a parameter whose value is unknown, as opposed to one at 0.
    own.hostParameters = std::vector<std::optional<double>>{0.0, std::nullopt, 0.5};
    const auto ownBytes = own.encoded();
    EXPECT_EQ(cache.setOwn(own, ownBytes), Ostrel91StateCache::Change::first);
    EXPECT_EQ(cache.setOwn(own, ownBytes), Ostrel91StateCache::Change::unchanged);

    using Values = std::vector<std::optional<double>>;
    const struct {
        const char* what;
        Values processor;
        std::optional<Values> saved; // none: the instance's own bytes
    } cases[] = {
        {"no values given", {}, std::nullopt},
        {"the same values", {0.0, std::nullopt, 0.5}, std::nullopt},
        {"unknown everywhere", {std::nullopt, std::nullopt, std::nullopt}, std::nullopt},
        {"a move not learnt yet", {0.0, std::nullopt, 0.75}, Values{0.0, std::nullopt, 0.75}},
        {"a value only the host knows", {0.0, 0.25, 0.5}, Values{0.0, 0.25, 0.5}},
        {"more parameters", {std::nullopt, std::nullopt, std::nullopt, 1.0}, Values{0.0, std::nullopt, 0.5, 1.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Values merge index by index: a known host value wins, an unknown one keeps the
        // instance's, and a longer list extends the result. In the last case three unknowns and
        // 1.0 over {0.0, unknown, 0.5} give {0.0, unknown, 0.5, 1.0}. When nothing differs, the
        // instance's bytes come back unaltered.
        const auto saved = cache.bytes(c.processor);
        if (!c.saved) {
            EXPECT_EQ(saved, ownBytes);
            continue;
        }
        auto expected = own;
        expected.hostParameters = *c.saved;
        EXPECT_EQ(Ostrel91PluginState::decode(saved), expected);
    }

    // A state the host gave is what a save returns as it came, whatever the values.
    const std::vector<uint8_t> project{'{', '}'};
    // Applied at once, yet the project's bytes stay in force until the instance writes its own.
    // The 0.9 below is not merged into them.
    cache.beginApplying(cache.setFromHost(project));
    EXPECT_EQ(cache.bytes(Values{0.9}), project);
    EXPECT_EQ(cache.setOwn(own, ownBytes), Ostrel91StateCache::Change::changed);
    EXPECT_EQ(cache.bytes(), ownBytes);
}

TEST(PluginBridge, AFrameGivesTheScaleOfItsSmallerRatioWithinTheLimits)
{
    struct Case {
        double width, height, scale, editorWidth, editorHeight;
    };
    // The scale is the smaller of width / 980 and height / 680, held between 0.75 and 2. For 1470
    // by 680 the ratios are 1.5 and 1.0, so 1.0 wins. For 1000 by 700 the width decides with about
    // 1.0204, and the height of 693.9 is rounded to 694.
    for (const auto& c : std::vector<Case>{
             {1470, 1020, 1.5, 1470, 1020},
             {1470, 680, 1.0, 980, 680},
             {500, 300, 0.75, 735, 510},
             {4000, 4000, 2.0, 1960, 1360},
             {1000, 700, 1000.0 / 980, 1000, 694},
         }) {
        const double scale = Ostrel91PluginInstance::scaleOfFrame(c.width, c.height);
        EXPECT_DOUBLE_EQ(scale, c.scale) << c.width << "x" << c.height;
        EXPECT_EQ(Ostrel91PluginInstance::editorSize(scale), std::make_pair(c.editorWidth, c.editorHeight));
    }
}

} // namespace
} // namespace ostrel
