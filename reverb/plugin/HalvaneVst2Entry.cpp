// The VST 2 entry of Halvane: JUCE's VST 2 client compiled here under other entry names, with
// our exported entries in front. They answer effGetVendorVersion with the product's own
// version number (major x 100 + minor x 10 + patch: 103 for 1.0.3) and pass every other
// dispatcher call to JUCE's wrapper unchanged.
#include <juce_core/system/juce_TargetPlatform.h>

#define VSTPluginMain halvaneJuceVstEntry
#define main_plugin halvaneJuceVstMain
// JUCE's wrapper labels its second entry "main" with an assembler label; ours takes that name.
#pragma push_macro("asm")
#define asm(label)
#include <juce_audio_plugin_client/juce_audio_plugin_client_VST2.cpp>
#pragma pop_macro("asm")
#undef main_plugin
#undef VSTPluginMain

namespace
{
constexpr juce::int32 vendorVersion = 103;

Vst2::AEffectDispatcherProc juceDispatcher = nullptr;

Vst2::VstIntPtr dispatchWithVendorVersion(Vst2::AEffect* effect, Vst2::VstInt32 opcode,
                                          Vst2::VstInt32 index, Vst2::VstIntPtr value, void* ptr,
                                          float opt)
{
    if (opcode == Vst2::effGetVendorVersion)
        return vendorVersion;
    return juceDispatcher(effect, opcode, index, value, ptr, opt);
}

Vst2::AEffect* entry(Vst2::audioMasterCallback host)
{
    Vst2::AEffect* effect = halvaneJuceVstEntry(host);
    if (effect != nullptr)
    {
        // Every instance shares JUCE's one static dispatcher function.
        juceDispatcher = effect->dispatcher;
        effect->dispatcher = dispatchWithVendorVersion;
    }
    return effect;
}
} // namespace

extern "C" __attribute__((visibility("default"))) Vst2::AEffect*
VSTPluginMain(Vst2::audioMasterCallback host);
extern "C" __attribute__((visibility("default"))) Vst2::AEffect*
VSTPluginMain(Vst2::audioMasterCallback host)
{
    return entry(host);
}

extern "C" __attribute__((visibility("default"))) Vst2::AEffect*
halvaneVstMainEntry(Vst2::audioMasterCallback host) __asm__("main");
extern "C" __attribute__((visibility("default"))) Vst2::AEffect*
halvaneVstMainEntry(Vst2::audioMasterCallback host)
{
    return entry(host);
}
