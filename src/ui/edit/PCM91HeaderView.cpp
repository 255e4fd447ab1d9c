/*
 * Paints a sound's name, slot, state and description as a collapsible panel and reports user edits
 * through callbacks. Values travel in a circle: inputsFor reads the session and settings,
 * setInputs applies them, a user action calls one of the writes, and the result shows once the
 * owner calls setInputs again. Painting, placing the widgets and finding tooltips rely on the same
 * geometry from displayBounds, handleBounds and nameLayout. For an editable name, nameLayout reads
 * the text field's bounds, so resized must have placed the field first.
 */
#include "ui/edit/PCM91HeaderView.h"

#include "editor/controls/PCM91Palette.h"
#include "editor/preview/IRPreviewResources.h"
#include "editor/session/EditorSessionView.h"
#include "platform/UserDefaults.h"
#include "ui/controls/PCM91Theme.h"

namespace ostrel {
namespace {

using Model = PCM91PresetHeaderModel;

const juce::Colour panelBlue = PCM91Theme::colour(PCM91Palette::headerPanelBlue);
const juce::Colour displayCyan = PCM91Theme::colour(PCM91Palette::headerDisplayCyan);

juce::Colour palette(const PCM91Colour& colour)
{
    return PCM91Theme::colour(colour);
}

// Decodes explicitly as UTF-8, because JUCE's plain char* constructor expects ASCII and would
// garble accents and symbols.
juce::String utf8(const std::string& text)
{
    return juce::String::fromUTF8(text.c_str());
}

float points(Model::TextStyle style)
{
    switch (style) {
    case Model::TextStyle::title3: return 20.0f;
    case Model::TextStyle::headline: return 15.0f;
    case Model::TextStyle::body: return 14.0f;
    case Model::TextStyle::callout: return 13.0f;
    case Model::TextStyle::caption: return 11.0f;
    case Model::TextStyle::caption2: return 10.0f;
    }
    return 12.0f;
}

juce::Font mono(Model::TextStyle style, int flags)
{
    return juce::Font(juce::Font::getDefaultMonospacedFontName(), points(style), flags);
}

// Builds one line of styled text: bold runs embolden the given font, and a run marked plain takes
// the colour passed in. Wrapping is off, so a long line stays within its row instead of spilling
// onto the text below.
juce::AttributedString attributed(const std::vector<Model::Run>& runs, juce::Font font, juce::Colour plain)
{
    juce::AttributedString text;
    for (const auto& run : runs)
        text.append(utf8(run.text), run.bold ? font.boldened() : font, PCM91HeaderView::colourOf(run.colour, plain));
    text.setWordWrap(juce::AttributedString::none);
    return text;
}

// Loads the picture on the first call and keeps it for the life of the process, so later headers
// read no file. Without a bundle, or when loading fails, the image is invalid, and displayBounds
// and paint then leave out the picture's column.
const juce::Image& headerArtwork()
{
    static const juce::Image image = [] {
        const auto& bundle = IRPreviewResources::editorResourceBundle();
        if (!bundle)
            return juce::Image();
        return juce::ImageFileFormat::loadFrom(juce::File(utf8((*bundle / "pcm91-header.png").string())));
    }();
    return image;
}

} // namespace

PCM91HeaderView::Inputs PCM91HeaderView::inputsFor(EditorSessionView& session, const UserDefaults& defaults,
                                                    const char* heightKey, const char* collapsedKey)
{
    using Model = PCM91PresetHeaderModel;
    const auto& effect = session.effect();
    const auto facts = session.presetFacts();
    Inputs inputs;
    inputs.presetName = Model::presetName(facts, effect);
    inputs.isPresetNameEditable = Model::isPresetNameEditable(facts, effect);
    inputs.presetLocation = Model::presetLocation(facts);
    inputs.registerLocation = Model::registerLocation(facts);
    inputs.savedTo = Model::savedTo(facts);
    // Without an effect the algorithm line stays empty.
    if (effect)
        inputs.algorithmName = Model::algorithmLine(facts, *effect);
    inputs.modification = facts.modification;
    inputs.isUserPreset = facts.isEditingRegisterPreset;
    inputs.isOffline = session.offlineMode();
    inputs.effectDescription = facts.factoryPresetDescription;
    inputs.adjustName = facts.factoryPresetAdjustDescription;
    inputs.height = defaults.doubleValue(heightKey, Model::defaultHeight);
    inputs.isCollapsed = defaults.boolValue(collapsedKey, false);
    return inputs;
}

// The returned callbacks hold references to the session and the settings, and the bare key
// pointers, so all of these must outlive the view that owns the callbacks. `changed` is called
// unchecked and must not be empty.
PCM91HeaderView::Writes PCM91HeaderView::writesFor(EditorSessionView& session, UserDefaults& defaults,
                                                   const char* heightKey, const char* collapsedKey,
                                                   std::function<void()> changed)
{
    Writes writes;
    writes.presetName = [&session](const std::string& name) { session.setPresetName(name); };
    writes.height = [&defaults, heightKey, changed](double height) {
        // Stored before `changed` runs, so a refresh made from there already reads the new height.
        defaults.set(heightKey, height);
        changed();
    };
    writes.isCollapsed = [&defaults, collapsedKey, changed](bool collapsed) {
        defaults.set(collapsedKey, collapsed);
        changed();
    };
    return writes;
}

PCM91HeaderView::PCM91HeaderView(Writes writes) : writes_(std::move(writes)), artwork_(headerArtwork())
{
    nameField_.setTextToShowWhenEmpty("Preset name", displayCyan.withAlpha(0.5f));
    nameField_.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    nameField_.setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    nameField_.setColour(juce::TextEditor::textColourId, displayCyan);
    nameField_.setTitle("Editable R0/R1 preset name");
    nameField_.addListener(this);
    addChildComponent(nameField_);
    locationLabel_.setBorderSize({});
    addChildComponent(locationLabel_);
    chevron_.onClick = [this] { toggleDescriptionPanel(); };
    chevron_.setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    chevron_.setColour(juce::TextButton::textColourOffId, displayCyan);
    addAndMakeVisible(chevron_);
    // Applies the default inputs to the widgets, so the button text, visibility and colours are
    // consistent before the owner supplies real values.
    setInputs(inputs_);
}

PCM91HeaderView::~PCM91HeaderView() = default;

// Takes over a new state and brings the widgets, the layout and the painting in line with it.
// Edits come back through here too, so it must not send them out again.
void PCM91HeaderView::setInputs(const Inputs& inputs)
{
    // Compared before the assignment below, which would make both sides equal.
    const bool sized = inputs.height != inputs_.height || inputs.isCollapsed != inputs_.isCollapsed;
    inputs_ = inputs;
    chevron_.setButtonText(juce::String::fromUTF8(inputs_.isCollapsed ? "⌄" : "⌃"));
    chevron_.setTooltip(inputs_.isCollapsed ? "Show preset description" : "Collapse preset description");
    nameField_.setVisible(inputs_.isPresetNameEditable);
    // While the user is typing, the field is ahead of the session, and replacing its text would
    // disturb the caret. Otherwise a differing name is set silently, since a notification would
    // reach textEditorTextChanged and write the name back to the session.
    if (!nameField_.hasKeyboardFocus(true) && nameField_.getText() != utf8(inputs_.presetName))
        nameField_.setText(utf8(inputs_.presetName), juce::dontSendNotification);
    nameField_.setTooltip(utf8(Model::renameTooltip(inputs_.registerLocation)));
    locationLabel_.setVisible(inputs_.isPresetNameEditable && inputs_.presetLocation.has_value());
    locationLabel_.setText(utf8(inputs_.presetLocation.value_or("")), juce::dontSendNotification);
    const auto colour = inputs_.isUserPreset ? palette(PCM91Palette::modifiedViolet) : displayCyan;
    locationLabel_.setColour(juce::Label::textColourId, colour);
    nameField_.setColour(juce::TextEditor::textColourId, colour);
    // In a JUCE text editor the colour set above applies to text added later; the text already
    // there has to be recoloured separately.
    nameField_.applyColourToAllText(colour);
    // The parent decides this panel's bounds, so a changed height or collapse state needs a new
    // layout there.
    if (sized && getParentComponent())
        getParentComponent()->resized();
    // A change of editability or slot text moves the widgets even when the panel's bounds stay the
    // same, a case in which JUCE would not call this by itself.
    resized();
    repaint();
}

int PCM91HeaderView::preferredHeight() const
{
    return int(inputs_.isCollapsed ? Model::collapsedHeight : inputs_.height);
}

std::string PCM91HeaderView::statusText() const
{
    return Model::plainText(Model::statusLine(inputs_.isOffline, inputs_.algorithmName, inputs_.modification));
}

// An editable name comes from the field, which may already hold typing that the inputs lack. A
// read-only name is built from the same runs that paint draws, so nameLayout can measure it.
std::string PCM91HeaderView::nameText() const
{
    if (inputs_.isPresetNameEditable)
        return nameField_.getText().toStdString();
    return Model::plainText(Model::readOnlyName(inputs_.presetLocation, inputs_.presetName, inputs_.savedTo));
}

void PCM91HeaderView::textEditorTextChanged(juce::TextEditor& editor)
{
    if (writes_.presetName)
        writes_.presetName(editor.getText().toStdString());
}

// `translation` is the whole distance since the drag began, so it is applied to the height at the
// start, not to the current one. Moves reported as 10 and then 20 ask for the origin plus 10, then
// plus 20; adding to the current height would count the first 10 twice. A drag that begins without
// mouseDown takes its origin from the first call.
void PCM91HeaderView::resizeDrag(double translation, bool ended)
{
    if (!resizeOrigin_)
        resizeOrigin_ = inputs_.height;
    if (writes_.height)
        writes_.height(Model::resizedHeight(*resizeOrigin_, translation));
    if (ended)
        resizeOrigin_.reset();
}

void PCM91HeaderView::toggleDescriptionPanel()
{
    if (writes_.isCollapsed)
        writes_.isCollapsed(!inputs_.isCollapsed);
}

// The LCD area: right of the picture, below the title line and above the resize strip. In a panel
// 150 high it runs from y 25 to 137, and the strip begins at 138.
juce::Rectangle<int> PCM91HeaderView::displayBounds() const
{
    auto area = getLocalBounds().reduced(16, 7);
    if (artwork_.isValid()) {
        const int h = std::max(58, int(inputs_.height) - 16);
        // The width follows the picture's proportions up to 400. At height 116, h is 100, so a 400
        // by 200 picture takes 200, and the display starts at x 16 + 200 + 16 = 232. paint repeats
        // this sum and must stay in step, or picture and display would overlap.
        const int w = std::min(400, int(h * artwork_.getWidth() / std::max(1, artwork_.getHeight())));
        area.removeFromLeft(w + 16);
    }
    area.removeFromTop(18);
    return area.withTrimmedBottom(6);
}

juce::Rectangle<int> PCM91HeaderView::handleBounds() const
{
    return getLocalBounds().removeFromBottom(12);
}

void PCM91HeaderView::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const bool live = PCM91Theme::isLiveResizing(*this);
    // During a live resize the panel repaints constantly, so a flat fill replaces the gradient and
    // the picture is scaled at low quality.
    if (live) {
        g.setColour(panelBlue);
    } else {
        juce::ColourGradient gradient(juce::Colours::black, 0.0f, 0.0f, juce::Colours::black, bounds.getWidth(), 0.0f,
                                      false);
        gradient.addColour(0.5, panelBlue);
        g.setGradientFill(gradient);
    }
    g.fillRoundedRectangle(bounds, 12.0f);
    g.setColour(displayCyan.withAlpha(0.55f));
    g.drawRoundedRectangle(bounds.reduced(0.5f), 12.0f, 1.0f);

