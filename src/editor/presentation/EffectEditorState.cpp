/*
 * Keeps the Edit page's mode and page number in step with the settings and the window's view mode.
 * Pro needs two things at once, the window's Expert mode and the stored text "expert", so both
 * sources are watched. Whichever change completes the pair sets expertHasMaterialized, and nothing
 * here clears it again. Choices made on the page are published first and then written to the
 * settings.
 */
#include "editor/presentation/EffectEditorState.h"

#include "editor/presentation/CantorelPresentationModel.h"
#include "platform/UserDefaults.h"

#include <algorithm>

namespace ostrel {
namespace {

int storedPage(const UserDefaults& defaults)
{
    // Clamped while still 64 bits wide, so a huge stored number becomes page 2 instead of wrapping
    // in the cast to int: 7 gives 2, -1 gives 0.
    const auto stored = defaults.integerValue(EffectEditorState::pageKey);
    return stored ? int(std::clamp<int64_t>(*stored, 0, 2)) : 0;
}

} // namespace

EffectEditorState::EffectEditorState(UserDefaults& defaults, CantorelPresentationModel& presentation)
    : page(this, storedPage(defaults)),
      preferredEditModeRaw(this, defaults.stringValue(cantorelDetailModeKey, std::string(rawValue(CantorelDetailMode::simple)))),
      expertHasMaterialized(this, false), defaults_(defaults), presentation_(presentation)
{
    // Set in the body because presentation_, which isProModeActive() reads, is initialised after
    // this field.
    expertHasMaterialized = isProModeActive();
    defaultsChanged_ = defaults_.onChange([this](const std::string& key) {
        if (key != cantorelDetailModeKey)
            return;
        const auto raw = defaults_.stringValue(cantorelDetailModeKey, std::string(rawValue(CantorelDetailMode::simple)));
        // Compared first, so a write of the text already held is not published a second time.
        if (raw != preferredEditModeRaw.get())
            preferredEditModeRaw = raw;
        modeMayHaveChanged();
    });
    // isProModeActive() would not do here, since it reads the mode still in force.
    viewModeChanged_ = presentation_.effectiveViewMode.sink([this](const CantorelViewMode& mode) {
        // Announced before the change: judge by the coming value.
        if (mode == CantorelViewMode::expert && preferredEditModeRaw.get() == "expert" && !expertHasMaterialized.get())
            expertHasMaterialized = true;
    });
}

bool EffectEditorState::isProModeActive() const
{
    return presentation_.effectiveViewMode.get() == CantorelViewMode::expert && preferredEditModeRaw.get() == "expert";
}

CantorelDetailMode EffectEditorState::preferredEditMode() const
{
    return cantorelDetailMode(preferredEditModeRaw.get()).value_or(CantorelDetailMode::simple);
}

std::optional<PCM91DisplayFieldScope> EffectEditorState::navigatorScope(bool hasEffect) const
{
    if (!hasEffect)
        return std::nullopt;
    if (!isProModeActive())
        return PCM91DisplayFieldScope::go;
    if (page.get() == 2)
        return std::nullopt;
    return PCM91DisplayFieldScope::pro;
}

void EffectEditorState::openExpert()
{
    // Both are needed: with the stored text still "simple", the Expert view mode alone leaves
    // isProModeActive() false.
    presentation_.setPreferredViewMode(CantorelViewMode::expert);
    selectMode(CantorelDetailMode::expert);
    selectPage(0);
}

void EffectEditorState::selectPage(int value)
{
    const int clamped = std::clamp(value, 0, 2);
    if (page.get() != clamped)
        page = clamped;
    // Written even when the page did not change, so a missing or out-of-range setting is replaced
    // by the clamped number.
    defaults_.set(pageKey, int64_t(clamped));
}

void EffectEditorState::selectMode(CantorelDetailMode mode)
{
    const std::string raw(rawValue(mode));
    if (preferredEditModeRaw.get() != raw)
        preferredEditModeRaw = raw;
    defaults_.set(cantorelDetailModeKey, raw);
    modeMayHaveChanged();
}

void EffectEditorState::serve(const CantorelViewRequest& request, bool hasEffect)
{
    switch (request.kind) {
    case CantorelViewRequest::Kind::effectInfo:
        // A second request closes the popover again; without an effect the request changes
        // nothing.
        if (hasEffect)
            showingEffectInfo = !showingEffectInfo.get();
        break;
    case CantorelViewRequest::Kind::quickLibrary:
        toggleQuickLibrary();
        break;
    }
}

bool EffectEditorState::handleEscape()
{
    if (showingEffectInfo.get()) {
        showingEffectInfo = false;
        return true;
    }
    if (showingQuickLibrary.get()) {
        showingQuickLibrary = false;
        return true;
    }
    return false;
}

void EffectEditorState::modeMayHaveChanged()
{
    if (isProModeActive() && !expertHasMaterialized.get())
        expertHasMaterialized = true;
}

} // namespace ostrel
