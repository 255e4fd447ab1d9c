/*
 * Draws the lines of the list and turns mouse and key input into calls on the page. A Row is given
 * a line index through show(), copies that line's Item and sets up its buttons, tooltips and
 * rename field from it; paint() and the mouse handlers then read the copy. The selection, range
 * mode, waiting click and rename state live in the LibraryView, so the rows share them. Work that
 * must wait goes through the page's queue with a weak_ptr to lifetime_, and is dropped once the
 * page has gone.
 */
#pragma once

// The Library page's list as LibraryView.cpp builds it, and only there: the scope picker, the
// rows and the list whose keys go to the page first.

#include "editor/presentation/LibraryScope.h"
#include "editor/session/EditorSessionLibraryView.h"
#include "editor/session/EditorSessionView.h"
#include "platform/UnicodeText.h"
#include "ui/controls/PCM91Theme.h"
#include "ui/library/LibraryLook.h"
#include "ui/library/LibraryView.h"
#include "ui/library/LibraryViewLines.h"
#include "ui/library/PCM91InlineNameField.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel {

using librarylook::text;

namespace {

constexpr int rowHeight = 28;

// The rows' tints as they stand over the list's background, worked out once: an opaque fill costs
// a fraction of a blended one, and nothing under the row needs drawing first.
const juce::Colour listBackground = librarylook::darkestPanel;
// Overlaying on an opaque colour gives an opaque one: here 82% panel and 18% background. Row calls
// setOpaque(true), so a fill with alpha left in it would show stale pixels.
const juce::Colour presetFill = listBackground.overlaidWith(librarylook::panel.withAlpha(0.82f));
const juce::Colour selectedFill = listBackground.overlaidWith(librarylook::blue.withAlpha(0.55f));
const juce::Colour storeSelectionFill = listBackground.overlaidWith(librarylook::cyan.withAlpha(0.28f));
const juce::Colour nativeFill = listBackground.overlaidWith(juce::Colours::yellow.withAlpha(0.08f));

} // namespace

// The five scopes as one segmented row.
class LibraryView::ScopePicker final : public juce::Component {
public:
    explicit ScopePicker(std::function<void(LibraryScope)> choose)
    {
        for (const auto scope : allLibraryScopes) {
            auto& button = buttons_.emplace_back(std::make_unique<juce::TextButton>(rawValue(scope)));
            // A click doesn't light the button by itself. The lit segment changes through show(),
            // so it follows the page's scope and not the last press.
            button->setClickingTogglesState(false);
            button->setColour(juce::TextButton::buttonOnColourId, librarylook::blue);
            button->onClick = [choose, scope] { choose(scope); };
            addAndMakeVisible(*button);
        }
    }
    void show(LibraryScope scope)
    {
        // No notification is sent, so showing a scope doesn't choose it again.
        for (size_t i = 0; i < buttons_.size(); ++i)
            buttons_[i]->setToggleState(allLibraryScopes[i] == scope, juce::dontSendNotification);
    }
    // Indexes by the enum's value while the buttons were made in allLibraryScopes order, so the
    // two orders must agree.
    juce::TextButton& button(LibraryScope scope) { return *buttons_[size_t(scope)]; }
    void resized() override
    {
        auto area = getLocalBounds();
        // Integer division can leave a few pixels free at the right: five buttons in 502 pixels
        // get 100 each and 2 stay empty.
        const int w = area.getWidth() / int(buttons_.size());
        for (auto& b : buttons_)
            b->setBounds(area.removeFromLeft(w));
    }

private:
    std::vector<std::unique_ptr<juce::TextButton>> buttons_;
};

// A row of the list. Its click is the page's: a single click acts after the double-click time
// unless a second click came; the right button opens the row's menu.
class LibraryView::Row final : public juce::Component, public juce::SettableTooltipClient {
public:
    explicit Row(LibraryView& owner) : owner_(owner)
    {
        // Every row covers itself with a colour of its own: nothing behind it is drawn.
        setOpaque(true);
        load_.setButtonText(juce::String::fromUTF8("\xe2\x96\xb6"));
        // Reads item() at the time of the click, so a row that has since been given another line
        // acts on that line.
        load_.onClick = [this] { owner_.common_.library().loadPresetInPCM(item().preset); };
        store_.setButtonText(juce::String::fromUTF8("\xe2\xac\x87"));
        store_.onClick = [this] { owner_.storeCurrentEdit(item().preset.bank, item().preset.program); };
        // The buttons sit in a strip of their own that keeps its size and follows the row's right
        // edge by a translation: a live resize then moves nothing by its bounds, and each bounds
        // change would ask the X server whether the window is minimised, once per row per frame.
        buttons_.setInterceptsMouseClicks(false, true);
        buttons_.addChildComponent(load_);
        buttons_.addChildComponent(store_);
        addAndMakeVisible(buttons_);
    }

