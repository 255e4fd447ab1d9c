/*
 * Checks that the badge model mirrors the release offered by the update check: the badge comes and
 * goes with it, and opening or dismissing acts on the release shown. The tests answer fetches by
 * hand and look at the recorded addresses that were opened.
 */
#include "UpdateCheckFixture.h"

#include "editor/shell/PCM91UpdateBadgeModel.h"

namespace ostrel::updatetest {
namespace {

TEST_F(UpdateCheckTest, TheBadgeShowsTheRememberedReleaseAndItsTexts)
{
    auto check = makeCheck();
    // The model is built before any release is known, so the badge below appears because the model
    // follows the check.
    PCM91UpdateBadgeModel model(check);
    EXPECT_FALSE(model.badge.get().has_value());

    check->check(nullptr);
    fetcher->answer(feed("2027.01.02", "https://downloads.test/get"));
    queue.runUntilIdle();
    ASSERT_TRUE(model.badge.get().has_value());
    const auto& badge = *model.badge.get();
    EXPECT_EQ(badge.title, "Update 2027.01.02");
    EXPECT_EQ(badge.tooltip, "Ostrel 91 2027.01.02 is available on downloads.test. Click to open the download.");
    EXPECT_EQ(badge.dismissTooltip,
              "Hide until the next version. Turn the checks off in Help \u203A Check for Updates Automatically.");

    model.openDownload();
    EXPECT_EQ(opened, std::vector<std::string>{"https://downloads.test/get"});
}

TEST_F(UpdateCheckTest, TheBadgeStaysHiddenWhileChecksAreOffAndAfterXmarkUntilAnotherVersion)
{
    defaults->set(PCM91UpdateCheck::automaticKey, false);
    defaults->set(PCM91UpdateCheck::latestReleaseKey, feed("2027"));
    auto check = makeCheck();
    check->start(nullptr);
    PCM91UpdateBadgeModel model(check);
    EXPECT_FALSE(model.badge.get().has_value());
    model.openDownload(); // nothing shown, nothing opened
    EXPECT_TRUE(opened.empty());

    // The release was in the settings all along, so the badge appears without a fetch.
    check->setAutomaticChecks(true);
    ASSERT_TRUE(model.badge.get().has_value());
    model.dismiss();
    EXPECT_FALSE(model.badge.get().has_value());

    check->check(nullptr);
    // The dismissed version is remembered, so a new answer naming it keeps the badge hidden.
    fetcher->answer(feed("2027"));
    queue.runUntilIdle();
    EXPECT_FALSE(model.badge.get().has_value());
    check->check(nullptr);
    fetcher->answer(feed("2027.0.1"));
    queue.runUntilIdle();
    ASSERT_TRUE(model.badge.get().has_value());
    EXPECT_EQ(model.badge.get()->release.version, "2027.0.1");
}

TEST(UpdateBadgeModel, AccessoryTakesTheTitleBarHeightButNeverLessThan22)
{
    // The height is the first value less the second, or 28 when both are missing: 900 - 872 = 28,
    // 900 - 848 = 52, and the 0 of full screen is raised to 22.
    EXPECT_EQ(PCM91UpdateBadgeModel::accessoryHeight(std::nullopt, std::nullopt), 28);
    EXPECT_EQ(PCM91UpdateBadgeModel::accessoryHeight(900, 872), 28);
    EXPECT_EQ(PCM91UpdateBadgeModel::accessoryHeight(900, 848), 52); // a toolbar under the title
    EXPECT_EQ(PCM91UpdateBadgeModel::accessoryHeight(900, 900), 22); // full screen: no title bar
}

} // namespace
} // namespace ostrel::updatetest
