#include "X11Display.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <memory>

namespace {

// JUCE for the tests that run on this process's message loop; set up only when tests run, so
// listing them needs no display.
class JuceEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { juce_ = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { juce_.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce_;
};

} // namespace

int main(int argc, char** argv)
{
    ostrel::test::prepareXlibForTests();
    ::testing::InitGoogleTest(&argc, argv);
    // GoogleTest owns the environment.
    ::testing::AddGlobalTestEnvironment(new JuceEnvironment);
    return RUN_ALL_TESTS();
}
