/*
 * Presents one patch of the session's effect and turns each control's change into a mutation of
 * that patch. The callbacks pass the mutation to edit(), which hands it to the session and then
 * calls refresh() to read the result back into every control. refresh() also stores connected_ and
 * pointCount_, on which getHeightForWidth() and resized() base their layout, so it has to run
 * before either gives a current answer. Those two methods add up the same rows and gaps and must
 * be changed together.
 */
#include "ui/edit/matrix/PatchCard.h"

#include "editor/catalog/ParameterCatalog.h"
#include "editor/presentation/PatchMatrixModel.h"
#include "editor/session/EditorSessionView.h"
#include "ui/controls/PCM91Theme.h"

namespace ostrel {
namespace {

const juce::Colour secondary = juce::Colours::white.withAlpha(0.55f);

constexpr int padding = 12;
constexpr int spacing = 12;
constexpr int headerHeight = 26;
constexpr int routeHeight = 26;
// Caption, gap, source field, gap, target field: the same steps by which resized() cuts up a
// pivot's cell.
constexpr int pivotEditorHeight = 14 + 5 + IntegerField::height + 5 + IntegerField::height;
constexpr int pivotEditorWidth = 128;
constexpr int disclosureHeight = 22;

// Names and titles may hold characters outside ASCII, which juce::String's plain char constructor
// does not accept.
juce::String utf8(const std::string& text)
{
    return juce::String::fromUTF8(text.c_str());
}

void setTextIfChanged(juce::Label& label, const std::string& text)
{
    if (label.getText() != utf8(text))
        label.setText(utf8(text), juce::dontSendNotification);
}

// Without a border, the text width measured in resized() plus a few pixels is enough for the
// label. The scale of 1 stops JUCE from squeezing a long name to make it fit.
void semibold(juce::Label& label)
{
    label.setFont(juce::Font(14.0f, juce::Font::bold));
    label.setBorderSize({});
    label.setMinimumHorizontalScale(1.0f);
    label.setInterceptsMouseClicks(false, false);
}

} // namespace

PatchCard::PatchCard(EditorSessionView& session, int index) : session_(session), index_(index)
{
    switch_.setButtonText("Patch " + juce::String(index + 1));
    switch_.onClick = [this] {
        const bool on = switch_.getToggleState();
        // The click has already flipped the button, so the wanted state is read first and the
        // button put back. The refresh in edit() then shows whatever the session holds.
        switch_.setToggleState(connected_, juce::dontSendNotification); // the session decides
        edit([on](PCMPatch& patch) { patch_card::setConnected(patch, on); });
    };
    semibold(sourceName_);
    arrow_.setText(juce::String::fromUTF8("\xe2\x86\x92"), juce::dontSendNotification);
    arrow_.setColour(juce::Label::textColourId, secondary);
    arrow_.setBorderSize({});
    arrow_.setJustificationType(juce::Justification::centred);
    semibold(destinationName_);
    destinationName_.setJustificationType(juce::Justification::centredRight);
    sourceName_.setJustificationType(juce::Justification::centredRight);

    const auto pickerCaption = [](juce::Label& label, const char* text) {
        label.setText(text, juce::dontSendNotification);
        label.setFont(PCM91Theme::captionFont(false));
        label.setColour(juce::Label::textColourId, secondary);
        label.setBorderSize({});
    };
    pickerCaption(sourceCaption_, "Source");
    pickerCaption(destinationCaption_, "Destination");
    source_.setTitle("Source");
    // JUCE reserves item id 0 for "nothing selected", so code 0 becomes id 1 and the handler below
    // subtracts 1 again.
    for (const auto code : patch_card::sourceCodes())
        source_.addItem(utf8(ParameterCatalog::sourceName(code)), int(code) + 1);
    source_.onChange = [this] {
        const int id = source_.getSelectedId();
        const auto* current = patch();
        // Picking the source that is already stored makes no edit, and neither does an empty
        // selection.
        if (id <= 0 || current == nullptr || id - 1 == current->sourceIndex)
            return;
        edit([code = uint8_t(id - 1)](PCMPatch& p) { p.sourceIndex = code; });
    };
    destination_.setTitle("Destination");
    destination_.onChange = [this] {
        const int id = destination_.getSelectedId();
        if (id <= 0)
            return;
        // Reverses destinationItemID(): id 7 is offset 5, and the placeholder's id 1 becomes -1.
        const int offset = id - 2;
        const auto* current = patch();
        if (current == nullptr)
            return;
        const auto choice = patch_card::chooseDestination(offset, session_.editorMetadata(), session_.effect());
        if (!choice)
            return;
        // The choice is tried on a copy first, so that picking a destination that changes nothing
        // in the patch does not reach the session as an edit.
        PCMPatch changed = *current;
        choice->applyTo(changed);
        if (changed == *current)
            return;
        edit([choice = *choice](PCMPatch& p) { choice.applyTo(p); });
    };
    tempo_.onClick = [this] {
        const bool on = tempo_.getToggleState();
        edit([on](PCMPatch& p) { p.tempoMode = on; });
    };

    for (int p = 0; p < PCMPatch::storedPointCount; ++p) {
        // Editors for all stored points are built once and stay hidden until refresh() shows those
        // in use. Their callbacks capture p by value because they outlive the loop.
        auto& editor = pivots_[size_t(p)];
        editor.caption.setText("Pivot " + juce::String(p + 1), juce::dontSendNotification);
        editor.caption.setFont(PCM91Theme::captionFont(true));
        editor.caption.setBorderSize({});
        // This range is a starting value, replaced by refresh() for each pivot shown; the target's
        // range of 0 to 1024 stays as given here.
        editor.source = std::make_unique<IntegerField>("Source", IntegerRange{0, 127}, true, [this, p](int64_t n) {
            edit([p, n](PCMPatch& patch) {
                if (size_t(p) < patch.points.size())
                    patch.points[size_t(p)].position = uint8_t(n);
            });
        });
        editor.target = std::make_unique<IntegerField>("Target", IntegerRange{0, 1024}, true, [this, p](int64_t n) {
            edit([p, n](PCMPatch& patch) {
                if (size_t(p) < patch.points.size())
                    patch.points[size_t(p)].value = uint16_t(n);
            });
        });
        addChildComponent(editor.caption);
        addChildComponent(*editor.source);
        addChildComponent(*editor.target);
    }

    advanced_.setButtonText(juce::String::fromUTF8("\xe2\x96\xb8 Advanced stored fields"));
    // A TextButton does not keep a toggle state on clicks by itself. This state is the card's
    // record of whether the raw fields are open, and refresh(), getHeightForWidth() and resized()
    // all read it.
    advanced_.setClickingTogglesState(true);
    advanced_.setTitle("Advanced stored fields");
    advanced_.onClick = [this] {
        advanced_.setButtonText(juce::String::fromUTF8(advanced_.getToggleState() ? "\xe2\x96\xbe" : "\xe2\x96\xb8") +
                                " Advanced stored fields");
        // The fields are shown or hidden before the owner is told, so it finds the card up to date
        // when it asks for the new height.
        refresh();
        if (onLayoutChanged)
            onLayoutChanged();
    };
    // Builds a field that writes one stored number directly, without the lookup the destination
    // picker goes through. The ranges keep the narrowing casts lossless: up to 255 for uint8_t and
    // up to 65535 for uint16_t.
    const auto rawField = [this](const char* title, IntegerRange range, std::function<void(PCMPatch&, int64_t)> set) {
        return std::make_unique<IntegerField>(title, range, true, [this, set](int64_t n) {
            edit([set, n](PCMPatch& p) { set(p, n); });
        });
    };
    sourceIndex_ = rawField("Source index", {0, 255}, [](PCMPatch& p, int64_t n) { p.sourceIndex = uint8_t(n); });
    destinationList_ =
        rawField("Destination list", {0, 255}, [](PCMPatch& p, int64_t n) { p.destinationListID = uint8_t(n); });
    destinationIndex_ = rawField("Destination index", {0, 65535},
                                 [](PCMPatch& p, int64_t n) { p.destinationListIndex = uint16_t(n); });
    pivotCount_ = rawField("Pivot count", {0, 8}, [](PCMPatch& p, int64_t n) { p.pointCount = uint8_t(n); });

    // The switch is the one child that shows whatever the patch's state; the others start hidden
    // and are left to refresh().
    addAndMakeVisible(switch_);
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &sourceName_, &arrow_, &destinationName_, &sourceCaption_, &source_, &destinationCaption_, &destination_,
             &tempo_, &curve_, &advanced_, sourceIndex_.get(), destinationList_.get(), destinationIndex_.get(),
             pivotCount_.get()})
        addChildComponent(c);
    refresh();
}