    // Sized for the collapsed row; the open display builds its own status line below, with a font
    // chosen by the panel's height.
    const auto status = attributed(Model::statusLine(inputs_.isOffline, inputs_.algorithmName, inputs_.modification),
                                   mono(Model::TextStyle::caption, juce::Font::plain), displayCyan);
    const auto nameRuns = Model::readOnlyName(inputs_.presetLocation, inputs_.presetName, inputs_.savedTo);
    const auto nameColour = inputs_.isUserPreset ? palette(PCM91Palette::modifiedViolet) : displayCyan;

    const auto name = nameLayout();
    // An editable name is drawn by the text field, a child component, so painting it here as well
    // would show it twice. The USER badge is painted in both cases.
    const auto drawName = [&] {
        if (!inputs_.isPresetNameEditable)
            attributed(nameRuns, name.font, nameColour).draw(g, name.name.toFloat());
        if (!name.badge.isEmpty()) {
            g.setColour(nameColour);
            g.setFont(badgeFont());
            g.drawText("USER", name.badge, juce::Justification::centredLeft, false);
        }
    };
    if (inputs_.isCollapsed) {
        // Keeps 32 clear on the right for the chevron. The dot takes 7 of the next 19, then the
        // row is halved: name on the left, status on the right. resized and nameLayout make the
        // same cuts, so a change here belongs there too.
        auto row = getLocalBounds().reduced(16, 0).withTrimmedRight(32);
        g.setColour(palette(PCM91Palette::signalGreen));
        g.fillEllipse(juce::Rectangle<float>(7.0f, 7.0f).withCentre({float(row.getX()) + 3.5f, bounds.getCentreY()}));
        row.removeFromLeft(19);
        row.removeFromLeft(row.getWidth() / 2);
        drawName();
        auto statusText = status;
        statusText.setJustification(juce::Justification::centredRight);
        statusText.draw(g, row.toFloat());
        return;
    }

