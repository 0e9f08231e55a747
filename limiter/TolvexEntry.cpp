// The plug-in entry of Tolvex.so: VSTPluginMain and its alias main.
#include "limiter/Tolvex.h"
#include "platform/vst2/PluginEntry.h"

namespace
{

AudioEffect* createTolvex(audioMasterCallback host)
{
    return new Tolvex(host);
}

} // namespace

VORN_VST2_PLUGIN_ENTRY(createTolvex)
