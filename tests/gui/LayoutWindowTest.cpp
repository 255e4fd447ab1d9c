/*
 * Opens the program's window on an emulated device, puts up each page, sheet or alert in turn, and
 * measures the live component tree with the helpers of LayoutChecks.h. Those helpers return lists
 * of faults, so most tests compare a list joined into one string with the empty string, and a
 * failure prints everything found. The tests share the fixture's shell, and the steps keep one
 * order: resize, wait, open, wait, measure, close, wait. The waits run the message loop, because
 * layout, page changes and dismissals arrive through it. Other tests read pixels instead, to see
 * that symbols, ticks and the icon are really painted, and the last one compares the X11 screen
 * with a fresh paint of the same area.
 */
#include "EmulatorWindow.h"
#include "LayoutChecks.h"
#include "WindowManager.h"
#include "X11Display.h"

#include "editor/presentation/AppSection.h"
#include "editor/presentation/CantorelPresentationModel.h"
#include "editor/presentation/EffectEditorState.h"
#include "editor/presentation/StoreSheetModel.h"
#include "emulator/VOR91Emulator.h"
#include "editor/presentation/PendingDumpImport.h"
#include "editor/presentation/PCM91StartupSearch.h"
#include "editor/shell/AppInfo.h"
#include "editor/shell/PCM91UpdateCheck.h"
#include "protocol/PCM91SysEx.h"
#include "ui/edit/SnapshotRenameSheet.h"
#include "ui/library/LoadPresetFileSheet.h"
#include "ui/library/OfflineRegisterSendButton.h"
#include "ui/sheets/DumpImportSelectionSheet.h"
#include "ui/edit/EffectEditorView.h"
#include "ui/edit/SimpleSoftRowView.h"
#include "ui/edit/SoftRowControlCard.h"
#include "ui/main/ContentView.h"
#include "ui/parameters/ProPagesView.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>

namespace ostrel {
namespace {

using test::runMessageLoopUntil;

// Goes both into the Hall in the edit buffer and into fillFactoryBanksAndDescribe, so the two
// calls in SetUp have to keep using the same number.
constexpr uint8_t concertHall = 3;

using test::lines;

// The application's window on the emulated VOR 91 with a Hall whose Soft Row fills the Go page.
struct LayoutWindow : test::EmulatorWindow {
    // The emulated device is filled before the shell is built, so the Hall is already there when
    // the session first reads. A failed ASSERT in here also keeps googletest from running the test
    // body, so the tests can rely on an effect named Hall and on finished metadata discovery.
    void SetUp() override
    {
        device->currentEditBuffer = VOR91Emulator::makeEffect("Hall", concertHall);
        fillFactoryBanksAndDescribe(concertHall);
        shell = std::make_unique<Ostrel91Shell>(services());
        // The name is part of the condition because another effect would satisfy a bare null check
        // and leave the tests measuring a different page.
        ASSERT_TRUE(runMessageLoopUntil([&] { return session().effect() && session().effect()->name == "Hall"; }, 15.0));
        ASSERT_TRUE(awaitMetadataDiscovery());
        auto& softRow = session().softRowPresentation();
        softRow.customControlNames = std::map<uint8_t, std::string>{{0, "Sweep"}, {1, "Depth"}};
        // These are ten assignments, and the page test waits until the Go page has exactly 10
        // slots. Change the number here and that wait has to change with it, or it runs into its
        // time limit.
        softRow.presetAssignments =
            std::vector<std::optional<uint8_t>>{0xE0, 0xE1, 0xE2, 0xE3, 0x10, 0x11, 0x12, 0x20, 0x21, 0x22};
    }

    // Null when the page shown is another one or when there is no page yet, since a dynamic_cast
    // of null gives null. Callers use it as the test for being on the Edit page.
    EffectEditorView* edit() { return dynamic_cast<EffectEditorView*>(shell->content().page()); }

