// The body behind a plug-in library's exported entry names.
#include "platform/vst2/PluginEntry.h"

namespace vorn::vst2
{

AEffect* pluginEntry(audioMasterCallback host, EffectFactory factory)
{
    if (host == nullptr || factory == nullptr)
    {
        return nullptr;
    }
    try
    {
        if (host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        {
            return nullptr;
        }
        AudioEffect* effect = factory(host);
        return effect != nullptr ? effect->getAeffect() : nullptr;
    }
    catch (...)
    {
        return nullptr;
    }
}

} // namespace vorn::vst2