    // Called again whenever this component gets another line or the page refreshes, so each
    // property is set for both outcomes; one left alone would carry over from the previous line.
    void show(int index)
    {
        item_ = owner_.line(index);
        const auto& it = item();
        const bool presetRow = it.kind == Item::Kind::preset;
        load_.setVisible(presetRow);
        load_.setEnabled(presetRow && owner_.common_.destinationRule());
        store_.setVisible(presetRow && isRegisterBank(it.preset.bank));
        // Relies on setVisible just above: isVisible() returns that flag, whether or not the row
        // is on screen yet.
        store_.setEnabled(store_.isVisible() && owner_.common_.storeRule());
        if (presetRow) {
            const auto slot = PCMLibraryPreset::locationLabel(it.preset.bank, it.preset.program);
            load_.setTooltip(text("Load " + slot + " in the VOR 91"));
            store_.setTooltip(
                text("Store the current edit buffer to " + owner_.storeTargetText(it.preset.bank, it.preset.program)));
            setTooltip(owner_.shown_->rowHelpText(it.preset));
        } else if (it.kind == Item::Kind::native) {
            setTooltip(text(owner_.shown_->nativeRowHelpText(*it.native)));
        } else {
            setTooltip({});
        }
        setComponentID(text(it.rowID));
        // An empty renamingPresetID_ equals no ID, so without an open rename this is false for all
        // rows.
        const bool renaming = presetRow && owner_.renamingPresetID_ == it.preset.id();
        // The field is made once and kept over later refreshes, so the caret and text survive
        // them. Typed text is also copied to renameText_, from which a field made anew in another
        // row component starts.
        if (renaming && !field_) {
            // A copy, because it refers to item_, which the next show() overwrites, while the
            // field's callbacks must keep naming the slot the rename began on.
            const auto preset = it.preset;
            field_ = std::make_unique<PCM91InlineNameField>(
                owner_.queue_, owner_.renameText_, [this](const std::string& t) { owner_.renameText_ = t; },
                [this, preset](int direction, const std::string& name) {
                    // The field goes with this row's refresh; the commit runs after its key press.
                    owner_.queue_.async(
                        [owner = &owner_, alive = std::weak_ptr<int>(owner_.lifetime_), preset, direction, name] {
                            if (!alive.expired())
                                owner->commitRename(preset, direction, name);
                        });
                },
                [this](bool escape) {
                    // Deferred because endRename leads to show(), which destroys the field that is
                    // making this call. The flag becomes refocusList: true gives the list the
                    // keyboard back, false leaves the focus where it went.
                    owner_.queue_.async([owner = &owner_, alive = std::weak_ptr<int>(owner_.lifetime_), escape] {
                        if (!alive.expired())
                            owner->endRename(escape);
                    });
                });
            field_->setTooltip("Return keeps the name, Tab keeps it and goes on to the next slot, Esc keeps the old "
                               "name. 12 characters.");
            addAndMakeVisible(*field_);
            owner_.renameField_ = field_.get();
        } else if (!renaming && field_) {
            // On a move to another slot, that slot's row may have run show() first and registered
            // its own field. The pointer is cleared just when it is still this row's, and before
            // the field it points to is destroyed.
            if (owner_.renameField_ == field_.get())
                owner_.renameField_ = nullptr;
            field_.reset();
        }
        // Visibility and the field may have changed without any change of bounds, so the layout
        // has to be asked for here.
        resized();
        repaint();
    }

    const Item& item() const { return item_; }

    void resized() override
    {
        // In a row 600 wide and 28 high, area is 592 by 24 at (4, 2), and the 52-wide strip is
        // moved right by 596 - 52 = 544. Store sits at 570 and Load at 544; without Store, Load
        // takes 570.
        const auto area = getLocalBounds().reduced(4, 2);
        constexpr int buttonWidth = 26;
        buttons_.setBounds(0, area.getY(), 2 * buttonWidth, area.getHeight());
        auto strip = buttons_.getLocalBounds();
        if (store_.isVisible())
            store_.setBounds(strip.removeFromRight(buttonWidth));
        if (load_.isVisible())
            load_.setBounds(strip.removeFromRight(buttonWidth));
        buttons_.setTransform(juce::AffineTransform::translation(float(area.getRight() - 2 * buttonWidth), 0.0f));
        // The name text in paint() begins at 8 + 70 = 78; the field starts a little to the right
        // of that, clear of the location label.
        if (field_)
            field_->setBounds(area.withX(84).withWidth(170));
    }