    // Uses EXPECT throughout, so a fault in one page is recorded while the picture is still saved
    // and the remaining pages are still measured.
    void check(const std::string& name)
    {
        EXPECT_EQ(test::layoutFaults(shell->content()), "") << name;
        if (auto* page = edit()) {
            // Only the Edit page has the side insets measured here; on other pages edit() is null
            // and the step is left out.
            EXPECT_EQ(lines(test::contentOutsideInsets(*page)), "") << name;
        }
        // The name becomes part of the file name, so it must differ for each page and size or a
        // later picture replaces an earlier one.
        screenshot(("layout-" + name + ".png").c_str());
    }
};

TEST_F(LayoutWindow, EveryPageAtBothSizesKeepsItsPartsApartItsTextsWholeAndItsInsets)
{
    for (const auto& [width, height, tier] : {std::tuple{980, 680, "compact"}, std::tuple{1440, 900, "full"}}) {
        shell->window().setSize(width, height);
        // The wait looks at the content's own width, because the new size has to reach the content
        // before anything is measured. The copy w is there because width is a structured binding,
        // which C++ before C++20 does not let a lambda capture.
        ASSERT_TRUE(runMessageLoopUntil([&, w = width] { return shell->content().getWidth() == w; }, 5.0));
        for (const auto section : allAppSections) {
            const auto name = std::string(rawValue(section)) + "-" + tier;
            SCOPED_TRACE(name);
            shell->content().state().select(section);
            ASSERT_TRUE(runMessageLoopUntil(
                [&] {
                    // Right after select() the page of the section before may still be up, so the
                    // page, its title and the selection must all agree before measuring. Edit has
                    // to hold its ten slots as well, otherwise a half-filled Go page would be
                    // measured and pass too easily.
                    auto* page = shell->content().page();
                    return page && page->isShowing() && shell->content().pageTitle() == rawValue(section) &&
                           shell->content().state().selection.get() == section &&
                           (section != AppSection::edit || (edit() && edit()->goPage().slots().size() == 10));
                },
                5.0));
            check(name);
        }
    }
    // Pro at the full size: its content starts where Go's does.
    shell->presentation().setPreferredViewMode(CantorelViewMode::expert);
    // The window still has the 1440 by 900 size of the loop's last pass, which is why the check at
    // the end carries "full" in its name.
    shell->content().state().select(AppSection::edit);
    ASSERT_TRUE(runMessageLoopUntil([&] { return edit() && edit()->isShowing(); }, 5.0));
    // Measured before the switch to expert mode, while the Go card is still laid out on the page.
    // Both cards are converted to the page's coordinates, since their own x values count from
    // different parents and could not be compared.
    const auto goLeft = edit()->getLocalArea(edit()->goPage().adjustCard(), edit()->goPage().adjustCard()->getLocalBounds()).getX();
    edit()->state().selectMode(CantorelDetailMode::expert);
    // The Pro card may not exist yet when the mode changes, so the condition tests the pointer
    // before it asks whether the card is showing.
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return edit()->proAdjustCard() && edit()->proAdjustCard()->isShowing(); }, 5.0));
    EXPECT_EQ(edit()->getLocalArea(edit()->proAdjustCard(), edit()->proAdjustCard()->getLocalBounds()).getX(), goLeft);
    check("Edit-Pro-full");
}

// Each sidebar row leads with its section's own symbol, drawn in the row's label colour: five
// different shapes, each inside its box.
TEST_F(LayoutWindow, EachSidebarRowDrawsItsSectionsSymbol)
{
    shell->window().setSize(1440, 900);
    ASSERT_TRUE(runMessageLoopUntil([&] { return shell->content().isSidebarShown(); }, 5.0));
    // One ink map for each section, in the order of allAppSections. The ASSERTs in the loop end
    // the test before a map could be left out, so index a here and in allAppSections mean the same
    // section in the last message.
    std::vector<std::vector<bool>> shapes;
    for (const auto section : allAppSections) {
        SCOPED_TRACE(rawValue(section));
        auto* row = shell->content().sidebarRow(section);
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(runMessageLoopUntil([&] { return row->isShowing(); }, 5.0));
        EXPECT_EQ(PCM91Theme::leadingSymbol(*row), ContentView::sectionSymbol(section));
        EXPECT_NE(ContentView::sectionSymbol(section), PCM91Theme::LeadingSymbol::none);
        // The theme is asked where symbol and text go, from the same font, text and label area.
        // The geometry is checked first, and the box then tells the pixel loop where to look.
        const auto label =
            PCM91Theme::layOutSymbolLabel(PCM91Theme::captionFont(true), row->getButtonText(),
                                          PCM91Theme::leadingSymbol(*row), PCM91Theme::panelButtonLabelArea(*row));
        // An ASSERT, because the box is used to read the picture below: pixels beyond an image's
        // edge read as transparent black and would count as missing ink.
        ASSERT_TRUE(row->getLocalBounds().toFloat().contains(label.symbol));
        EXPECT_LE(label.symbol.getRight(), label.text.getX());
        // The symbol's box on a picture at twice the size: which pixels are ink.
        constexpr float scale = 2.0f;
        const auto picture = row->createComponentSnapshot(row->getLocalBounds(), true, scale);
        // The box scales with the picture and is rounded outwards so that no edge pixel is lost. A
        // symbol from x 10.3 to 24.3 becomes 20.6 to 48.6 at twice the size, and the box runs from
        // 20 to 49.
        const auto box = (label.symbol * scale).getSmallestIntegerContainer();
        std::vector<bool> ink;
        int inked = 0;
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x) {
                const auto p = picture.getPixelAt(x, y);
                // Ink is a pixel whose darkest channel, weighted by its alpha, is above 150.
                // Opaque white gives 255 and counts; white at alpha 128 gives 128 and does not; a
                // strong blue with no red gives 0, so a coloured ground is not taken for the
                // label's light colour.
                ink.push_back(int(std::min({p.getRed(), p.getGreen(), p.getBlue()})) * p.getAlpha() / 255 > 150);
                inked += ink.back();
            }
        // The two limits leave room for a real drawing between an empty box and a solid one. In a
        // box of 28 by 28, 784 pixels, between 99 and 587 must be ink.
        EXPECT_GT(inked, int(ink.size()) / 8) << "the symbol is not drawn";
        EXPECT_LT(inked, int(ink.size()) * 3 / 4) << "the symbol's box is filled";
        // Moves the map away, so the size checks on ink have to stay above this line.
        shapes.push_back(std::move(ink));
    }
    for (size_t a = 0; a < shapes.size(); ++a)
        for (size_t b = a + 1; b < shapes.size(); ++b) {
            // Maps of different sizes have no matching pixels to compare, and the loop below
            // indexes both with the same i.
            if (shapes[a].size() != shapes[b].size())
                continue;
            size_t differing = 0;
            for (size_t i = 0; i < shapes[a].size(); ++i)
                differing += shapes[a][i] != shapes[b][i];
            // More than a tenth of the pixels must differ, so a slight shift in edge smoothing
            // does not pass for another shape. With 784 pixels that means at least 79.
            EXPECT_GT(differing, shapes[a].size() / 10)
                << rawValue(allAppSections[a]) << " and " << rawValue(allAppSections[b]) << " look alike";
        }
    screenshot("layout-sidebar-symbols.png");
}

