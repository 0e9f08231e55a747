// Plug-in entry: the host's VSTPluginMain (and main) make a TonrakEffect with its skin editor.
#include "pitch/effect/TonrakEditorSetup.h"
#include "pitch/effect/TonrakEffect.h"
#include "pitch/gui/TnSkin.h"
#include "platform/vst2/PluginEntry.h"

#include <new>

namespace
{
AudioEffect* createTonrak(audioMasterCallback host)
{
    auto* effect = new (std::nothrow) TonrakEffect(host);
    if (effect != nullptr)
        attachTonrakEditor(effect); // without a skin the effect works without an editor
    return effect;
}

// Fonts installed from memory by a skin are removed when the module unloads.
struct FontRemoval
{
    ~FontRemoval() { removeFonts(); }
} fontRemoval;
} // namespace

VORN_VST2_PLUGIN_ENTRY(createTonrak)