    void paint(juce::Graphics& g) override
    {
        const auto& it = item();
        auto area = getLocalBounds().reduced(8, 0);
        // Headers hand out the width from the outside in: title at most half, then 110 at the
        // right for trailing, 260 more for a notice if there is one. The detail gets what is left,
        // so it must be drawn last.
        if (it.kind == Item::Kind::bankHeader || it.kind == Item::Kind::nativeHeader) {
            g.fillAll(listBackground);
            const bool native = it.kind == Item::Kind::nativeHeader;
            g.setFont(juce::Font(13.0f, juce::Font::bold));
            g.setColour(native ? juce::Colours::yellow : librarylook::cyan);
            const auto titleWidth =
                std::min(area.getWidth() / 2, g.getCurrentFont().getStringWidth(text(it.title)) + 10);
            g.drawText(text(it.title), area.removeFromLeft(titleWidth), juce::Justification::centredLeft);
            g.setFont(juce::Font(12.0f));
            g.setColour(librarylook::secondary);
            g.drawText(text(it.trailing), area.removeFromRight(110), juce::Justification::centredRight);
            if (!it.notice.empty()) {
                g.setColour(it.warning ? juce::Colours::orange : librarylook::secondary);
                g.drawText(text(it.notice), area.removeFromRight(260), juce::Justification::centredRight);
            }
            // Set again because the notice may have left orange behind.
            g.setColour(librarylook::secondary);
            g.drawText(text(it.detail), area, juce::Justification::centredLeft);
            return;
        }
        // Compared at paint time against the page's selection, so a change of selection needs a
        // repaint of the row but no new show().
        const bool selected = owner_.selectedRowID_ == it.rowID;
        if (it.kind == Item::Kind::native) {
            g.fillAll(selected ? selectedFill : nativeFill);
            const auto& preset = it.native->document.preset;
            g.setColour(juce::Colours::yellow);
            g.setFont(juce::Font(14.0f, juce::Font::bold));
            g.drawText(text(preset.name), area.removeFromLeft(area.getWidth() / 2), juce::Justification::centredLeft);
            g.setFont(juce::Font(11.0f, juce::Font::bold));
            g.drawText("NOT STORED IN PCM", area.removeFromRight(130), juce::Justification::centredRight);
            g.setFont(juce::Font(12.0f));
            g.setColour(librarylook::secondary);
            g.drawText(text("Native file \u00B7 based on " +
                            PCMLibraryPreset::locationLabel(preset.baseFactoryBank, preset.baseFactoryProgram) + " " +
                            preset.baseFactoryName),
                       area, juce::Justification::centredLeft);
            return;
        }
        const auto& preset = it.preset;
        // The store selection wins over the plain selection when a row is in both.
        g.fillAll(owner_.inStoreSelection(preset) ? storeSelectionFill : selected ? selectedFill : presetFill);
        // Keeps text clear of the buttons: 30 for Load, 56 with Store. In a 600-wide row the text
        // then ends at 536, before the strip at 544.
        area.removeFromRight(load_.isVisible() ? 30 + (store_.isVisible() ? 26 : 0) : 0);
        g.setFont(monospaced());
        g.setColour(librarylook::cyan);
        g.drawText(text(PCMLibraryPreset::locationLabel(preset.bank, preset.program)), area.removeFromLeft(70),
                   juce::Justification::centredLeft);
        // Asked in offline mode alone; online, a slot gets neither the amber name nor the label.
        const bool offlineDiffers =
            owner_.session_->offlineMode() && owner_.common_.library().offlineSlotDiffersFromPCM(preset.bank, preset.program);
        // Half of what remains: with 528 pixels after the button margin and 458 after the
        // location, the name gets 229 and the algorithm name the rest.
        auto nameArea = area.removeFromLeft(std::max(0, area.getWidth() / 2));
        // While the rename field covers this place, name, star and label are left out.
        if (!field_) {
            g.setFont(juce::Font(14.0f, juce::Font::plain).withExtraKerningFactor(0.0f));
            g.setColour(offlineDiffers                                                  ? librarylook::amber
                        : isRegisterBank(preset.bank) && preset.name == "Register slot" ? juce::Colours::orange
                                                                                        : juce::Colours::white);
            // Measured so that the star and label follow directly after the text. A name that
            // fills nameArea leaves them no width.
            const int nameWidth =
                std::min(nameArea.getWidth(), g.getCurrentFont().getStringWidth(text(preset.name)) + 8);
            g.drawText(text(preset.name), nameArea.removeFromLeft(nameWidth), juce::Justification::centredLeft);
            if (owner_.shown_->isFavorite(preset.id())) {
                g.setColour(juce::Colours::yellow);
                g.drawText(juce::String::fromUTF8("\xe2\x98\x85"), nameArea.removeFromLeft(16),
                           juce::Justification::centred);
            }
            if (offlineDiffers) {
                g.setColour(librarylook::amber);
                g.setFont(juce::Font(11.0f, juce::Font::bold));
                g.drawText("NOT IN PCM", nameArea.removeFromLeft(80), juce::Justification::centredLeft);
            }
        }
        g.setFont(juce::Font(12.0f));
        g.setColour(librarylook::secondary);
        g.drawText(text(preset.algorithmName), area, juce::Justification::centredRight);
    }