// The compact section control's menu leads each entry with its own symbol and keeps the tick on
// the section shown.
TEST_F(LayoutWindow, TheCompactSectionMenuDrawsEachEntrysSymbolAndKeepsTheTick)
{
    shell->window().setSize(980, 680);
    auto& content = shell->content();
    ASSERT_TRUE(runMessageLoopUntil([&] { return content.isCompactNavigationShown(); }, 5.0));
    // The menu as it opens over the window: its look draws the entries.
    auto* control = content.findChildWithID("compact.navigation")->findChildWithID("compact.section-control");
    ASSERT_NE(control, nullptr);
    click(*control);
    // The open menu is a modal component, so the manager gives access to it without the content
    // having to hand it out.
    auto& modal = *juce::ModalComponentManager::getInstance();
    ASSERT_TRUE(runMessageLoopUntil([&] { return modal.getNumModalComponents() > 0; }, 5.0));
    auto* menu = modal.getModalComponent(0);
    // A width above zero shows that the menu has been laid out; a picture of an unsized component
    // would be empty.
    ASSERT_TRUE(runMessageLoopUntil([&] { return menu->isShowing() && menu->getWidth() > 0; }, 5.0));
    test::saveScreenshot(*menu, "layout-compact-section-menu.png");
    // Taken while the menu is up. After the cancel below the menu component is not touched again,
    // and the entries are drawn through this pointer alone.
    auto* theme = dynamic_cast<PCM91Theme*>(&menu->getLookAndFeel());
    ASSERT_NE(theme, nullptr) << "the menu is not drawn in the window's theme";
    modal.cancelAllModalComponents();
    ASSERT_TRUE(runMessageLoopUntil([&] { return modal.getNumModalComponents() == 0; }, 5.0));
    // Each entry as the menu draws it, on a picture of its own.
    const auto drawn = [&](const juce::PopupMenu::Item& item, bool ticked) {
        // The image starts cleared, and every picture has the same size, so two of them differ
        // only by what the theme painted.
        juce::Image picture(juce::Image::ARGB, 220, 24, true);
        juce::Graphics g(picture);
        // The flags stand for separator, active, highlighted, ticked and submenu, in that order.
        // Only the tick varies; highlighting stays off because it would change the ground of the
        // whole row.
        theme->drawPopupMenuItem(g, picture.getBounds(), false, true, false, ticked, false, item.text, {},
                                 item.image.get(), nullptr);
        return picture;
    };
    // Counts the pixels whose brightness differs by more than 0.3 on a scale of 0 to 1: 0.9
    // against 0.5 counts, 0.6 against 0.4 does not. It walks the size of the first image, so both
    // must be equally large, as those from drawn are.
    const auto differing = [](const juce::Image& a, const juce::Image& b) {
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                count += std::abs(a.getPixelAt(x, y).getBrightness() - b.getPixelAt(x, y).getBrightness()) > 0.3f;
        return count;
    };
    std::vector<std::pair<std::string, juce::Image>> symbols;
    // Held in a variable because the iterator refers to the menu it walks; a temporary would be
    // gone before the first next().
    const auto sectionMenu = content.compactSectionMenu();
    for (juce::PopupMenu::MenuItemIterator it(sectionMenu); it.next();) {
        const auto& item = it.getItem();
        if (item.isSeparator)
            continue;
        SCOPED_TRACE(item.text.toStdString());
        ASSERT_NE(item.image, nullptr) << "the entry has no symbol";
        // Copying an item clones its image, so resetting the copy's image leaves the menu's own
        // entry with its symbol.
        auto plain = item;
        plain.image.reset();
        const auto withSymbol = drawn(item, false);
        EXPECT_GT(differing(withSymbol, drawn(plain, false)), 20) << "the symbol is not drawn";
        // Both pictures carry the symbol, so what differs here comes from the tick, and a tick
        // drawn in place of the symbol would need a look at the saved menu picture.
        EXPECT_GT(differing(drawn(item, true), withSymbol), 10) << "the tick is not drawn beside the symbol";
        // Only the symbol, on the same ground: the entry's text drawn as none.
        auto bare = item;
        // With the text left in, two entries would differ by their words alone and the comparison
        // of symbols below would prove nothing.
        bare.text = {};
        symbols.emplace_back(item.text.toStdString(), drawn(bare, false));
    }
    // The menu holds one entry more than there are sections, and it comes first: section i stands
    // at symbols[i + 1]. This is an ASSERT because a shorter list would be read past its end
    // below.
    ASSERT_EQ(symbols.size(), allAppSections.size() + 1);
    for (size_t i = 0; i < allAppSections.size(); ++i)
        EXPECT_EQ(symbols[i + 1].first, rawValue(allAppSections[i]));
    for (size_t a = 0; a < symbols.size(); ++a)
        for (size_t b = a + 1; b < symbols.size(); ++b)
            EXPECT_GT(differing(symbols[a].second, symbols[b].second), 10)
                << symbols[a].first << " and " << symbols[b].first << " look alike";
}

