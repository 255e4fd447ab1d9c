/*
 * Builds a scrolling form once, in the constructor, and from then on rewrites its values in place.
 * Change notices from the session, its transport and the diagnostic presentation go through
 * refresh_ to refresh(), which pulls current values into the controls without firing their
 * callbacks; a user's change goes the other way, from a control's callback to the session,
 * transport or settings. Content stacks the rows and returns the form's height, while Diagnostics
 * paints the last snapshot held in diagnostics_. That snapshot must be stored before the
 * Diagnostics view is updated, and a change in text height or rows must end in resized().
 */
#include "ui/device/DeviceView.h"

#include "editor/controls/PCM91Palette.h"
#include "editor/presentation/PCM91StartupLayout.h"
#include "editor/session/presentation/EditorDiagnosticPresentationState.h"
#include "editor/session/EditorSessionView.h"
#include "editor/shell/AppInfo.h"
#include "midi/AnyPCM91Transport.h"
#include "platform/UserDefaults.h"
#include "ui/controls/PCM91Theme.h"
#include "ui/device/PCM91ConnectionReadStateDot.h"
#include "ui/library/LoadPresetFileSheet.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

namespace ostrel {

namespace {

const juce::Colour pageBackground = PCM91Theme::colour(PCM91Palette::backgroundPanel);
const juce::Colour secondary = juce::Colours::white.withAlpha(0.6f);
// The Library's write-back asks under the same setting.
constexpr const char* warnKey = OverwriteLoadedRegisterSheet::warnKey;
constexpr int pageWidth = 640;

// The length is given in bytes, not characters, so multi-byte text such as the arrows in the notes
// converts whole.
juce::String text(const std::string& utf8)
{
    return juce::String::fromUTF8(utf8.data(), int(utf8.size()));
}

// refresh() runs on many notices, so an unchanged label is left alone.
void setTextIfChanged(juce::Label& label, const std::string& value)
{
    if (label.getText() != text(value))
        label.setText(text(value), juce::dontSendNotification);
}

// With both flags false the label keeps JUCE's default font, as the picker captions do. If both
// were set, the note's font would replace the header's, since it is applied second.
std::unique_ptr<juce::Label> makeLabel(const std::string& value, bool header, bool note)
{
    auto label = std::make_unique<juce::Label>();
    label->setText(text(value), juce::dontSendNotification);
    label->setJustificationType(juce::Justification::topLeft);
    if (header)
        label->setFont(juce::Font(15.0f, juce::Font::bold));
    if (note) {
        label->setFont(PCM91Theme::captionFont(false));
        label->setColour(juce::Label::textColourId, secondary);
    }
    // Stops JUCE from squeezing glyphs to fit a line. noteHeight() measures unsqueezed text, so a
    // squeezed label would wrap differently from what was measured.
    label->setMinimumHorizontalScale(1.0f);
    return label;
}

// Lays the text out in the label's own font and rounds the height up. For a row 640 wide the text
// wraps at 632, and a measured height of 41.2 gives 42 + 6 = 48.
int noteHeight(const juce::Label& label, int width)
{
    juce::AttributedString s;
    s.append(label.getText(), label.getFont());
    juce::TextLayout layout;
    layout.createLayout(s, float(width - 8));
    return int(std::ceil(layout.getHeight())) + 6;
}

void putOnClipboard(const std::string& value)
{
    juce::SystemClipboard::copyTextToClipboard(text(value));
}

} // namespace

// The Diagnostics section's rows, drawn from the values of the last refresh.
class DeviceView::Diagnostics final : public juce::Component {
public:
    explicit Diagnostics(DeviceView& owner) : owner_(owner)
    {
        history_.setClickingTogglesState(true);
        // The button flips its toggle state before onClick runs, so the page's resized() already
        // measures the list as open or closed.
        history_.onClick = [this] { owner_.resized(); };
        addChildComponent(history_);
        // The button remains a member of the page, which also sets its click handler. It is a
        // child of this view so that it scrolls and is placed with the diagnostic rows.
        addAndMakeVisible(owner_.copyLog_);
    }