    void mouseDown(const juce::MouseEvent& event) override
    {
        if (event.mods.isPopupMenu())
            owner_.queue_.async([owner = &owner_, alive = std::weak_ptr<int>(owner_.lifetime_), it = item()] {
                if (alive.expired())
                    return;
                // Headers match neither branch and open no menu.
                if (it.kind == Item::Kind::preset)
                    owner->presetMenu(it.preset).showMenuAsync(juce::PopupMenu::Options(),
                                                               [owner, alive, preset = it.preset](int chosen) {
                                                                   // The answer comes long after the queued call, so
                                                                   // the page is checked again. A menu closed without a
                                                                   // choice reports 0.
                                                                   if (!alive.expired() && chosen > 0)
                                                                       owner->choosePresetMenuItem(preset, chosen);
                                                               });
                else if (it.kind == Item::Kind::native)
                    owner->showNativeMenu(*it.native);
            });
    }

    void mouseUp(const juce::MouseEvent& event) override
    {
        // The right button was dealt with in mouseDown, and a press that turned into a drag is not
        // a click.
        if (event.mods.isPopupMenu() || !event.mouseWasClicked())
            return;
        const auto& it = item();
        if (it.kind != Item::Kind::preset && it.kind != Item::Kind::native)
            return;
        // Range selection acts at once and has no double-click meaning, so it skips the wait
        // below. Rows of other banks still behave as usual in range mode.
        if (it.kind == Item::Kind::preset && owner_.rangeMode_ && isRegisterBank(it.preset.bank)) {
            owner_.chooseRangeSlot(it.preset, event.mods.isShiftDown(), event.mods.isCommandDown());
            return;
        }
        // The waiting click belongs to the page, not the row: the second press of a double click
        // drops the first one's action, and so does a click on another row.
        if (owner_.pendingClick_)
            owner_.pendingClick_->cancel();
        owner_.pendingClick_.reset();
        // Holds its own copy of the item, so the delayed call acts on the line that was clicked
        // even if the row has been refilled meanwhile.
        const auto act = [owner = &owner_, it](bool doubleClick) {
            if (it.kind == Item::Kind::native)
                owner->openNativeRow(*it.native, doubleClick);
            else
                owner->presetRowClicked(it.preset, doubleClick);
        };
        if (event.getNumberOfClicks() >= 2) {
            act(true);
            return;
        }
        // Dividing by 1000.0 keeps the fraction: 400 milliseconds wait 0.4 seconds.
        owner_.pendingClick_ = owner_.queue_.asyncAfter(LibraryView::doubleClickMilliseconds() / 1000.0,
                                                        [act, alive = std::weak_ptr<int>(owner_.lifetime_)] {
                                                            if (!alive.expired())
                                                                act(false);
                                                        });
    }

private:
    static juce::Font monospaced() { return juce::Font(juce::Font::getDefaultMonospacedFontName(), 13.0f, 0); }

    // A plain reference: the page must outlive its rows, and queued lambdas check lifetime_ before
    // they use it.
    LibraryView& owner_;
    Item item_; // the line shown, as the last show() made it
    juce::Component buttons_;
    juce::TextButton load_;
    juce::TextButton store_;
    std::unique_ptr<PCM91InlineNameField> field_;
};

// The library's list, whose keys go to the page first: the page keeps its own selection.
class LibraryView::KeyedList final : public juce::ListBox {
public:
    KeyedList(const juce::String& name, juce::ListBoxModel* model, std::function<bool(const juce::KeyPress&)> keys)
        : juce::ListBox(name, model), keys_(std::move(keys))
    {
    }
    bool keyPressed(const juce::KeyPress& key) override
    {
        // These keys skip ListBox even when keys_ returns false, since its own handling would move
        // a second selection beside the page's. keys_ must hold a callable; calling an empty
        // std::function throws.
        if (key.isKeyCode(juce::KeyPress::upKey) || key.isKeyCode(juce::KeyPress::downKey) ||
            key.isKeyCode(juce::KeyPress::returnKey) || key.getTextCharacter() == 3)
            return keys_(key);
        return juce::ListBox::keyPressed(key);
    }

private:
    std::function<bool(const juce::KeyPress&)> keys_;
};

} // namespace ostrel
