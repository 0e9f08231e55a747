// Plug-in entry: the host's VSTPluginMain (and main) make a TonrakEffect.
#include "pitch/effect/TonrakEffect.h"
#include "platform/vst2/PluginEntry.h"

#include <new>

namespace
{
AudioEffect* createTonrak(audioMasterCallback host)
{
    return new (std::nothrow) TonrakEffect(host);
}
} // namespace

VORN_VST2_PLUGIN_ENTRY(createTonrak)