// The sheets the user reads whole: the Store sheet's slot grid and names, Undo History's lines.
TEST_F(LayoutWindow, TheStoreSheetAndUndoHistoryShowTheirWholeTextsInsideTheirFrames)
{
    for (const auto& [width, height, tier] : {std::tuple{980, 680, "compact"}, std::tuple{1440, 900, "full"}}) {
        shell->window().setSize(width, height);
        ASSERT_TRUE(runMessageLoopUntil([&, w = width] { return shell->content().getWidth() == w; }, 5.0));
        auto& content = shell->content();
        PCM91StoreRequest request;
        request.program = 12;
        content.presentStoreSheet(request);
        ASSERT_TRUE(runMessageLoopUntil([&] { return content.sheet() && content.sheet()->isShowing(); }, 5.0));
        // The overlap check lets the sheet's host lie over the page but still walks into it, so
        // the sheet's own parts are compared with each other while it is open.
        EXPECT_EQ(test::layoutFaults(content), "") << "store " << tier;
        screenshot(("layout-store-sheet-" + std::string(tier) + ".png").c_str());
        content.closeSheet();
        // Waits until the sheet is really gone. Otherwise the next wait for a showing sheet could
        // be met by the Store sheet, and it would be measured under the name of the history.
        ASSERT_TRUE(runMessageLoopUntil([&] { return !content.isSheetShown(); }, 5.0));

        content.showUndoHistory();
        ASSERT_TRUE(runMessageLoopUntil([&] { return content.sheet() && content.sheet()->isShowing(); }, 5.0));
        EXPECT_EQ(test::layoutFaults(content), "") << "history " << tier;
        screenshot(("layout-undo-history-" + std::string(tier) + ".png").c_str());
        content.closeSheet();
        ASSERT_TRUE(runMessageLoopUntil([&] { return !content.isSheetShown(); }, 5.0));
    }
}

// The alert over the window, if one is up.
juce::Component* shownAlert(ContentView& content)
{
    // Looks at the content's direct children. describe() puts a component's name in quotes, so a
    // match comes from an ID or a class name that ends this way. Null means no alert is up, and
    // the tests also wait for that after closing one.
    for (auto* child : content.getChildren())
        if (test::describe(*child).ends_with("AlertOverlay") && child->isShowing())
            return child;
    return nullptr;
}

// The alert's texts that its labels cannot hold whole at their widths, wrapped by words as they
// are drawn, and its parts that leave it or cover each other.
std::vector<std::string> alertFaults(juce::Component& alert)
{
    // Inside an alert nothing may lie over anything else, so no pair is excused. This part walks
    // all levels, while the loop below looks at the direct children.
    std::vector<std::string> found = test::overlappingSiblings(alert, [](auto&, auto&) { return false; });
    for (auto* child : alert.getChildren()) {
        if (!test::isDrawn(*child))
            continue;
        if (!alert.getLocalBounds().contains(child->getBounds()))
            found.push_back(test::describe(*child) + " leaves the alert");
        if (auto* label = dynamic_cast<juce::Label*>(child)) {
            // The text is laid out anew at the label's width, which gives the height it really
            // needs. The half pixel forgives rounding: for a label 40 high, 40.4 passes, while
            // 40.6 is reported as needing 41 of 40.
            juce::AttributedString text(label->getText());
            text.setFont(label->getFont());
            text.setWordWrap(juce::AttributedString::byWord);
            juce::TextLayout layout;
            layout.createLayout(text, float(label->getWidth()));
            if (layout.getHeight() > float(label->getHeight()) + 0.5f)
                found.push_back("\"" + label->getText().toStdString() + "\" needs " +
                                std::to_string(int(std::ceil(layout.getHeight()))) + " of " +
                                std::to_string(label->getHeight()));
        }
    }
    return found;
}