    if (artwork_.isValid()) {
        const int h = std::max(58, int(inputs_.height) - 16);
        const int w = std::min(400, int(h * artwork_.getWidth() / std::max(1, artwork_.getHeight())));
        g.setImageResamplingQuality(live ? juce::Graphics::lowResamplingQuality : juce::Graphics::highResamplingQuality);
        g.drawImageWithin(artwork_, 16, 7, w, getHeight() - 14, juce::RectanglePlacement::centred);
    }
    auto display = displayBounds();
    auto top = juce::Rectangle<int>(display.getX(), 7, display.getWidth(), 16);
    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(11.0f, juce::Font::bold).withExtraKerningFactor(0.1f));
    g.drawText("VOR 91", top, juce::Justification::centredLeft);
    if (inputs_.adjustName) {
        g.setColour(palette(PCM91Palette::mutedSteel));
        g.setFont(mono(Model::TextStyle::caption2, juce::Font::plain));
        g.drawText(utf8("ADJUST: " + *inputs_.adjustName), top, juce::Justification::centredRight, true);
    }
    const auto d = display.toFloat();
    g.setColour(palette(PCM91Palette::lcdBlue));
    g.fillRoundedRectangle(d, 3.0f);
    g.setColour(displayCyan.withAlpha(0.42f));
    g.drawRoundedRectangle(d.reduced(0.5f), 3.0f, 1.0f);

    const double h = inputs_.height;
    auto text = display.reduced(10, 6);
    // Skips the name's row, whose height nameLayout computes in the same way.
    text.removeFromTop(int(name.font.getHeight()) + 2);
    drawName();
    text.removeFromTop(2);
    const auto statusFont = mono(Model::statusStyle(h), juce::Font::plain);
    attributed(Model::statusLine(inputs_.isOffline, inputs_.algorithmName, inputs_.modification), statusFont, displayCyan)
        .draw(g, text.removeFromTop(int(statusFont.getHeight()) + 2).toFloat());
    text.removeFromTop(2);
    g.setColour(displayCyan.withAlpha(0.88f));
    g.setFont(mono(Model::descriptionStyle(h), juce::Font::plain));
    // The scale of 1.0 forbids squeezing the letters, so a description longer than its line limit
    // is cut short.
    g.drawFittedText(utf8(inputs_.effectDescription), text, juce::Justification::topLeft,
                     Model::descriptionLineLimit(h), 1.0f);

    // Just the visible grip; the whole strip of handleBounds, 12 high, responds to the mouse.
    g.setColour(displayCyan.withAlpha(0.52f));
    g.fillRoundedRectangle(juce::Rectangle<float>(54.0f, 4.0f).withCentre(handleBounds().getCentre().toFloat()), 2.0f);
}