PatchCard::~PatchCard() = default;

// Returns null without an effect or when the index lies outside its patches. The pointer leads
// into the session's effect, so callers look it up afresh and do not hold it across an edit.
const PCMPatch* PatchCard::patch() const
{
    const auto& effect = session_.effect();
    if (!effect || index_ < 0 || index_ >= int(effect->patches.size()))
        return nullptr;
    return &effect->patches[size_t(index_)];
}

// The curve passes its drag's id as the gesture; the card's other controls pass none.
void PatchCard::edit(std::function<void(PCMPatch&)> mutation, std::optional<UUID> gesture)
{
    session_.editPatch(index_, gesture, mutation);
    // A refused edit leaves the patch as it was: show it again.
    refresh();
}

// Empty while the patch is off, since refresh() hides the names then. isVisible() reads the
// label's own flag, so the result does not depend on the card being on screen.
std::string PatchCard::routeSummary() const
{
    if (!sourceName_.isVisible())
        return {};
    return sourceName_.getText().toStdString() + " \xe2\x86\x92 " + destinationName_.getText().toStdString();
}

int PatchCard::shownPivotEditors() const
{
    int shown = 0;
    for (const auto& editor : pivots_)
        shown += editor.source->isVisible() ? 1 : 0;
    return shown;
}

