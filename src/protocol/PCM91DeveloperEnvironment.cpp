#include "protocol/PCM91DeveloperEnvironment.h"

namespace ostrel::PCM91DeveloperEnvironment {

const std::map<std::string, std::string>& current()
{
    static const std::map<std::string, std::string> none;
    return none;
}

} // namespace ostrel::PCM91DeveloperEnvironment