// Every error alert holds its whole message the moment it appears, however long, at both sizes:
// the panel is laid out for the message it shows, not for the one before.
TEST_F(LayoutWindow, EveryErrorAlertShowsItsWholeMessageWhenItAppears)
{
    // The lengths matter as well as the texts. The short last message follows long ones, and at
    // the second size a long one follows the short one, so the panel has to shrink and to grow
    // between messages.
    const std::string messages[] = {
        "VOR 91 was not read because the MD-BT01 MIDI output and input are not connected; automatic reconnection "
        "is searching for the adapter. Switch the adapter on and keep it within reach of this computer, or choose "
        "a cable route under Device. The editor keeps the sound it shows until the VOR 91 answers again.",
        "VOR 91 was not read because the system's MIDI (the ALSA sequencer) could not be opened: MIDI client "
        "creation failed with ALSA error -2 (No such file or directory). Nothing can be sent to or received from "
        "the VOR 91. Load the sequencer module (sudo modprobe snd-seq), check that /dev/snd/seq exists and that "
        "your user may open it (add yourself to the audio group with sudo usermod -aG audio $USER and log in "
        "again), then start the program again.",
        "The settings file /home/user/.config/Ostrel 91/defaults.json was not a JSON object. The program starts "
        "with its default settings; the file was kept as /home/user/.config/Ostrel 91/defaults.json.damaged.\n\n"
        "The last session /home/user/.local/share/Ostrel 91/Last Session.json could not be read (Permission "
        "denied). The program starts without it; the file was kept as Last Session (damaged).json.",
        "Dump import failed: The file is not a valid Standard MIDI File (MThd is missing or damaged).",
    };
    for (const auto& [width, height, tier] : {std::tuple{980, 680, "compact"}, std::tuple{1440, 900, "full"}}) {
        shell->window().setSize(width, height);
        ASSERT_TRUE(runMessageLoopUntil([&, w = width] { return shell->content().getWidth() == w; }, 5.0));
        for (size_t m = 0; m < std::size(messages); ++m) {
            const auto& message = messages[m];
            SCOPED_TRACE(std::string(tier) + " " + message.substr(0, 40));
            session().setErrorText(message);
            juce::Component* alert = nullptr;
            // Comparing the message keeps an earlier alert from meeting the condition, and the
            // pointer is set inside it so that it belongs to the alert that did.
            ASSERT_TRUE(runMessageLoopUntil(
                [&] { return (alert = shownAlert(shell->content())) && shell->content().alertMessage() == message; },
                5.0));
            EXPECT_EQ(shell->content().alertTitle(), "Ostrel 91");
            EXPECT_EQ(lines(alertFaults(*alert)), "");
            // Adds what alertFaults leaves out: the texts of buttons, and labels that lie deeper
            // than the alert's direct children.
            EXPECT_EQ(lines(test::cutLabels(*alert)), "");
            screenshot(("layout-error-alert-" + std::string(tier) + "-" + std::to_string(m) + ".png").c_str());
            auto* ok = shell->content().alertButton("OK");
            ASSERT_NE(ok, nullptr);
            click(*ok);
            // The error text has to be cleared along with the alert, so that the next message
            // starts from a session without an error.
            ASSERT_TRUE(
                runMessageLoopUntil([&] { return !shownAlert(shell->content()) && !session().errorText(); }, 5.0));
        }
    }
}