void PatchCard::fillDestinations(const std::optional<EditorParameterMetadata>& current,
                                 const std::vector<EditorParameterMetadata>& choices)
{
    std::vector<int> offsets;
    std::vector<std::string> titles;
    // A destination without metadata has no entry to select, so the list gets a placeholder with
    // offset -1, which becomes item id 1.
    if (!current) {
        offsets.push_back(-1);
        titles.push_back(session_.offlineMode() ? patch_card::destinationPlaceholderOffline
                                                : patch_card::destinationPlaceholder);
    }
    for (const auto& choice : choices) {
        offsets.push_back(choice.key.offset);
        titles.push_back(patch_card::destinationTitle(choice));
    }
    // Titles are compared as well as offsets: the placeholder keeps offset -1 when offline mode
    // changes its wording. The list is rebuilt when something differs and otherwise left alone.
    bool same = offsets == destinationOffsets_ && destination_.getNumItems() == int(titles.size());
    for (int i = 0; same && i < int(titles.size()); ++i)
        same = destination_.getItemText(i) == utf8(titles[size_t(i)]);
    if (!same) {
        destination_.clear(juce::dontSendNotification);
        for (size_t i = 0; i < offsets.size(); ++i)
            destination_.addItem(utf8(titles[i]), destinationItemID(offsets[i]));
        destinationOffsets_ = offsets;
    }
    const int selected = destinationItemID(current ? current->key.offset : -1);
    // Selecting silently matters here, because a notification would run onChange and treat a mere
    // refresh as the user's choice.
    if (destination_.getSelectedId() != selected)
        destination_.setSelectedId(selected, juce::dontSendNotification);
}

