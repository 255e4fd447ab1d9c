/*
 * Shows the state of the installer model as a column of controls and passes the user's clicks back
 * to it. The controls are built once; after that a model change queues an asynchronous refresh(),
 * which copies the model's values into them and then calls layout(). Layout measures the texts,
 * decides what is visible and records the rectangles that paint() draws behind the children. Texts
 * must be set before layout runs, and for some blocks an empty text is the signal to leave them
 * out. A finished install turns the same view into a summary.
 */
#include "installer/view/InstallerView.h"

#include <cmath>
#include <fmt/format.h>

namespace ostrel {

namespace fs = std::filesystem;

namespace {

constexpr int padding = 24;
// LookAndFeel_V4 draws a toggle's title at three quarters of its height, but at most at 15. With
// 22 the limit applies (16.5 becomes 15), which is the font size the toggle widths below are
// measured with. A height under 20 would shrink the title and make those widths and the text
// indent wrong.
constexpr int toggleHeight = 22;
// Where a toggle's title begins: the text after the tick box.
constexpr int toggleTextIndent = 27;
constexpr int buttonHeight = 24;

juce::Font titleFont()
{
    return juce::Font(22.0f, juce::Font::bold);
}
juce::Font headlineFont()
{
    return juce::Font(14.0f, juce::Font::bold);
}
juce::Font bodyFont()
{
    return juce::Font(14.0f);
}
juce::Font calloutFont()
{
    return juce::Font(13.0f);
}

const juce::Colour orange(0xffc0650a);
const juce::Colour red(0xffcc2f2f);
const juce::Colour green(0xff23914a);

// Passes the length along because a string_view need not end in a zero byte. Decoding as UTF-8
// keeps accented characters in paths and names intact.
juce::String text(std::string_view s)
{
    return juce::String::fromUTF8(s.data(), int(s.size()));
}

// Measures the caption in the body font and adds 28 pixels of room, so a 42 pixel caption gives a
// button 70 wide.
int buttonWidth(const juce::TextButton& button)
{
    return bodyFont().getStringWidth(button.getButtonText()) + 28;
}

// The look-and-feel draws the outline of the tick box in the "tick disabled" colour, so the
// fainter shade shows around an enabled box too.
void setUpToggle(juce::ToggleButton& toggle, const juce::String& title, juce::Colour textColour)
{
    toggle.setButtonText(title);
    toggle.setColour(juce::ToggleButton::textColourId, textColour);
    toggle.setColour(juce::ToggleButton::tickColourId, textColour);
    toggle.setColour(juce::ToggleButton::tickDisabledColourId, textColour.withAlpha(0.35f));
}

} // namespace

// A small indeterminate progress indicator.
class InstallerView::Spinner final : public juce::Component, private juce::Timer {
public:
    Spinner() { setInterceptsMouseClicks(false, false); }
    // The timer runs only while the spinner is visible, so a hidden one costs no repaints.
    // layout() hides and shows it again on each pass during an install, which merely restarts the
    // timer.
    void visibilityChanged() override
    {
        if (isVisible())
            startTimerHz(30);
        else
            stopTimer();
    }
    void paint(juce::Graphics& g) override
    {
        getLookAndFeel().drawSpinningWaitAnimation(g, findColour(juce::Label::textColourId).withAlpha(0.7f), 0, 0,
                                                   getWidth(), getHeight());
    }

private:
    // No frame count is kept: JUCE takes the position of the wait animation from the clock, so a
    // repaint is enough to advance it and a restarted timer does not make it jump back.
    void timerCallback() override { repaint(); }
};

// The controls for one installable component. A row is held by pointer and stays at one address
// for the life of the view, which the toggle's click handler relies on.
struct InstallerView::Row {
    // The namespace is needed: inside a class derived from juce::Component, plain "Component"
    // would mean that base class and not the enumeration of installable parts.
    explicit Row(ostrel::Component c) : component(c) {}