// Every sheet of the window and every alert it can raise here keeps its parts apart and its texts
// whole at both sizes, as the pages do. (The questions of the session, the Creative Random choice
// and the state recovery, are checked on a stand-in session in the main window's tests.)
TEST_F(LayoutWindow, EverySheetAndAlertKeepsItsPartsApartAndItsTextsWhole)
{
    auto& content = shell->content();
    const auto sessionView = shell->sessionView();
    const PCMLibraryPreset r0{9, 4, "Saved Hall", "Halls"};
    // A real SysEx dump, so the import sheet further down is filled by the decoder from bytes and
    // not from a hand-made result.
    const auto dump = PCM91SysEx::singleEffectDump(VOR91Emulator::makeEffect("Imported"), 0,
                                                   PCMProductID::pcm91, 127, 127);
    // Returns a function that opens the alert later. The outcome is captured by copy because the
    // table passes temporaries, which are gone by the time a case runs.
    const auto updateAlert = [&](const PCM91UpdateCheck::Outcome& outcome) {
        return [&, outcome] { content.showUpdateAlert(shell->updateCheck().alertFor(outcome), {}); };
    };
    // Takes a maker rather than a finished sheet: presentSheet receives a unique_ptr, and each
    // case runs once per window size, so every opening needs a new component. The maker is copied
    // for the same reason as the outcome above.
    const auto present = [&](std::function<std::unique_ptr<juce::Component>()> make) {
        return [&, make] { content.presentSheet(make()); };
    };
    const auto none = [] {};
    // One thing to open over the window. Since open runs again at the second size, it must not use
    // up anything it captured.
    struct Case {
        const char* name;
        std::function<void()> open;
        const char* closedBy = nullptr; // an alert's button; a sheet is closed by the window
    };
    // A sheet leaves the button out, and an alert names the one that dismisses it. The name is
    // also used in the picture's file name, so it has to be unique.
    const Case cases[] = {
        {"store", [&] { content.presentStoreSheet({UUID::random(), 9, 12, {}, {}}); }},
        {"store a range", [&] { content.presentStoreSheet({UUID::random(), 10, 3, {}, std::vector<int>{3, 4, 5}}); }},
        {"undo history", [&] { content.showUndoHistory(); }},
        {"device map", [&] { content.showDeviceMapInfo(); }},
        {"plug-in installer", [&] { content.showPluginInstaller(); }},
        {"dump choice", present([&] {
             return std::make_unique<DumpImportSelectionSheet>(PendingDumpImport::decode("hall.syx", dump),
                                                               [](const PCMImportedDump&) {}, none);
         })},
        {"overwrite register", present([&] {
             return std::make_unique<OverwriteLoadedRegisterSheet>(sessionView, r0, [](bool) {}, none);
         })},
        {"load preset file", present([&] {
             PresetFileDocument document;
             document.preset.effect = VOR91Emulator::makeEffect("File Plate", 2);
             return std::make_unique<LoadPresetFileSheet>(sessionView, r0, document, none);
         })},
        {"send offline registers",
         present([&] { return std::make_unique<OfflineRegisterSendSheet>(sessionView, queue, none); })},
        {"rename snapshot", present([&] {
             return std::make_unique<SnapshotRenameSheet>(SnapshotRenameTarget{3, "Wide Room"},
                                                          [](const std::string&) {}, none);
         })},
        {"about", [&] { content.showAboutAlert(AppInfo::shortVersion); }, "OK"},
        {"update offered",
         updateAlert(PCM91UpdateCheck::Outcome::newer({"2099.12.31.1", "https://downloads.example/ostrel-2099"})),
         "Later"},
        {"up to date", updateAlert(PCM91UpdateCheck::Outcome::upToDate("2026.01.01.1")), "OK"},
        {"update site unreachable", updateAlert(PCM91UpdateCheck::Outcome::unavailable()), "OK"},
        {"VOR 91 not found", [&] { content.startupSearch().showingNoPCMPrompt = true; }, "Keep Searching"},
    };
    for (const auto& [width, height, tier] : {std::tuple{980, 680, "compact"}, std::tuple{1440, 900, "full"}}) {
        shell->window().setSize(width, height);
        ASSERT_TRUE(runMessageLoopUntil([&, w = width] { return content.getWidth() == w; }, 5.0));
        for (const auto& c : cases) {
            const auto name = std::string(c.name) + " " + tier;
            SCOPED_TRACE(name);
            c.open();
            juce::Component* over = nullptr;
            ASSERT_TRUE(runMessageLoopUntil(
                [&] {
                    // The sheet is looked for first and an alert only when there is none. The
                    // pointer is set anew on each turn of the loop, so it never remains from an
                    // earlier case.
                    over = content.sheet() ? content.sheet() : shownAlert(content);
                    return over && over->isShowing();
                },
                5.0));
            EXPECT_EQ(test::layoutFaults(content), "");
            auto file = "layout-over-" + name + ".png";
            // The case named "undo history" at the compact size is saved as
            // layout-over-undo-history-compact.png.
            std::ranges::replace(file, ' ', '-');
            test::saveScreenshot(*over, file.c_str());
            // Closed as the user closes it: the sheet by the window, the alert by its button.
            if (c.closedBy) {
                auto* button = content.alertButton(c.closedBy);
                ASSERT_NE(button, nullptr);
                // triggerClick posts the click to the message loop instead of running it here, so
                // the alert is still up after this line and closes during the wait below.
                button->triggerClick();
            } else {
                content.closeSheet();
            }
            // Both must be gone, because the next case takes whichever sheet or alert it finds
            // first.
            ASSERT_TRUE(runMessageLoopUntil([&] { return !content.isSheetShown() && !shownAlert(content); }, 5.0));
        }
    }
}