void PCM91HeaderView::resized()
{
    chevron_.setBounds(getLocalBounds().removeFromTop(28).removeFromRight(32));
    // The field and the slot label are hidden for a read-only name, so their old bounds do no
    // harm.
    if (!inputs_.isPresetNameEditable)
        return;
    juce::Rectangle<int> row;
    if (inputs_.isCollapsed) {
        row = getLocalBounds().reduced(16, 0).withTrimmedLeft(19).withTrimmedRight(32);
        row = row.removeFromLeft(row.getWidth() / 2).withSizeKeepingCentre(row.getWidth() / 2, 24);
    } else {
        row = displayBounds().reduced(10, 6).removeFromTop(24);
    }
    if (locationLabel_.isVisible()) {
        // The label's border was set to zero, so these 6 are the slack that keeps the slot text
        // from being shortened.
        const auto width = locationLabel_.getFont().getStringWidth(locationLabel_.getText()) + 6;
        locationLabel_.setBounds(row.removeFromLeft(width));
        row.removeFromLeft(8);
    }
    // The cap of 220 leaves space after the field on a wide row, where nameLayout puts the badge.
    nameField_.setBounds(row.removeFromLeft(std::min(row.getWidth(), 220)));
}

// Computes where name and badge go, for paint and tooltipAt alike, so a tooltip appears exactly
// over what is drawn. The badge stays empty unless the sound is a user preset.
PCM91HeaderView::NameLayout PCM91HeaderView::nameLayout() const
{
    NameLayout layout;
    juce::Rectangle<int> row;
    if (inputs_.isCollapsed) {
        row = getLocalBounds().reduced(16, 0).withTrimmedRight(32).withTrimmedLeft(19);
        row = row.removeFromLeft(row.getWidth() / 2);
        layout.font = mono(Model::TextStyle::body, juce::Font::bold);
    } else {
        layout.font = mono(Model::titleStyle(inputs_.height), juce::Font::bold);
        row = displayBounds().reduced(10, 6).removeFromTop(int(layout.font.getHeight()) + 2);
    }
    if (inputs_.isPresetNameEditable) {
        const auto field = nameField_.getBounds();
        // Ends the name where the field ends, held within the row, so the badge follows the field.
        // A field ending at 180 puts the badge at 188.
        layout.name = row.withRight(std::max(row.getX(), std::min(row.getRight(), field.getRight())));
    } else {
        const auto width = layout.font.getStringWidthFloat(utf8(nameText()));
        const int badgeRoom = inputs_.isUserPreset ? badgeWidth() + 8 : 0;
        // The badge's room is reserved first, so a long name gives way to it. With a row of 200
        // and a badge of 30, the name gets at most 200 - 38 = 162, and the badge fills 170 to 200.
        layout.name = row.withWidth(std::min(row.getWidth() - badgeRoom, int(std::ceil(width)) + 2));
    }
    if (inputs_.isUserPreset)
        layout.badge = juce::Rectangle<int>(layout.name.getRight() + 8, row.getY(), badgeWidth(), row.getHeight())
                           .getIntersection(row);
    return layout;
}