    void update(const PCM91DeviceDiagnostics& d)
    {
        // Copy buttons exist for the rows that have a whole message to copy.
        copyButtons_.clear();
        // Buttons are made in row order, and resized() relies on that order to pair them with
        // their rows again.
        for (const auto& row : d.rows)
            if (row.copyTitle) {
                auto button = std::make_unique<juce::TextButton>(text(*row.copyTitle));
                // The title is captured by value and looked up again at the click, because the
                // rows may have changed by then. If no row carries it any more, the clipboard is
                // left as it was; if several do, the last one's text stays there.
                button->onClick = [this, title = *row.copyTitle] {
                    // The message as it is at the moment of the click.
                    const auto now = PCM91DeviceDiagnostics::of(*owner_.session_, owner_.showsReadStatus_);
                    for (const auto& r : now.rows)
                        if (r.copyTitle == title)
                            putOnClipboard(r.copyText);
                };
                addAndMakeVisible(*button);
                copyButtons_.push_back(std::move(button));
            }
        history_.setVisible(!d.historyTitle.empty());
        history_.setButtonText(text((history_.getToggleState() ? "\xe2\x96\xbe " : "\xe2\x96\xb8 ") + d.historyTitle));
        owner_.copyLog_.setEnabled(d.canCopyLog);
        setSize(getWidth(), preferredHeight(d));
        repaint();
    }

    int preferredHeight(const PCM91DeviceDiagnostics& d) const
    {
        int h = 0;
        if (d.readStatus)
            h += rowHeight;
        if (!d.historyTitle.empty())
            h += rowHeight + (history_.getToggleState() ? int(d.history.size()) * 2 * lineHeight : 0);
        for (const auto& row : d.rows)
            h += rowHeight + (row.copyTitle ? rowHeight : 0);
        h += rowHeight + 2 * rowHeight + int(d.logRows.size()) * lineHeight;
        return h + 8;
    }

    void paint(juce::Graphics& g) override
    {
        const auto& d = owner_.diagnostics_;
        int y = 0;
        const int w = getWidth();
        // Draws one label and value line and moves y past it. The value's box starts at a third of
        // the width and the label's ends at half, so at 600 they share the span from 200 to 300.
        const auto pair = [&](const std::string& label, const std::string& value) {
            g.setColour(juce::Colours::white);
            g.setFont(14.0f);
            g.drawText(text(label), 0, y, w / 2, rowHeight, juce::Justification::centredLeft);
            g.setColour(secondary);
            g.drawText(text(value), w / 3, y, w - w / 3, rowHeight, juce::Justification::centredRight);
            y += rowHeight;
        };
        if (d.readStatus)
            pair("Read PCM", *d.readStatus);
        if (!d.historyTitle.empty()) {
            // Leaves room for the history button, a child component that resized() puts here.
            y += rowHeight;
            if (history_.getToggleState())
                for (const auto& entry : d.history) {
                    g.setFont(PCM91Theme::monospacedBodyFont().withHeight(11.0f));
                    g.setColour(secondary);
                    // Without the floor to whole seconds, fmt prints the fraction of a finer clock
                    // after the seconds.
                    g.drawText(text(fmt::format("{:%b %d, %Y, %H:%M:%S}",
                                                std::chrono::floor<std::chrono::seconds>(entry.timestamp))),
                               0, y, w, lineHeight, juce::Justification::centredLeft);
                    y += lineHeight;
                    g.setFont(PCM91Theme::captionFont(false));
                    g.setColour(juce::Colours::white);
                    g.drawText(text(entry.message), 0, y, w, lineHeight, juce::Justification::centredLeft);
                    y += lineHeight;
                }
        }
        for (const auto& row : d.rows) {
            pair(row.label, row.value);
            if (row.copyTitle)
                y += rowHeight;
        }
        y += rowHeight; // the copy-log button
        g.setFont(PCM91Theme::captionFont(false));
        g.setColour(secondary);
        // The note gets two row heights and at most two lines, the same 48 pixels that
        // preferredHeight() counts.
        g.drawFittedText(juce::String::fromUTF8(PCM91DeviceDiagnostics::note), 0, y, w, 2 * rowHeight,
                         juce::Justification::topLeft, 2);
        y += 2 * rowHeight;
        g.setFont(PCM91Theme::monospacedBodyFont().withHeight(11.0f));
        g.setColour(juce::Colours::white.withAlpha(0.85f));
        for (const auto& row : d.logRows) {
            g.drawText(text(row.text), 0, y, w, lineHeight, juce::Justification::centredLeft);
            y += lineHeight;
        }
    }