void PatchCard::refresh()
{
    const auto* current = patch();
    // A missing patch is treated like one that is switched off, so the code after the early return
    // can rely on current being non-null.
    connected_ = current != nullptr && current->isConnected;
    pointCount_ = current ? patch_card::pivotsInUse(*current) : 0;
    switch_.setToggleState(connected_, juce::dontSendNotification);

    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &sourceName_, &arrow_, &destinationName_, &sourceCaption_, &source_, &destinationCaption_, &destination_,
             &curve_, &advanced_})
        c->setVisible(connected_);
    if (!connected_) {
        tempo_.setVisible(false);
        for (auto& editor : pivots_)
            for (juce::Component* c : std::initializer_list<juce::Component*>{&editor.caption, editor.source.get(),
                                                                              editor.target.get()})
                c->setVisible(false);
        // The raw fields are hidden but the disclosure keeps its state, so they come back open if
        // the patch is switched on again.
        for (auto* field : {sourceIndex_.get(), destinationList_.get(), destinationIndex_.get(), pivotCount_.get()})
            field->setVisible(false);
        // Laid out by hand, since a change in what is visible does not by itself alter the card's
        // bounds.
        resized();
        repaint();
        return;
    }

    const auto& metadata = session_.editorMetadata();
    const auto destination = patch_card::destinationMetadata(*current, metadata);
    setTextIfChanged(sourceName_, ParameterCatalog::sourceName(current->sourceIndex));
    setTextIfChanged(destinationName_,
                     destination ? patch_card::destinationTitle(*destination) : patch_card::unknownDestination);

    const int sourceID = current->sourceIndex + 1;
    const auto& codes = patch_card::sourceCodes();
    const bool listed = std::find(codes.begin(), codes.end(), current->sourceIndex) != codes.end();
    // The raw source field accepts any value from 0 to 255, so the stored code may be missing from
    // the picker. Id 0 then clears the selection, while the route summary still names the source.
    source_.setSelectedId(listed ? sourceID : 0, juce::dontSendNotification);
    fillDestinations(destination, patch_card::destinationChoices(metadata));
    destination_.setTooltip(utf8(patch_card::destinationHelp(session_.onlineEditing(), session_.offlineSoundAwaitsSend(),
                                                              session_.offlineMode())));
    // The box appears for a known destination whose flags allow a tempo link. Its tick follows the
    // stored mode even while it is hidden.
    tempo_.setVisible(destination && (destination->flags & EditorParameterMetadata::tempoLinkableFlag) != 0);
    tempo_.setToggleState(current->tempoMode, juce::dontSendNotification);

    // With a stored count of 0 the curve gets an empty callback and so has no way to edit the
    // patch.
    if (current->pointCount == 0)
        curve_.setPatch(*current, {});
    else
        curve_.setPatch(*current, [this](const PatchPivotMove& move) {
            // The move is captured by value, and its dragID goes along as the gesture, so moves
            // sharing an id reach the session under the same gesture.
            edit(
                [move](PCMPatch& p) {
                    if (size_t(move.pivot) < p.points.size())
                        p.points[size_t(move.pivot)] = {move.position, move.value};
                },
                move.dragID);
        });

    for (int p = 0; p < PCMPatch::storedPointCount; ++p) {
        auto& editor = pivots_[size_t(p)];
        const bool shown = p < pointCount_;
        editor.caption.setVisible(shown);
        editor.source->setVisible(shown);
        editor.target->setVisible(shown);
        if (!shown)
            continue;
        // The allowed positions depend on the patch as it now stands, so the range is worked out
        // again on each refresh and set ahead of the value.
        const auto range = patch_card::pivotSourceRange(*current, p);
        editor.source->setRange(range);
        editor.source->setValue(current->points[size_t(p)].position);
        editor.source->setTooltip(utf8(patch_card::pivotSourceHelp(range)));
        editor.target->setValue(current->points[size_t(p)].value);
    }

    const bool open = advanced_.getToggleState();
    for (auto* field : {sourceIndex_.get(), destinationList_.get(), destinationIndex_.get(), pivotCount_.get()})
        field->setVisible(open);
    sourceIndex_->setValue(current->sourceIndex);
    destinationList_->setValue(current->destinationListID);
    destinationIndex_->setValue(current->destinationListIndex);
    pivotCount_->setValue(current->pointCount);
    resized();
    repaint();
}

// A card that is off is 12 + 26 + 12 = 50 high. When it is on, the route, curve, pivots,
// disclosure and open raw fields are added, each with the gap resized() leaves above it.
int PatchCard::getHeightForWidth(int width) const
{
    int height = padding + headerHeight + padding;
    if (!connected_)
        return height;
    height += spacing + routeHeight + spacing + PatchCurve::preferredHeight;
    if (pointCount_ > 0) {
        // Each cell counts with its gap: a width of 600 leaves 576, and 576 / 140 gives 4 per row,
        // so 6 pivots take (6 + 3) / 4 = 2 rows. The minimum of 1 avoids dividing by zero on a
        // narrow card.
        const int perRow = std::max(1, (width - 2 * padding) / (pivotEditorWidth + spacing));
        const int rows = (pointCount_ + perRow - 1) / perRow;
        height += spacing + rows * pivotEditorHeight + (rows - 1) * spacing;
    }
    height += spacing + disclosureHeight;
    if (advanced_.getToggleState())
        height += 8 + IntegerField::height;
    return height;
}