    ostrel::Component component;
    juce::ToggleButton toggle;
    TextBlock detail;
    TextBlock unavailable;
    InstallerSymbol folderSymbol{InstallerSymbol::Kind::folder};
    TextBlock path;
    juce::TextButton defaultButton{"Default"};
    juce::TextButton chooseButton{juce::String::fromUTF8("Choose…")};
    TextBlock version;
    InstallerSymbol hintSymbol{InstallerSymbol::Kind::info};
    TextBlock hint;
};

InstallerView::InstallerView(std::shared_ptr<InstallerModel> model, std::function<void()> quit)
    : model_(std::move(model)), quit_(std::move(quit))
{
    // The look-and-feel has to be in place before the findColour() calls below, because the text
    // colours are read from its light scheme once and then stored in the controls.
    lookAndFeel_.setColourScheme(juce::LookAndFeel_V4::getLightColourScheme());
    setLookAndFeel(&lookAndFeel_);
    // Promises JUCE that paint() covers the whole area, which its fillAll() does.
    setOpaque(true);

    const auto textColour = findColour(juce::Label::textColourId);
    const auto secondary = textColour.withAlpha(0.6f);

    addAndMakeVisible(icon_);
    title_.setText("Ostrel 91");
    title_.setFont(titleFont());
    title_.setTextColour(textColour);
    addAndMakeVisible(title_);
    subtitle_.setFont(bodyFont());
    subtitle_.setTextColour(secondary);
    addAndMakeVisible(subtitle_);

    for (const auto component : allComponents) {
        auto row = std::make_unique<Row>(component);
        const auto raw = text(rawValue(component));
        setUpToggle(row->toggle, text(title(component)), textColour);
        row->toggle.setComponentID("toggle-" + raw);
        // The captured address stays valid when the row moves into rows_, since only the owning
        // pointer moves. The handler runs after the button has flipped its state, so it passes on
        // the new value.
        row->toggle.onClick = [this, component, toggle = &row->toggle] {
            model_->setSelected(component, toggle->getToggleState());
        };
        row->detail.setText(text(detail(component)));
        row->detail.setFont(calloutFont());
        row->detail.setTextColour(secondary);
        row->unavailable.setText("Not available on Linux.");
        row->unavailable.setComponentID("unavailable-" + raw);
        row->unavailable.setFont(calloutFont());
        row->unavailable.setTextColour(secondary);
        row->folderSymbol.setColour(secondary);
        row->path.setComponentID("folder-" + raw);
        row->path.setMode(TextBlock::Mode::oneLineMiddleTruncated);
        row->path.setFont(bodyFont());
        row->path.setTextColour(textColour);
        row->defaultButton.setComponentID("default-" + raw);
        row->defaultButton.onClick = [this, component] { model_->useDefaultFolder(component); };
        row->chooseButton.setComponentID("choose-" + raw);
        row->chooseButton.onClick = [this, component] { model_->chooseFolder(component); };
        row->version.setComponentID("version-" + raw);
        row->version.setFont(calloutFont());
        row->version.setTextColour(secondary);
        row->hintSymbol.setColour(orange);
        row->hint.setComponentID("hint-" + raw);
        row->hint.setText(text(folderHint(component)));
        row->hint.setFont(calloutFont());
        row->hint.setTextColour(orange);
        // Children start out hidden; layoutRow() turns on those the row needs. A control added to
        // Row belongs in this list and also in the one in layout() that hides the rows.
        for (juce::Component* child : std::initializer_list<juce::Component*>{
                 &row->toggle, &row->detail, &row->unavailable, &row->folderSymbol, &row->path, &row->defaultButton,
                 &row->chooseButton, &row->version, &row->hintSymbol, &row->hint})
            addChildComponent(child);
        rows_.push_back(std::move(row));
    }

    setUpToggle(olderCopiesToggle_, "Remove older copies of Ostrel 91 from the other folders", textColour);
    olderCopiesToggle_.setComponentID("older-copies");
    // Writes the option straight into the model; refresh() reads it back from there, so the toggle
    // holds no state of its own that matters.
    olderCopiesToggle_.onClick = [this] { model_->removeOtherCopies = olderCopiesToggle_.getToggleState(); };
    addChildComponent(olderCopiesToggle_);
    olderCopiesPaths_.setComponentID("older-copies-paths");
    olderCopiesPaths_.setFont(calloutFont());
    olderCopiesPaths_.setTextColour(secondary);
    addChildComponent(olderCopiesPaths_);

    dawSymbol_.setColour(textColour);
    addChildComponent(dawSymbol_);
    dawWarning_.setComponentID("daw-warning");
    dawWarning_.setFont(calloutFont());
    dawWarning_.setTextColour(textColour);
    addChildComponent(dawWarning_);

    failureSymbol_.setColour(red);
    addChildComponent(failureSymbol_);
    failure_.setComponentID("failure");
    failure_.setFont(bodyFont());
    failure_.setTextColour(red);
    addChildComponent(failure_);
    spinner_ = std::make_unique<Spinner>();
    spinner_->setComponentID("spinner");
    addChildComponent(*spinner_);
    status_.setComponentID("status");
    status_.setFont(calloutFont());
    status_.setTextColour(secondary);
    addChildComponent(status_);
    installButton_.setComponentID("install");
    // Quit has the same shortcut. The two do not compete, because a JUCE button answers its
    // shortcut only while showing and layout() shows just one of them: Install before the end,
    // Quit in the summary.
    installButton_.addShortcut(juce::KeyPress(juce::KeyPress::returnKey));
    installButton_.onClick = [this] { model_->install(); };
    addChildComponent(installButton_);

    installedSymbol_.setColour(green);
    addChildComponent(installedSymbol_);
    installed_.setComponentID("installed");
    installed_.setText("Installed");
    installed_.setFont(headlineFont());
    installed_.setTextColour(green);
    addChildComponent(installed_);
    restartNote_.setComponentID("restart-note");
    restartNote_.setText("Restart your DAW or let it rescan its plug-ins: Ostrel 91 appears among the reverb effects. "
                         "The application's Help menu holds the guide in Czech and English.");
    restartNote_.setFont(calloutFont());
    restartNote_.setTextColour(secondary);
    addChildComponent(restartNote_);
    openButton_.setComponentID("open");
    openButton_.onClick = [this] { openApplication(); };
    addChildComponent(openButton_);
    quitButton_.setComponentID("quit");
    quitButton_.addShortcut(juce::KeyPress(juce::KeyPress::returnKey));
    quitButton_.onClick = [this] {
        // An empty callback is allowed and makes the button do nothing.
        if (quit_)
            quit_();
    };
    addChildComponent(quitButton_);

    // The model announces a change before it happens: read it once the change is made.
    modelChanges_ = model_->objectWillChange().connect([this] { triggerAsyncUpdate(); });
    // Gives the view its first size. The height callback cannot be assigned yet at this point, so
    // the owner has to read the initial height itself.
    refresh();
}

// The order matters. Dropping the subscription first means no new update can be queued after the
// pending one is cancelled. The look-and-feel is detached last because it is a member, destroyed
// before the juce::Component base that would still refer to it.
InstallerView::~InstallerView()
{
    modelChanges_.reset();
    cancelPendingUpdate();
    setLookAndFeel(nullptr);
}

// Copies the complete model state instead of tracking what changed, so it can be called at any
// time on the message thread and repeated calls give the same result.
int InstallerView::refresh()
{
    // A direct call does the work of an update still in the queue, so that one is dropped.
    cancelPendingUpdate();
    const auto& m = *model_;
    const auto& engine = m.installer();
    const bool installing = m.isInstalling();
    const bool done = m.phase->kind == InstallerModel::Phase::Kind::done;

    subtitle_.setText(text(
        fmt::format("Editor and librarian for the Lexicon VOR 91, and the Ostrel 91 plug-in for your DAW. Version {}.",
                    engine.payloadVersion())));

    for (auto& row : rows_) {
        const auto component = row->component;
        const bool selected = m.selected->contains(component);
        // Without dontSendNotification, setting the toggle from the model would run its click
        // handler and write back into the model.
        row->toggle.setToggleState(selected, juce::dontSendNotification);
        row->toggle.setEnabled(!installing && isAvailable(component));
        const auto folder = m.folder(component);
        row->path.setText(text(folder.string()));
        row->defaultButton.setEnabled(!installing);
        row->chooseButton.setEnabled(!installing);
        // Looked up only for selected components; for others the text becomes empty, and
        // layoutRow() then leaves the line out.
        const auto version = selected ? m.installedVersion(component) : std::nullopt;
        row->version.setText(version ? text(fmt::format("Replaces the installed version {}.", *version)) : "");
    }

    // The summary shows no older copies, so the model is not asked for them once the install is
    // done. The same holds for the running workstations below.
    const auto older = done ? std::vector<fs::path>{} : m.olderCopies();
    juce::StringArray olderPaths;
    for (const auto& path : older)
        olderPaths.add(text(path.string()));
    // One path per line. With no paths the text is empty, which makes layout() skip both this
    // block and its toggle.
    olderCopiesPaths_.setText(olderPaths.joinIntoString("\n"));
    olderCopiesToggle_.setToggleState(*m.removeOtherCopies, juce::dontSendNotification);
    olderCopiesToggle_.setEnabled(!installing);

    const auto daws = done ? std::vector<std::string>{} : engine.runningDAWNames();
    if (daws.size() == 1) {
        dawWarning_.setText(text(daws[0] +
                                 " is running. It keeps the plug-in it has loaded; quit it before installing, "
                                 "or restart it afterwards."));
    } else if (daws.size() > 1) {
        // Names are joined with commas: "A" and "B" become "A, B are running."
        dawWarning_.setText(text(fmt::format("{} are running. They keep the plug-in they have loaded; quit them before "
                                             "installing, or restart them afterwards.",
                                             fmt::join(daws, ", "))));
    } else {
        // Clearing the text is what hides the warning once the last workstation has quit.
        dawWarning_.setText({});
    }

    // Failure and status have separate blocks, and layout() shows the one that matches the phase.
    // A finished install also lands in the default case, but the summary does not show that text.
    switch (m.phase->kind) {
    case InstallerModel::Phase::Kind::failed: failure_.setText(text(m.phase->text)); break;
    case InstallerModel::Phase::Kind::installing: status_.setText(text(m.phase->text)); break;
    default: status_.setText(text(m.neededSizeText()));
    }
    // Progress text is held to one line, so a long path cannot change the height of the bar, and
    // with it the window, while files are being installed.
    status_.setMode(installing ? TextBlock::Mode::oneLineMiddleTruncated : TextBlock::Mode::wrapping);
    installButton_.setEnabled(!installing && !m.selected->empty());

    // Has to come before layout(), which measures and places these editors.
    updateReportLines(done ? m.phase->report.lines : std::vector<std::string>{});

    const int height = layout();
    // The width test catches the first call, when the component has no size yet. The height is
    // stored before the callback runs, so a callback that calls refresh() again finds nothing
    // changed and the recursion ends there.
    if (height != preferredHeight_ || getWidth() != contentWidth) {
        preferredHeight_ = height;
        setSize(contentWidth, height);
        if (onPreferredHeightChange)
            onPreferredHeightChange();
    }
    // The group label, box and divider are painted by this component itself, so moving them needs
    // a repaint even when no child has changed.
    repaint();
    return height;
}

// Shows each report line in a read-only text editor, so that the user can select and copy it.
void InstallerView::updateReportLines(const std::vector<std::string>& lines)
{
    // Unchanged lines keep their editors, so a later refresh does not throw away a selection the
    // user has made. Two empty lists count as equal too.
    if (reportLines_.size() == lines.size()) {
        bool same = true;
        for (size_t i = 0; i < lines.size(); ++i)
            same = same && reportLines_[i]->getText() == text(lines[i]);
        if (same)
            return;
    }
    reportLines_.clear();
    const auto textColour = findColour(juce::Label::textColourId);
    for (size_t i = 0; i < lines.size(); ++i) {
        auto editor = std::make_unique<juce::TextEditor>();
        editor->setComponentID("report-" + juce::String(int(i)));
        editor->setMultiLine(true, true);
        editor->setReadOnly(true);
        editor->setCaretVisible(false);
        editor->setScrollbarsShown(false);
        editor->setPopupMenuEnabled(true);
        // With no indent, border or visible outline the text lines up with the labels around it.
        editor->setIndents(0, 0);
        editor->setBorder(juce::BorderSize<int>(0));
        editor->setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        editor->setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        editor->setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
        // Colour and font apply to text inserted afterwards, so both are set before setText().
        editor->setColour(juce::TextEditor::textColourId, textColour);
        editor->setFont(calloutFont());
        editor->setText(text(lines[i]), false);
        addChildComponent(*editor);
        reportLines_.push_back(std::move(editor));
    }
}

// Places one row with its top at y and returns the y just below it. It reads texts that refresh()
// has set, and expects layout() to have hidden the row's controls beforehand.
int InstallerView::layoutRow(Row& row, int x, int y, int width)
{
    const auto component = row.component;
    const bool selected = model_->selected->contains(component);
    const bool available = isAvailable(component);
    const int textWidth = width - toggleTextIndent;

    row.toggle.setVisible(true);
    // Only as wide as the title needs, so a click in the empty space to its right does not flip
    // it.
    row.toggle.setBounds(
        x, y, juce::jmin(width, juce::Font(15.0f).getStringWidth(row.toggle.getButtonText()) + toggleTextIndent + 8),
        toggleHeight);
    y += toggleHeight + 2;
    row.detail.setVisible(true);
    const int detailHeight = row.detail.heightForWidth(textWidth);
    row.detail.setBounds(x + toggleTextIndent, y, textWidth, detailHeight);
    y += detailHeight;

    row.unavailable.setVisible(!available);
    if (!available) {
        y += 4;
        const int h = row.unavailable.heightForWidth(textWidth);
        row.unavailable.setBounds(x + toggleTextIndent, y, textWidth, h);
        y += h;
    }

    const bool showFolder = selected;
    // Compares the displayed path with the default folder as text, so the button appears only when
    // it would change something.
    const bool showDefault =
        showFolder &&
        row.path.getText() != text(defaultFolder(component, model_->installer().locations().home).string());
    const bool showVersion = showFolder && row.version.getText().isNotEmpty();
    const bool showHint = showFolder && !model_->isStandardFolder(component);
    for (juce::Component* child :
         std::initializer_list<juce::Component*>{&row.folderSymbol, &row.path, &row.chooseButton})
        child->setVisible(showFolder);
    row.defaultButton.setVisible(showDefault);
    row.version.setVisible(showVersion);
    row.hintSymbol.setVisible(showHint);
    row.hint.setVisible(showHint);
    // A row that is not selected ends below its description, or below the notice that it is
    // unavailable.
    if (!showFolder)
        return y;

    const int indent = x + 20;
    const int lineWidth = x + width - indent;
    y += 4;
    // The right edge of the free space. Buttons are placed from right to left and each moves it:
    // starting at 602, a 70 wide Choose button begins at 532 and leaves 524. The path gets what
    // remains, so it grows when Default is hidden.
    int right = indent + lineWidth;
    const int chooseWidth = buttonWidth(row.chooseButton);
    row.chooseButton.setBounds(right - chooseWidth, y, chooseWidth, buttonHeight);
    right -= chooseWidth + 8;
    if (showDefault) {
        const int defaultWidth = buttonWidth(row.defaultButton);
        row.defaultButton.setBounds(right - defaultWidth, y, defaultWidth, buttonHeight);
        right -= defaultWidth + 8;
    }
    row.folderSymbol.setBounds(indent, y + (buttonHeight - 16) / 2, 16, 16);
    const int pathX = indent + 16 + 8;
    // The path is in one-line mode, where the height does not depend on the width, so a negative
    // width does no harm here. The bounds below limit it to zero.
    const int pathHeight = row.path.heightForWidth(right - pathX);
    row.path.setBounds(pathX, y + (buttonHeight - pathHeight) / 2, juce::jmax(0, right - pathX), pathHeight);
    y += buttonHeight;

    if (showVersion) {
        y += 4;
        const int h = row.version.heightForWidth(lineWidth);
        row.version.setBounds(indent, y, lineWidth, h);
        y += h;
    }
    if (showHint) {
        y += 4;
        // The text starts 20 pixels in, after the 14 pixel symbol and a gap of 6, and wraps beside
        // the symbol, not under it.
        const int hintX = indent + 14 + 6;
        const int h = row.hint.heightForWidth(indent + lineWidth - hintX);
        row.hintSymbol.setBounds(indent, y + 1, 14, 14);
        row.hint.setBounds(hintX, y, indent + lineWidth - hintX, h);
        y += h;
    }
    return y;
}

// Walks down the column with y as the running top edge and returns the total height including the
// bottom padding. It sets bounds and visibility but not the view's own size; refresh() does that
// with the result.
int InstallerView::layout()
{
    const auto& m = *model_;
    const bool done = m.phase->kind == InstallerModel::Phase::Kind::done;
    const int x = padding;
    const int width = contentWidth - 2 * padding;
    int y = padding;

    // Header: the emblem, then the title and the line below it.
    icon_.setBounds(x, y, 64, 64);
    const int textX = x + 64 + 14;
    const int textWidth = x + width - textX;
    const int titleHeight = title_.heightForWidth(textWidth);
    title_.setBounds(textX, y, textWidth, titleHeight);
    const int subtitleHeight = subtitle_.heightForWidth(textWidth);
    subtitle_.setBounds(textX, y + titleHeight + 4, textWidth, subtitleHeight);
    // The taller of emblem and text decides: texts of 22 + 4 + 28 = 54 still take 64, while 22 + 4
    // + 42 = 68 push the content down.
    y += juce::jmax(64, titleHeight + 4 + subtitleHeight) + 16;

    // The main part and the summary are never shown together.
    for (auto& row : rows_)
        for (juce::Component* child : std::initializer_list<juce::Component*>{
                 &row->toggle, &row->detail, &row->unavailable, &row->folderSymbol, &row->path, &row->defaultButton,
                 &row->chooseButton, &row->version, &row->hintSymbol, &row->hint})
            child->setVisible(false);
    // From here on a control is visible only if a later step places it. One left out of these
    // lists would stay on screen after the phase changes.
    for (juce::Component* child : std::initializer_list<juce::Component*>{
             &olderCopiesToggle_, &olderCopiesPaths_, &dawSymbol_, &dawWarning_, &failureSymbol_, &failure_,
             spinner_.get(), &status_, &installButton_, &installedSymbol_, &installed_, &restartNote_, &openButton_,
             &quitButton_})
        child->setVisible(false);
    for (auto& line : reportLines_)
        line->setVisible(false);
    // Empty rectangles and -1 tell paint() to draw nothing; the summary leaves them that way.
    groupLabel_ = {};
    groupBox_ = {};
    dividerY_ = -1;

    if (done) {
        installedSymbol_.setVisible(true);
        installedSymbol_.setBounds(x, y, 18, 18);
        installed_.setVisible(true);
        installed_.setBounds(x + 24, y, width - 24, 18);
        y += 18 + 12;
        for (auto& line : reportLines_) {
            // The editor wraps long paths its own way: ask it at this width.
            line->setBounds(x, y, width, 1000);
            // The 1000 pixel height set just before is only room to measure in; the real height
            // follows once the wrapped text is known, with 2 pixels to spare.
            const auto h = line->getTextHeight() + 2;
            line->setVisible(true);
            line->setBounds(x, y, width, h);
            y += h + 6;
        }
        // Takes back the gap after the last line, so the note follows at the same distance of 12
        // with or without a report.
        if (!reportLines_.empty())
            y -= 6;
        y += 12;
        const int noteHeight = restartNote_.heightForWidth(width);
        restartNote_.setVisible(true);
        restartNote_.setBounds(x, y, width, noteHeight);
        y += noteHeight + 12;
        // Opening makes sense only if the report names an installed application; otherwise Quit
        // stands alone on the right.
        if (m.phase->report.application) {
            openButton_.setVisible(true);
            openButton_.setBounds(x, y, buttonWidth(openButton_), buttonHeight + 4);
        }
        quitButton_.setVisible(true);
        const int quitWidth = juce::jmax(80, buttonWidth(quitButton_));
        quitButton_.setBounds(x + width - quitWidth, y, quitWidth, buttonHeight + 4);
        y += buttonHeight + 4;
        return y + padding;
    }

    // The "Install" group: its label, then a box with one row per component.
    groupLabel_ = {x, y, width, 18};
    y += 18 + 6;
    const int boxTop = y;
    const int inner = 6 + 8;
    y += inner;
    for (size_t i = 0; i < rows_.size(); ++i) {
        y = layoutRow(*rows_[i], x + inner, y, width - 2 * inner);
        if (i + 1 < rows_.size()) {
            y += 14;
            // The first component is set apart from the rest by a line with 14 pixels on either
            // side. Other neighbours get a plain gap of 14.
            if (i == 0) {
                dividerY_ = y;
                y += 1 + 14;
            }
        }
    }
    y += inner;
    // Known only now, because the rows decide how tall the box is.
    groupBox_ = {x, boxTop, width, y - boxTop};
    y += 16;

    if (olderCopiesPaths_.getText().isNotEmpty()) {
        olderCopiesToggle_.setVisible(true);
        olderCopiesToggle_.setBounds(
            x, y, juce::jmin(width, juce::Font(15.0f).getStringWidth(olderCopiesToggle_.getButtonText()) + 35),
            toggleHeight);
        y += toggleHeight + 2;
        const int h = olderCopiesPaths_.heightForWidth(width - toggleTextIndent);
        olderCopiesPaths_.setVisible(true);
        olderCopiesPaths_.setBounds(x + toggleTextIndent, y, width - toggleTextIndent, h);
        y += h + 16;
    }

    if (dawWarning_.getText().isNotEmpty()) {
        const int h = dawWarning_.heightForWidth(width - 22);
        dawSymbol_.setVisible(true);
        dawSymbol_.setBounds(x, y, 16, 16);
        dawWarning_.setVisible(true);
        dawWarning_.setBounds(x + 22, y, width - 22, h);
        y += h + 16;
    }

    // The bar: the error, the progress or the size, and the Install button on the right.
    const int installWidth = juce::jmax(90, buttonWidth(installButton_));
    // With the minimum button width of 90 this leaves 592 - 90 - 12 = 490 pixels for the text.
    const int barTextWidth = width - installWidth - 12;
    int barHeight = buttonHeight + 4;
    switch (m.phase->kind) {
    case InstallerModel::Phase::Kind::failed: {
        const int h = failure_.heightForWidth(barTextWidth - 24);
        // A long error makes the bar taller and everything in it is centred on the new height: a
        // text of 42 raises it from 28 to 42, and the button moves down by 7.
        barHeight = juce::jmax(barHeight, h);
        failureSymbol_.setVisible(true);
        failureSymbol_.setBounds(x, y + (barHeight - 16) / 2, 16, 16);
        failure_.setVisible(true);
        failure_.setBounds(x + 24, y + (barHeight - h) / 2, barTextWidth - 24, h);
        break;
    }
    case InstallerModel::Phase::Kind::installing: {
        spinner_->setVisible(true);
        spinner_->setBounds(x, y + (barHeight - 16) / 2, 16, 16);
        const int h = status_.heightForWidth(barTextWidth - 28);
        status_.setVisible(true);
        status_.setBounds(x + 28, y + (barHeight - h) / 2, barTextWidth - 28, h);
        break;
    }
    default: {
        const int h = status_.heightForWidth(barTextWidth);
        status_.setVisible(true);
        status_.setBounds(x, y + (barHeight - h) / 2, barTextWidth, h);
    }
    }
    installButton_.setVisible(true);
    installButton_.setBounds(x + width - installWidth, y + (barHeight - buttonHeight - 4) / 2, installWidth,
                             buttonHeight + 4);
    y += barHeight;
    return y + padding;
}

void InstallerView::paint(juce::Graphics& g)
{
    g.fillAll(findColour(juce::ResizableWindow::backgroundColourId));
    const auto textColour = findColour(juce::Label::textColourId);
    if (!groupLabel_.isEmpty()) {
        g.setColour(textColour);
        g.setFont(headlineFont());
        g.drawText("Install", groupLabel_, juce::Justification::centredLeft, false);
    }
    if (!groupBox_.isEmpty()) {
        g.setColour(textColour.withAlpha(0.04f));
        g.fillRoundedRectangle(groupBox_.toFloat(), 6.0f);
        g.setColour(textColour.withAlpha(0.14f));
        // The half pixel inset puts the one pixel line exactly on the pixel grid, so it stays
        // sharp.
        g.drawRoundedRectangle(groupBox_.toFloat().reduced(0.5f), 6.0f, 1.0f);
    }
    if (dividerY_ >= 0) {
        g.setColour(textColour.withAlpha(0.14f));
        // The 14 pixels on each side match the inset of the rows in layout().
        g.fillRect(groupBox_.getX() + 14, dividerY_, groupBox_.getWidth() - 28, 1);
    }
}

void InstallerView::openApplication()
{
    if (const auto& application = model_->phase->report.application)
        model_->installer().openApplication(*application);
    // The installer ends whether or not there was an application to open. The call comes last, so
    // nothing here touches the view if the callback destroys it.
    if (quit_)
        quit_();
}

} // namespace ostrel