    // Places the child buttons in the gaps paint() leaves, so a change to the vertical steps in
    // one must be made in the other and in preferredHeight().
    void resized() override
    {
        const auto& d = owner_.diagnostics_;
        int y = d.readStatus ? rowHeight : 0;
        if (!d.historyTitle.empty()) {
            history_.setBounds(0, y, 260, rowHeight);
            y += rowHeight + (history_.getToggleState() ? int(d.history.size()) * 2 * lineHeight : 0);
        }
        size_t button = 0;
        for (const auto& row : d.rows) {
            y += rowHeight;
            // The index moves on for rows with a copy title alone, and the size check keeps it
            // within the buttons that exist.
            if (row.copyTitle && button < copyButtons_.size()) {
                copyButtons_[button++]->setBounds(0, y + 2, 220, rowHeight - 4);
                y += rowHeight;
            }
        }
        owner_.copyLog_.setBounds(0, y + 2, 180, rowHeight - 4);
    }

    // Shared by the measuring, painting and placing code. A history entry takes two line heights,
    // one for its time and one for its message.
    static constexpr int rowHeight = 24;
    static constexpr int lineHeight = 15;

private:
    DeviceView& owner_;
    juce::TextButton history_;
    std::vector<std::unique_ptr<juce::TextButton>> copyButtons_;
};

// The form: its rows stacked in their sections.
class DeviceView::Content final : public juce::Component {
public:
    // A row does not own its component: labels made by label() live in the labels vector, and the
    // other controls are members of the page.
    struct Row {
        juce::Component* component;
        int height; // 0: a note as high as its text
        bool applicationOnly;
    };
    std::vector<Row> rows;
    std::vector<std::unique_ptr<juce::Label>> labels;
    // Has to be set before the first add(), which reads it to decide whether a row is kept. The
    // page's constructor does so ahead of building the form.
    bool applicationSections = true;