// Help > About: the application's icon whole inside the alert above its name, version and credits.
TEST_F(LayoutWindow, AboutShowsTheApplicationsIconWholeAboveItsNameAndVersion)
{
    auto& content = shell->content();
    auto* model = content.menuBarComponent()->getModel();
    const auto names = model->getMenuBarNames();
    // Takes the last menu of the bar as Help; a menu added behind it would make the search below
    // fail.
    const auto help = model->getMenuForIndex(names.size() - 1, names[names.size() - 1]);
    // Holds a copy of the item's action, which can be called after the iterator is gone. It stays
    // empty when no item matches, and calling an empty std::function throws, hence the ASSERT
    // before the call.
    std::function<void()> about;
    for (juce::PopupMenu::MenuItemIterator it(help); it.next();)
        if (it.getItem().text == "About Ostrel 91")
            about = it.getItem().action;
    ASSERT_TRUE(about) << "the Help menu has no About item";
    about();
    juce::Component* alert = nullptr;
    ASSERT_TRUE(runMessageLoopUntil([&] { return (alert = shownAlert(content)) != nullptr; }, 5.0));
    EXPECT_EQ(content.alertTitle(), "Ostrel 91");
    EXPECT_NE(content.alertMessage().find("Version "), std::string::npos) << content.alertMessage();
    EXPECT_NE(content.alertMessage().find("Independent editor/librarian for Lexicon VOR 91"), std::string::npos);
    EXPECT_EQ(lines(alertFaults(*alert)), "");

    // The icon stands inside the alert's panel, above every text, and is drawn: its night blue and
    // its cyan bars, not the panel's ground.
    const auto icon = content.alertIconBounds();
    ASSERT_FALSE(icon.isEmpty());
    // The icon's bounds are given in the content's coordinates, while the alert's children count
    // from the alert, so the bounds are converted before the comparison.
    const auto inAlert = alert->getLocalArea(&content, icon);
    for (auto* child : alert->getChildren())
        if (test::isDrawn(*child)) {
            EXPECT_GE(child->getY(), inAlert.getBottom()) << test::describe(*child);
        }
    // At scale 1 the picture has as many pixels as the icon's bounds, which the share below relies
    // on.
    const auto picture = content.createComponentSnapshot(icon, true, 1.0f);
    int cyan = 0;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x) {
            const auto p = picture.getPixelAt(x, y);
            // Counts bright blue-green pixels: red 0, green 200, blue 255 qualifies, while white
            // fails on its red and a dark blue on its green.
            cyan += p.getBlue() > 200 && p.getGreen() > 170 && p.getRed() < 120;
        }
    // More than a twentieth must be cyan; an icon of 64 by 64 has 4096 pixels and needs at least
    // 205.
    EXPECT_GT(cyan, icon.getWidth() * icon.getHeight() / 20) << "the icon's bars are not drawn";
    screenshot("layout-about.png");
    auto* ok = content.alertButton("OK");
    ASSERT_NE(ok, nullptr);
    click(*ok);
    EXPECT_TRUE(runMessageLoopUntil([&] { return !shownAlert(content); }, 5.0));
}

// The share of the pixels in `area` of the content (its coordinates) where the screen differs from
// a fresh paint of the window.
double staleShare(test::X11Display& display, ContentView& content, juce::Rectangle<int> area)
{
    // When nothing can be measured, here without a peer and below when too few pixels come back,
    // the result is 1.0, the worst share. A caller waiting for a small value then times out
    // instead of passing.
    auto* peer = content.getPeer();
    if (peer == nullptr)
        return 1.0;
    // The X window's pixels count from the peer's component, which need not be the content, so the
    // area is moved into that component's coordinates first.
    const auto inPeer = peer->getComponent().getLocalArea(&content, area);
    const auto shown = display.pixels((unsigned long)peer->getNativeHandle(), inPeer.getX(), inPeer.getY(),
                                      area.getWidth(), area.getHeight());
    if (shown.size() != size_t(area.getWidth()) * size_t(area.getHeight()))
        return 1.0;
    const auto fresh = content.createComponentSnapshot(area, true, 1.0f);
    size_t differing = 0;
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x) {
            const auto want = fresh.getPixelAt(x, y);
            // The pixels come row by row: in an area 980 wide, the point x 5, y 2 is at index
            // 1965.
            const auto got = shown[size_t(y) * size_t(area.getWidth()) + size_t(x)];
            // Each value packs red, green and blue from the high byte to the low one: 0x20A0FF is
            // 32, 160, 255. The channels become int before subtracting so that a negative
            // difference survives until abs.
            const int dr = std::abs(int((got >> 16) & 0xff) - int(want.getRed()));
            const int dg = std::abs(int((got >> 8) & 0xff) - int(want.getGreen()));
            const int db = std::abs(int(got & 0xff) - int(want.getBlue()));
            // The channel that differs most decides, and a difference of up to 24 is accepted as
            // rounding in the screen's colours.
            if (std::max({dr, dg, db}) > 24)
                ++differing;
        }
    return double(differing) / double(area.getWidth() * area.getHeight());
}

// The same window framed by openbox with no compositor, as many desktops run: what a closed menu
// covered stays on the screen until the program paints it again.
struct LayoutWindowUnderOpenbox : LayoutWindow {
    test::WindowManager windowManager;
    void SetUp() override
    {
        // The window manager has to run before the base SetUp creates the window, so that the
        // window is framed from the start. If it does not start, the base SetUp is skipped and the
        // test body does not run.
        ASSERT_TRUE(windowManager.start()) << "openbox did not start (scripts/install-deps installs it)";
        LayoutWindow::SetUp();
    }
};