juce::Font PCM91HeaderView::badgeFont()
{
    return mono(Model::TextStyle::caption, juce::Font::bold);
}

int PCM91HeaderView::badgeWidth()
{
    return int(std::ceil(badgeFont().getStringWidthFloat("USER"))) + 2;
}

// The handle is tested first and is ignored while collapsed, when the panel can't be resized. An
// editable name is left out because the field has a tooltip of its own.
std::string PCM91HeaderView::tooltipAt(juce::Point<int> point) const
{
    if (!inputs_.isCollapsed && handleBounds().contains(point))
        return "Drag to resize the preset description";
    const auto name = nameLayout();
    if (name.badge.contains(point))
        return userBadgeTooltip;
    if (!inputs_.isPresetNameEditable && name.name.contains(point))
        return Model::readOnlyNameTooltip;
    return {};
}

void PCM91HeaderView::mouseMove(const juce::MouseEvent& event)
{
    const bool onHandle = !inputs_.isCollapsed && handleBounds().contains(event.getPosition());
    setMouseCursor(onHandle ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
    // The panel holds a single tooltip, so it is replaced as the pointer moves; an empty text
    // clears it outside the three areas.
    setTooltip(utf8(tooltipAt(event.getPosition())));
}

// A set origin is what marks a drag as a resize: a press elsewhere leaves it unset, and mouseDrag
// and mouseUp then do nothing.
void PCM91HeaderView::mouseDown(const juce::MouseEvent& event)
{
    if (!inputs_.isCollapsed && handleBounds().contains(event.getPosition()))
        resizeOrigin_ = inputs_.height;
}

void PCM91HeaderView::mouseDrag(const juce::MouseEvent& event)
{
    if (resizeOrigin_)
        resizeDrag(event.getDistanceFromDragStartY(), false);
}

void PCM91HeaderView::mouseUp(const juce::MouseEvent& event)
{
    // Sends the final height and clears the origin, so the next drag starts from the height shown
    // then.
    if (resizeOrigin_)
        resizeDrag(event.getDistanceFromDragStartY(), true);
}

juce::Colour PCM91HeaderView::colourOf(PCM91PresetHeaderModel::Colour colour, juce::Colour plain)
{
    using Colour = PCM91PresetHeaderModel::Colour;
    switch (colour) {
    case Colour::plain: return plain;
    case Colour::amber: return palette(PCM91Palette::offlineAmber);
    case Colour::red: return juce::Colours::red;
    case Colour::white: return juce::Colours::white;
    case Colour::cyan: return palette(PCM91Palette::highlightCyan);
    case Colour::violet: return palette(PCM91Palette::modifiedViolet);
    }
    // Reached for a value outside the enumeration, which then blends in with the surrounding text.
    return plain;
}

} // namespace ostrel
