/*
 * Lists the dumps found in a file and passes the chosen one to the caller. The sheet is the list's
 * own model: the list asks it for rows and reports selection changes, which set selected_ and
 * refresh the count and the open button's title. Opening calls onOpen_ and then dismiss_, while
 * cancelling only dismisses.
 */
#include "ui/sheets/DumpImportSelectionSheet.h"

#include "editor/controls/PCM91Palette.h"
#include "ui/controls/PCM91Theme.h"

namespace ostrel {

namespace {

const juce::Colour sheetBackground = PCM91Theme::colour(PCM91Palette::backgroundPanel);
const juce::Colour iconCyan = PCM91Theme::colour(PCM91Palette::accentCyan);
const juce::Colour secondary = juce::Colours::white.withAlpha(0.6f);

juce::String text(const std::string& utf8)
{
    return juce::String::fromUTF8(utf8.data(), int(utf8.size()));
}

} // namespace

DumpImportSelectionSheet::DumpImportSelectionSheet(PendingDumpImport pending,
                                                   std::function<void(const PCMImportedDump&)> onOpen,
                                                   std::function<void()> dismiss)
    : pending_(std::move(pending)), onOpen_(std::move(onOpen)), dismiss_(std::move(dismiss))
{
    title_.setText(PendingDumpImport::title, juce::dontSendNotification);
    title_.setFont(juce::Font(20.0f, juce::Font::bold));
    filename_.setText(text(pending_.filename), juce::dontSendNotification);
    filename_.setColour(juce::Label::textColourId, secondary);
    note_.setText(PendingDumpImport::note, juce::dontSendNotification);
    note_.setFont(PCM91Theme::captionFont(false));
    note_.setColour(juce::Label::textColourId, secondary);
    count_.setFont(PCM91Theme::captionFont(false));
    count_.setColour(juce::Label::textColourId, secondary);
    for (auto* label : {&title_, &filename_, &note_, &count_})
        addAndMakeVisible(*label);
    list_.setModel(this);
    list_.setRowHeight(44);
    addAndMakeVisible(list_);
    cancel_.onClick = [this] { dismiss_(); };
    addAndMakeVisible(cancel_);
    PCM91Theme::setProminent(open_, true);
    open_.onClick = [this] {
        // selected_ is 0 from the start, even without dumps, so it takes the size check to catch
        // an empty list.
        if (selected_ < 0 || size_t(selected_) >= pending_.dumps.size())
            return; // nothing to open: the sheet stays
        const auto dump = pending_.dumps[size_t(selected_)];
        // The dump is handed over before the sheet is dismissed; dismissing may end the sheet's
        // life, so nothing follows it.
        onOpen_(dump);
        dismiss_();
    };
    addAndMakeVisible(open_);
    setSize(720, 440);
    if (!pending_.dumps.empty())
        list_.selectRow(0);
    // Without dumps no row is selected and no selection change arrives, so the texts are filled in
    // here.
    update();
}

DumpImportSelectionSheet::~DumpImportSelectionSheet()
{
    // Detached first, so that the list cannot call back into the sheet while its members are being
    // destroyed.
    list_.setModel(nullptr);
}

void DumpImportSelectionSheet::select(int index)
{
    // selected_ is not set here: the list reports the change to selectedRowsChanged(), which keeps
    // highlight, index and button title in step.
    list_.selectRow(index);
}

void DumpImportSelectionSheet::update()
{
    count_.setText(text(pending_.countText()), juce::dontSendNotification);
    open_.setButtonText(text(pending_.openTitle(selected_)));
}

int DumpImportSelectionSheet::getNumRows()
{
    return int(pending_.dumps.size());
}

void DumpImportSelectionSheet::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    // JUCE may also ask for rows past the last one, to fill the space below the list's content.
    if (row < 0 || size_t(row) >= pending_.dumps.size())
        return;
    const auto& dump = pending_.dumps[size_t(row)];
    if (selected)
        g.fillAll(iconCyan.withAlpha(0.22f));
    auto area = juce::Rectangle<int>(0, 0, width, height).reduced(8, 4);
    g.setColour(iconCyan);
    g.setFont(18.0f);
    g.drawText(PendingDumpImport::isBank(dump) ? juce::String::fromUTF8("\xe2\x96\xa4") : juce::String::fromUTF8("\xe2\x89\xa1"),
               area.removeFromLeft(24), juce::Justification::centred);
    area.removeFromLeft(14);
    g.setColour(secondary);
    g.setFont(PCM91Theme::monospacedBodyFont().withHeight(11.0f));
    // The product text takes its 96 pixels before the name is laid out, so a long name cannot run
    // into it.
    g.drawText(text(PendingDumpImport::productText(dump)), area.removeFromRight(96), juce::Justification::centredRight);
    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(14.0f, juce::Font::bold));
    // A row of 44 leaves 36 after the margins: the upper 18 for the name, the lower 18 for the
    // subtitle.
    g.drawText(text(dump.name()), area.removeFromTop(area.getHeight() / 2), juce::Justification::bottomLeft);
    g.setColour(secondary);
    g.setFont(PCM91Theme::captionFont(false));
    g.drawText(text(PendingDumpImport::subtitle(dump)), area, juce::Justification::topLeft);
}

void DumpImportSelectionSheet::selectedRowsChanged(int lastRowSelected)
{
    // A row cannot be deselected: a click beside the rows keeps the last choice.
    if (lastRowSelected < 0) {
        // This calls the method again with a valid row, which then takes the path below, so the
        // nesting ends there.
        if (selected_ >= 0 && selected_ < getNumRows())
            list_.selectRow(selected_);
        return;
    }
    selected_ = lastRowSelected;
    update();
}

void DumpImportSelectionSheet::paint(juce::Graphics& g)
{
    g.fillAll(sheetBackground);
    g.setColour(juce::Colours::white.withAlpha(0.2f));
    g.drawRect(getLocalBounds());
}

void DumpImportSelectionSheet::resized()
{
    auto area = getLocalBounds().reduced(22);
    title_.setBounds(area.removeFromTop(26));
    filename_.setBounds(area.removeFromTop(20));
    note_.setBounds(area.removeFromTop(32));
    area.removeFromTop(16);
    // The footer is cut off before the list takes the rest. At 720 by 440 the list gets 256 pixels
    // of height, five full rows and part of a sixth, and the count gets 358 of width.
    auto footer = area.removeFromBottom(30);
    area.removeFromBottom(16);
    list_.setBounds(area);
    open_.setBounds(footer.removeFromRight(220));
    footer.removeFromRight(8);
    cancel_.setBounds(footer.removeFromRight(90));
    count_.setBounds(footer);
}

} // namespace ostrel