    // Makes the label a visible child at once but gives it no place in the form; the returned
    // pointer still has to go to add().
    juce::Component* label(const std::string& value, bool header, bool note)
    {
        labels.push_back(makeLabel(value, header, note));
        addAndMakeVisible(*labels.back());
        return labels.back().get();
    }
    void add(juce::Component* component, int height, bool applicationOnly)
    {
        // Hiding matters for a label that label() has already made visible, such as "Open in":
        // with no row it would never be given a position.
        if (applicationOnly && !applicationSections) {
            component->setVisible(false);
            return;
        }
        if (component->getParentComponent() != this)
            addAndMakeVisible(*component);
        rows.push_back({component, height, applicationOnly});
    }
    // Stacks the visible rows and returns the total height. Rows of 24 and 26 start at 12 and 42,
    // y ends at 74 and the result is 86.
    int layout(int width)
    {
        int y = 12;
        for (const auto& row : rows) {
            if (!row.component->isVisible())
                continue; // a note with nothing to say takes no room
            int h = row.height;
            // The cast is unchecked, so a height of 0 may be given to juce::Label rows alone. The
            // diagnostics row never gets there, as its preferred height is at least 80.
            if (h == 0)
                h = noteHeight(*static_cast<juce::Label*>(row.component), width - 24);
            row.component->setBounds(12, y, width - 24, h);
            y += h + 6;
        }
        return y + 12;
    }
};

DeviceView::DeviceView(std::shared_ptr<EditorSessionView> session, std::shared_ptr<UserDefaults> defaults,
                       MainQueue& queue, bool showsApplicationSections)
    : session_(std::move(session)), defaults_(std::move(defaults)), applicationSections_(showsApplicationSections),
      content_(std::make_unique<Content>()), refresh_(queue, [this] { refresh(); })
{
    // It fills its whole bounds with an opaque colour: nothing under it needs painting.
    setOpaque(true);
    setComponentID("PCM91.DevicePage");
    content_->applicationSections = applicationSections_;
    deviceID_ = std::make_unique<Stepper>("SysEx Device ID: ", 0, 127, [this](int v) { session_->setDeviceID(v); });
    channel_ = std::make_unique<Stepper>("MIDI Receive Channel: ", 1, 16,
                                         [this](int v) { session_->setMidiChannel(v); });
    // MIDI controller numbers 120 to 127 are channel mode messages, and the range ends just below
    // them.
    adjust_ = std::make_unique<Stepper>("ADJUST feedback: CC", 1, 119,
                                        [this](int v) { session_->setAdjustFeedbackCC(v); });
    input_.setTitle("Input");
    input_.onChange = [this] { choose(true); };
    output_.setTitle("Output");
    output_.onChange = [this] { choose(false); };
    refreshEndpoints_.onClick = [this] { session_->transport().refreshEndpoints(); };
    testOutput_.onClick = [this] { testOutput(); };
    layout_.addItem("Compact (Go)", 1);
    layout_.addItem("Go in Expert View (full window)", 2);
    layout_.onChange = [this] {
        // JUCE reports id 0 when nothing is selected, and that must not be stored as a choice. Id
        // 2 is saved as "goExpert" and id 1 as "compact"; refresh() maps them back.
        if (layout_.getSelectedId() > 0)
            defaults_->set(PCM91StartupLayout::defaultsKey, layout_.getSelectedId() == 2 ? "goExpert" : "compact");
    };
    readAutomatically_.onClick = [this] {
        defaults_->set(readPCMAutomaticallyKey, readAutomatically_.getToggleState());
    };
    bleAuto_.onClick = [this] { session_->transport().setBleAutoReconnectEnabled(bleAuto_.getToggleState()); };
    bleReconnect_.onClick = [this] { session_->transport().reconnectBluetoothMIDI(); };
    warn_.onClick = [this] { defaults_->set(warnKey, warn_.getToggleState()); };
    copyLog_.setComponentID("PCM91.CopyDiagnosticLog");
    copyLog_.onClick = [this] { putOnClipboard(PCM91DeviceDiagnostics::logText(session_->eventLogBuffer())); };
    diagnosticsView_ = std::make_unique<Diagnostics>(*this);

    auto& c = *content_;
    const auto row = [&](juce::Component& component, int height, bool applicationOnly = false) {
        c.add(&component, height, applicationOnly);
    };
    // Testing here, before label() is called, avoids creating a label that add() would merely
    // hide.
    const auto note = [&](const std::string& value, bool applicationOnly = false) {
        if (!applicationOnly || applicationSections_)
            c.add(c.label(value, false, true), 0, applicationOnly);
    };
    const auto header = [&](const std::string& value, bool applicationOnly = false) {
        if (!applicationOnly || applicationSections_)
            c.add(c.label(value, true, false), 24, applicationOnly);
    };
    header("MIDI routing");
    systemMIDIProblem_.setJustificationType(juce::Justification::topLeft);
    systemMIDIProblem_.setMinimumHorizontalScale(1.0f);
    systemMIDIProblem_.setColour(juce::Label::textColourId, PCM91ConnectionReadStateDot::problemRed);
    // Height 0 lets the message take as many lines as it needs; while there is no problem
    // refresh() hides it and the layout skips the row.
    row(systemMIDIProblem_, 0);
    c.add(c.label("Input", false, false), 20, false);
    row(input_, 26);
    c.add(c.label("Output", false, false), 20, false);
    row(output_, 26);
    row(*deviceID_, 28);
    row(*channel_, 28);
    row(*adjust_, 28);
    note("Load in PCM and Copy Preset use ordinary Bank Select + Program Change on this channel. Set PCM Control 3.3 "
         "Pgm Change to On.");
    note("For the physical ADJUST knob, set PCM Control 3.2 Transmit to the same channel and Control 3.5 Send "
         "\xe2\x86\x92 ADJUST to the CC shown above (Mod Wheel is CC1). Matrix parameter changes additionally require "
         "Control 3.4 Automation = On.");
    row(refreshEndpoints_, 28);
    row(testOutput_, 28);
    header("Startup", true);
    c.add(c.label("Open in", false, false), 20, true);
    row(layout_, 26, true);
    note("Compact opens the small window in Go; the other opens the full window in Go with Expert View. Alt+C, Alt+F, "
         "Alt+G and Alt+P switch at any time.",
         true);
    row(readAutomatically_, 26, true);
    note("When enabled, the editor reads the Current Edit Buffer after its MIDI route is verified at startup. The "
         "connection itself is still verified when this is off.",
         true);
    header("Yamaha MD-BT01", true);
    row(bleAuto_, 26, true);
    bleStatus_.setJustificationType(juce::Justification::topLeft);
    bleStatus_.setMinimumHorizontalScale(1.0f);
    row(bleStatus_, 0, true);
    row(bleReconnect_, 28, true);
    // This text uses the normal font rather than the caption font, so it bypasses note() and needs
    // its own test for the application sections.
    if (applicationSections_)
        c.add(c.label("The editor uses the system's Bluetooth (BlueZ) to reconnect MD-BT01. Input and Output endpoints "
                      "are only a candidate route; connection is confirmed after VOR 91 answers a read-only round-trip "
                      "probe. If the system BLE route is frozen, the editor requests Disconnect and Connect before "
                      "probing again.",
                      false, false),
              0, true);
    header("Safety", true);
    row(warn_, 26, true);
    note("Turn this on again here after choosing Don't warn me again in the overwrite confirmation.", true);
    header("Diagnostics");
    // The 100 is a starting value: resized() puts the preferred height in its place before it lays
    // out the rows.
    row(*diagnosticsView_, 100);

    // Passing false leaves ownership with content_; otherwise the viewport would delete the form
    // as well.
    viewport_.setViewedComponent(content_.get(), false);
    viewport_.setScrollBarsShown(true, false);
    addAndMakeVisible(viewport_);

    // The settings store is not observed, so a setting changed elsewhere shows up here at the next
    // refresh from one of these three sources.
    refresh_.observe(session_->objectWillChange());
    refresh_.observe(session_->transport().objectWillChange());
    refresh_.observe(session_->diagnosticPresentation().objectWillChange());
    refresh();
}

// Defined here because the unique_ptr members need the full Content and Diagnostics types to
// delete them, and the header just declares those.
DeviceView::~DeviceView() = default;

DeviceView::Stepper& DeviceView::deviceIDStepper()
{
    return *deviceID_;
}
DeviceView::Stepper& DeviceView::channelStepper()
{
    return *channel_;
}
DeviceView::Stepper& DeviceView::adjustStepper()
{
    return *adjust_;
}

// Refreshes at once instead of scheduling, so the diagnostics and the form's height match the new
// flag on return.
void DeviceView::setShowsReadStatus(bool shows)
{
    if (shows == showsReadStatus_)
        return;
    showsReadStatus_ = shows;
    refresh();
}

// Gives the log rows of the last refresh, whereas the copy button reads the session's log buffer
// when clicked.
std::vector<std::string> DeviceView::logLines() const
{
    std::vector<std::string> lines;
    for (const auto& row : diagnostics_.logRows)
        lines.push_back(row.text);
    return lines;
}

void DeviceView::refreshPickers()
{
    auto& transport = session_->transport();
    const auto fill = [](juce::ComboBox& box, std::vector<MIDIEndpointPickerItem>& items,
                         std::vector<MIDIEndpointPickerItem> now, const std::optional<std::string>& selected) {
        // Rebuilds the list when the endpoints differ. The count test covers the first call, when
        // both lists may be empty and "None" still has to be added. Ids are 1 for "None" and index
        // + 2 for an endpoint, so the second one has id 3.
        if (now != items || box.getNumItems() == 0) {
            items = std::move(now);
            box.clear(juce::dontSendNotification);
            box.addItem("None", 1);
            for (size_t i = 0; i < items.size(); ++i)
                box.addItem(text(items[i].label), int(i) + 2);
        }
        // A selection the list no longer holds shows no option at all.
        int id = selected ? 0 : 1;
        for (size_t i = 0; selected && i < items.size(); ++i)
            if (items[i].id == *selected)
                id = int(i) + 2;
        // Set without notification, since otherwise showing the transport's selection would call
        // choose() and select it again.
        if (box.getSelectedId() != id)
            box.setSelectedId(id, juce::dontSendNotification);
    };
    fill(input_, sources_, MIDIEndpointPickerItem::items(transport.sources()), transport.selectedSourceID());
    fill(output_, destinations_, MIDIEndpointPickerItem::items(transport.destinations()),
         transport.selectedDestinationID());
}

void DeviceView::choose(bool input)
{
    auto& box = input ? input_ : output_;
    const auto& items = input ? sources_ : destinations_;
    const int id = box.getSelectedId();
    std::optional<std::string> endpoint;
    // Id 3 picks items[1]. Id 1 leaves the optional empty, which means "None", and an id with no
    // matching item changes nothing.
    if (id >= 2 && size_t(id - 2) < items.size())
        endpoint = items[size_t(id - 2)].id;
    else if (id != 1)
        return;
    auto& transport = session_->transport();
    if (!input) {
        transport.selectDestination(endpoint);
        return;
    }
    try {
        transport.selectSource(endpoint);
    } catch (const std::exception& error) {
        session_->setErrorText(error.what());
    }
    // Reached after a failure too, so that the picker returns to the source the transport really
    // reports.
    refresh_.schedule();
}

void DeviceView::testOutput()
{
    if (!session_->canStartOperation("testing MIDI output"))
        return;
    // A failure goes to both the visible error text and the log, and the exception does not escape
    // into JUCE's click handling.
    try {
        session_->sendMIDIOutputTest();
    } catch (const std::exception& error) {
        session_->setErrorText(std::string("Test MIDI Output: ") + error.what());
        session_->log(std::string("Test MIDI Output failed: ") + error.what());
    }
}

void DeviceView::refresh()
{
    auto& transport = session_->transport();
    refreshPickers();
    deviceID_->setValue(session_->deviceID());
    channel_->setValue(session_->midiChannel());
    adjust_->setValue(session_->adjustFeedbackCC());
    testOutput_.setEnabled(transport.selectedDestinationID().has_value());
    // Any stored layout other than goExpert is shown as Compact.
    const int layoutID = PCM91StartupLayout::stored(*defaults_).value() == PCM91StartupLayout::Case::goExpert ? 2 : 1;
    if (layout_.getSelectedId() != layoutID)
        layout_.setSelectedId(layoutID, juce::dontSendNotification);
    readAutomatically_.setToggleState(readPCMAutomaticallySetting(*defaults_), juce::dontSendNotification);
    bleAuto_.setToggleState(transport.bleAutoReconnectEnabled(), juce::dontSendNotification);
    // While Bluetooth cannot work here, that is what the page says, not the last attempt's line.
    const auto bluetoothUnavailable = transport.bluetoothUnavailableReason();
    const auto bleLine = "Bluetooth MIDI: " + bluetoothUnavailable.value_or(transport.bleConnectionStatus());
    const auto problem = transport.systemMIDIUnavailableReason().value_or("");
    // Has to be worked out before the two labels are set; afterwards the texts would match and the
    // change in height would be missed.
    const bool relayout = text(bleLine) != bleStatus_.getText() || text(problem) != systemMIDIProblem_.getText();
    setTextIfChanged(bleStatus_, bleLine);
    setTextIfChanged(systemMIDIProblem_, problem);
    systemMIDIProblem_.setVisible(!problem.empty());
    bleReconnect_.setEnabled(!bluetoothUnavailable);
    bleReconnect_.setTooltip(text(bluetoothUnavailable ? "Unavailable: " + *bluetoothUnavailable : std::string()));
    warn_.setToggleState(defaults_->boolValue(warnKey, true), juce::dontSendNotification);

    auto next = PCM91DeviceDiagnostics::of(*session_, showsReadStatus_);
    if (!(next == diagnostics_)) {
        // Stored first because update() can trigger resized() and a repaint, and both read the
        // page's copy rather than the argument.
        diagnostics_ = std::move(next);
        diagnosticsView_->update(diagnostics_);
        resized();
    } else if (relayout) {
        resized(); // the notes are as high as their text
    }
}

void DeviceView::paint(juce::Graphics& g)
{
    // Covers the whole area, as the setOpaque(true) in the constructor promises JUCE.
    g.fillAll(pageBackground);
}

void DeviceView::resized()
{
    viewport_.setBounds(getLocalBounds());
    // Keeps the form between 320 and 664 wide. At the upper limit the rows are 664 - 24 = 640,
    // which is pageWidth.
    const int width = std::min(std::max(getWidth() - viewport_.getScrollBarThickness(), 320), pageWidth + 24);
    // The diagnostics are as high as their rows.
    for (auto& row : content_->rows)
        if (row.component == diagnosticsView_.get())
            row.height = diagnosticsView_->preferredHeight(diagnostics_);
    content_->setSize(width, content_->layout(width));
    // JUCE calls resized() by itself only when the size changes. Newly made copy buttons have no
    // bounds yet, even if the view's height stayed the same, so the call is made directly.
    diagnosticsView_->resized();
}

} // namespace ostrel