void PatchCard::resized()
{
    auto area = getLocalBounds().reduced(padding);
    auto header = area.removeFromTop(headerHeight);
    switch_.setBounds(header.removeFromLeft(std::min(header.getWidth(), 110)));
    if (connected_) {
        const auto font = destinationName_.getFont();
        // The route is placed from the right edge inwards. The destination may take up to half of
        // the space beside the switch, so a long name still leaves room for the arrow and the
        // source: with 390 left, it gets at most 195 and the source at most 173.
        const int destinationWidth = std::min(header.getWidth() / 2,
                                              juce::roundToInt(font.getStringWidthFloat(destinationName_.getText())) + 4);
        destinationName_.setBounds(header.removeFromRight(destinationWidth));
        arrow_.setBounds(header.removeFromRight(22));
        const int sourceWidth =
            std::min(header.getWidth(), juce::roundToInt(font.getStringWidthFloat(sourceName_.getText())) + 4);
        sourceName_.setBounds(header.removeFromRight(sourceWidth));
    }
    if (!connected_)
        return;

    area.removeFromTop(spacing);
    auto route = area.removeFromTop(routeHeight);
    sourceCaption_.setBounds(route.removeFromLeft(48));
    source_.setBounds(route.removeFromLeft(std::min(360, route.getWidth() / 2 - 60)));
    route.removeFromLeft(spacing);
    destinationCaption_.setBounds(route.removeFromLeft(76));
    const int tempoWidth = tempo_.isVisible() ? 80 : 0;
    // The picker leaves room for the Tempo box when that is shown. On a card 524 wide, 198 remain
    // here, so the picker gets 118 with the box and 198 without it.
    destination_.setBounds(route.removeFromLeft(std::min(420, route.getWidth() - tempoWidth)));
    if (tempo_.isVisible())
        tempo_.setBounds(route.removeFromLeft(tempoWidth).reduced(6, 0));

    area.removeFromTop(spacing);
    curve_.setBounds(area.removeFromTop(PatchCurve::preferredHeight));

    if (pointCount_ > 0) {
        area.removeFromTop(spacing);
        // The area is already reduced by the padding, so this gives the same number per row as
        // getHeightForWidth() does for the card's full width.
        const int perRow = std::max(1, area.getWidth() / (pivotEditorWidth + spacing));
        const int rows = (pointCount_ + perRow - 1) / perRow;
        auto block = area.removeFromTop(rows * pivotEditorHeight + (rows - 1) * spacing);
        for (int p = 0; p < pointCount_; ++p) {
            const int row = p / perRow, column = p % perRow;
            // With 4 per row, pivot index 5 falls in row 1, column 1, which puts its cell 140 to
            // the right of the block's left edge and one editor height plus 12 below its top.
            auto cell = juce::Rectangle<int>(block.getX() + column * (pivotEditorWidth + spacing),
                                             block.getY() + row * (pivotEditorHeight + spacing), pivotEditorWidth,
                                             pivotEditorHeight);
            auto& editor = pivots_[size_t(p)];
            editor.caption.setBounds(cell.removeFromTop(14));
            cell.removeFromTop(5);
            editor.source->setBounds(cell.removeFromTop(IntegerField::height));
            cell.removeFromTop(5);
            editor.target->setBounds(cell.removeFromTop(IntegerField::height));
        }
    }
    area.removeFromTop(spacing);
    advanced_.setBounds(area.removeFromTop(disclosureHeight).withWidth(std::min(area.getWidth(), 200)));
    if (advanced_.getToggleState()) {
        area.removeFromTop(8);
        auto row = area.removeFromTop(IntegerField::height);
        for (auto* field : {sourceIndex_.get(), destinationList_.get(), destinationIndex_.get(), pivotCount_.get()}) {
            // Fields take their ideal width from left to right; the last ones shrink, down to
            // nothing, when the row runs out.
            const int width = std::min(row.getWidth(), field->idealWidth());
            field->setBounds(row.removeFromLeft(width));
            row.removeFromLeft(spacing);
        }
    }
}

void PatchCard::paint(juce::Graphics& g)
{
    // The half-pixel inset keeps the one-pixel outline, which is drawn centred on its path, within
    // the card's bounds.
    const auto box = getLocalBounds().toFloat().reduced(0.5f);
    g.setColour(juce::Colours::white.withAlpha(0.05f));
    g.fillRoundedRectangle(box, 8.0f);
    g.setColour(PCM91Theme::colour(PCM91Colour{0.09, 0.415, 0.76}).withAlpha(0.52f));
    g.drawRoundedRectangle(box, 8.0f, 1.0f);
}

} // namespace ostrel