// The section menu opens over the top strip; once its item has changed the page, the strip on the
// screen is what a fresh paint draws, with nothing of the menu left on it.
TEST_F(LayoutWindowUnderOpenbox, AfterTheSectionMenuChangesThePageTheTopStripShowsNothingOfTheMenu)
{
    test::X11Display display;
    ASSERT_TRUE(display.isOpen());
    ASSERT_TRUE(display.hasWindowManager());
    shell->window().setSize(980, 680);
    auto& content = shell->content();
    juce::Component* sectionMenu = nullptr;
    ASSERT_TRUE(runMessageLoopUntil(
        [&] {
            // The compact navigation may not be there until the new width has been laid out, so
            // each step of the search allows for null.
            sectionMenu = content.findChildWithID("compact.navigation")
                              ? content.findChildWithID("compact.navigation")->findChildWithID("compact.section-control")
                              : nullptr;
            return sectionMenu && sectionMenu->isShowing();
        },
        5.0));
    auto* strip = content.topStrip();
    ASSERT_NE(strip, nullptr);
    const auto stripArea = content.getLocalArea(strip, strip->getLocalBounds());
    // A baseline: the screen must match before the menu opens, or a later difference could not be
    // put down to the menu. Below 0.01 means that of 49000 pixels fewer than 490 may differ.
    ASSERT_TRUE(runMessageLoopUntil([&] { return staleShare(display, content, stripArea) < 0.01; }, 5.0))
        << "the strip is painted before the menu opens";

    // The user's pointer rests away from where the menu opens, then picks Library with a click.
    ASSERT_TRUE(display.movePointerTo(0, 0)) << "the display has no XTest";
    click(*sectionMenu);
    auto& modal = *juce::ModalComponentManager::getInstance();
    ASSERT_TRUE(runMessageLoopUntil([&] { return modal.getNumModalComponents() > 0; }, 5.0));
    // Read once the menu is up; the wait before the click compares the same counter with it.
    const auto opened = juce::Time::getMillisecondCounter();
    auto* menu = modal.getModalComponent(0);
    juce::Component* library = nullptr;
    ASSERT_TRUE(runMessageLoopUntil(
        [&] {
            // The entry is found by its accessible title. An item may have no handler, so that is
            // tested before the title is read.
            for (auto* item : menu->getChildren())
                if (auto* handler = item->getAccessibilityHandler(); handler && handler->getTitle() == "Library")
                    library = item;
            return library != nullptr && library->isShowing() && menu->getPeer() != nullptr;
        },
        5.0));
    // The entry as it looks while the pointer is still in the screen's corner, kept to recognise
    // the highlight later.
    const auto plain = library->createComponentSnapshot(library->getLocalBounds());
    // The entry's centre goes through two conversions, first into the menu's window and then onto
    // the screen, because the pointer is moved in screen coordinates.
    const auto centre = menu->getLocalPoint(library, library->getLocalBounds().getCentre());
    const auto [x, y] = display.onScreen((unsigned long)menu->getPeer()->getNativeHandle(), centre.x, centre.y);
    ASSERT_TRUE(display.movePointerTo(x, y));
    // The menu takes a click once it has drawn the item under the pointer highlighted and has been
    // open longer than a click that opened it lasts.
    ASSERT_TRUE(runMessageLoopUntil(
        [&] {
            // Compares a new picture with the plain one and stops at the first pixel that differs.
            // Both conditions must hold in the same turn: a highlight alone may come before the
            // 300 milliseconds have passed.
            const auto now = library->createComponentSnapshot(library->getLocalBounds());
            bool differs = false;
            for (int py = 0; py < now.getHeight() && !differs; ++py)
                for (int px = 0; px < now.getWidth() && !differs; ++px)
                    differs = now.getPixelAt(px, py) != plain.getPixelAt(px, py);
            return differs && juce::Time::getMillisecondCounter() > opened + 300;
        },
        5.0))
        << "the item under the pointer is not highlighted";
    ASSERT_TRUE(display.clickPointer());
    // The page must have changed and the menu must be gone; with the menu still open, the strip
    // beneath it would rightly differ from a fresh paint.
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return content.pageTitle() == "Library" && modal.getNumModalComponents() == 0; }, 5.0));
    // Gives the program up to three seconds to repaint what the menu covered. As an EXPECT it lets
    // the picture below be saved on failure too, and the share printed is measured again at that
    // moment.
    EXPECT_TRUE(runMessageLoopUntil([&] { return staleShare(display, content, stripArea) < 0.01; }, 3.0))
        << staleShare(display, content, stripArea);
    screenshot("layout-after-section-menu.png");
}

} // namespace
} // namespace ostrel
