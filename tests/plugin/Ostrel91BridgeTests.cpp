#include "plugin/shared/Ostrel91Bridge.h"
#include "plugin/shared/Ostrel91PluginInstance.h"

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
    ostrel91_instance_editor_size(nullptr, nullptr, nullptr);

    double limits[4] = {};
    ostrel91_editor_limits(&limits[0], &limits[1], &limits[2], &limits[3]);
    EXPECT_EQ(limits[0], 735);
    EXPECT_EQ(limits[1], 510);
    EXPECT_EQ(limits[2], 1960);
    EXPECT_EQ(limits[3], 1360);

    int writes = 0;
    ostrel91_instance_copy_state(nullptr, &writes,
                                 [](void* counter, const void*, int32_t) { ++*static_cast<int*>(counter); });
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(ostrel91_instance_create_view(nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(ostrel91_instance_current_program(nullptr), -1);
    EXPECT_EQ(ostrel91_instance_parameter_under_mouse(nullptr), -1);
    const char bytes[] = "{\"format\":1}";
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
    ostrel91_instance_copy_state(handle, &saved, [](void* destination, const void* data, int32_t length) {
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
    cache.setData(older); // the instance writes the sound it still holds
    EXPECT_EQ(cache.data(), b) << "a save before B is applied returns B";
    EXPECT_FALSE(cache.beginApplying(first)) << "A is not applied over B";
    cache.setData(older);
    EXPECT_EQ(cache.data(), b);
    EXPECT_TRUE(cache.beginApplying(second));
    cache.setData(edited); // once B is in, the instance's own changes count again
    EXPECT_EQ(cache.data(), edited);
}

TEST(PluginBridge, AFrameGivesTheScaleOfItsSmallerRatioWithinTheLimits)
{
    struct Case {
        double width, height, scale, editorWidth, editorHeight;
    };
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
