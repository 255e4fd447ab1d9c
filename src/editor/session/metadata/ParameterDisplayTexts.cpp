#include "editor/session/metadata/ParameterDisplayTexts.h"

#include <utility>

namespace ostrel {

ParameterDisplayTexts::ParameterDisplayTexts(SessionContext& context, std::function<void()> publish)
    : context_(context), publish_(std::move(publish))
{
}

void ParameterDisplayTexts::valueMoved(uint8_t algorithmID, const PCMParameterKey& key)
{
    memory_.noteValueChange(algorithmID, key);
    shown_.clear();
    schedulePublication();
}

void ParameterDisplayTexts::publishNow()
{
    publicationScheduled_ = false;
    publish_();
}

void ParameterDisplayTexts::schedulePublication()
{
    if (publicationScheduled_)
        return;
    publicationScheduled_ = true;
    context_.after(publicationThrottle, [this] { publishNow(); });
}

} // namespace ostrel
