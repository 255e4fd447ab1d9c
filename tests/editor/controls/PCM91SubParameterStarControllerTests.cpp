/*
 * Drives the star control through clicks, folds, page changes and hover on a hand-advanced clock,
 * and checks what it shows and what it leaves in the registry of open stars. The tests move time
 * with advance, so the 0.3 s wait after a fold and the hover animation can be checked at exact
 * instants. Stars in one test share the fixture's queue and registry: opening a star lists it
 * there, and folding it, leaving the page or destroying it takes it off.
 */
#include "editor/controls/PCM91SubParameterStarController.h"

#include "editor/controls/PCM91Palette.h"
#include "platform/ManualMainQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ostrel {
namespace {

struct StarFixture : ::testing::Test {
    ManualMainQueue queue{100.0};
    // A fixture member, so it outlives the stars owned by the test bodies: an open star that is
    // destroyed still takes itself off this list.
    PCM91OpenStarRegistry registry;

    std::unique_ptr<PCM91SubParameterStarController> star(std::string name = "Decay", bool marks = false)
    {
        return std::make_unique<PCM91SubParameterStarController>(
            queue, std::move(name), std::vector<std::string>{"Bass Mult", "Crossover"}, marks, registry);
    }
};

TEST_F(StarFixture, AClickSoonerThanThreeTenthsOfASecondAfterAFoldIsIgnored)
{
    auto s = star();
    std::vector<bool> shown;
    s->onUnfoldedChanged = [&](bool unfolded) { shown.push_back(unfolded); };

    s->click();
    EXPECT_TRUE(s->isUnfolded());
    EXPECT_EQ(registry.openStars(), std::vector<UUID>{s->foldID()});

    // The popover's dismissal by a click outside, then that same click reaching the star.
    queue.advance(2.0);
    s->setUnfolded(false);
    EXPECT_EQ(s->foldedAt(), 102.0);
    EXPECT_TRUE(registry.isEmpty());
    s->click();
    // Refused clicks do not restart the wait. The fold was at 102.0, so the clicks at 102.0 and
    // 102.28125 are dropped, yet the one at 102.3125 counts. The steps are multiples of 1/32,
    // which doubles add without rounding.
    queue.advance(0.28125);
    s->click();
    EXPECT_FALSE(s->isUnfolded());

    queue.advance(0.03125); // 0.3125 s after the fold
    s->click();
    EXPECT_TRUE(s->isUnfolded());
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true}));

    // A second click on an open star folds it.
    queue.advance(1.0);
    s->click();
    EXPECT_FALSE(s->isUnfolded());
    EXPECT_TRUE(registry.isEmpty());
}

TEST_F(StarFixture, EscFoldsTheMostRecentlyOpenedStarStillOpen)
{
    auto decay = star("Decay");
    auto size = star("Size");
    auto mix = star("Mix");
    decay->click();
    size->click();
    mix->click();
    mix->setUnfolded(false); // folded by its popover: off the list, not folded twice

    // With Mix gone the list is Decay, Size, so the first call folds Size, the second Decay, and
    // the third finds nothing open and returns false.
    EXPECT_TRUE(registry.foldMostRecent());
    EXPECT_FALSE(size->isUnfolded());
    EXPECT_TRUE(decay->isUnfolded());
    EXPECT_EQ(mix->foldedAt(), 100.0);
    EXPECT_TRUE(registry.foldMostRecent());
    EXPECT_FALSE(decay->isUnfolded());
    EXPECT_FALSE(registry.foldMostRecent());
}

TEST_F(StarFixture, LeavingThePageOrTheWindowTakesTheStarOffTheList)
{
    auto s = star();
    s->click();
    s->setPageIsActive(false);
    EXPECT_FALSE(s->isUnfolded());
    EXPECT_TRUE(registry.isEmpty());

    s->setPageIsActive(true);
    // Gets clear of the 0.3 s after a fold, so that the next click can open the star again.
    queue.advance(1.0);
    s->click();
    s->leaveViewTree();
    EXPECT_TRUE(registry.isEmpty());
    EXPECT_FALSE(s->isUnfolded());

    auto gone = star();
    gone->click();
    gone.reset();
    EXPECT_TRUE(registry.isEmpty());
    EXPECT_FALSE(registry.foldMostRecent());
    registry.remove(UUID::random()); // nothing there: nothing happens
}

TEST_F(StarFixture, NamesTheHiddenParametersAndTheFrontPanelKey)
{
    const auto plain = star("Decay", false);
    EXPECT_EQ(plain->tooltip(), "Decay has more parameters here: Bass Mult, Crossover. Click ✱ to unfold them; "
                                "Esc or ✱ folds them again. On the VOR 91: Load/✱.");
    EXPECT_EQ(plain->accessibilityLabel(), "Unfold Decay");
    // The marks flag only appends the last sentence; the rest of the tooltip stays as above.
    const auto marked = star("Decay", true);
    EXPECT_EQ(marked->tooltip(), "Decay has more parameters here: Bass Mult, Crossover. Click ✱ to unfold them; "
                                 "Esc or ✱ folds them again. On the VOR 91: Load/✱. A white ✱: one of them "
                                 "differs from the loaded preset.");
}

TEST_F(StarFixture, GlowsInItsMarkColourAndGrowsWithAnEaseOutWhileHovered)
{
    auto s = star("Decay", false);
    EXPECT_EQ(s->appearance(false).symbol, PCM91Palette::accentCyan);
    EXPECT_EQ(s->appearance(false).glow,
              (PCM91ConditionalShadow{true, PCM91Palette::accentCyan.withOpacity(0.75), 3, 0, 0}));
    EXPECT_FALSE(s->appearance(true).glow.enabled);
    s->setMarksChange(true);
    EXPECT_EQ(s->appearance(false).symbol, PCM91Colour::white());

    EXPECT_EQ(s->hoverScale(), 1.0);
    s->setHovered(true);
    EXPECT_EQ(s->hoverScale(), 1.0);
    EXPECT_TRUE(s->isHoverAnimating());
    queue.advance(0.06);
    // Past the straight line's midpoint: the curve eases out.
    const double halfway = s->hoverScale();
    EXPECT_GT(halfway, 1.175);
    EXPECT_LT(halfway, 1.35);
    s->setHovered(false); // a reversal starts from the size shown now
    EXPECT_DOUBLE_EQ(s->hoverScale(), halfway);
    // Long enough for the way back to finish. The scale then lands on exactly 1.0, so no tolerance
    // is needed.
    queue.advance(0.125);
    EXPECT_FALSE(s->isHoverAnimating());
    EXPECT_EQ(s->hoverScale(), 1.0);
    s->setHovered(true);
    queue.advance(0.5);
    EXPECT_EQ(s->appearance(false).scale, 1.35);
}

} // namespace
} // namespace ostrel
