// Entry point of a VST 2 plug-in library: a factory and the two exported entry names.
#pragma once

#include "platform/vst2/AudioEffect.h"

namespace vorn::vst2
{

// Makes the plug-in's effect for a host; may return nullptr.
using EffectFactory = AudioEffect* (*)(audioMasterCallback host);

// What both exported names run: NULL for a missing host or a host that answers 0 to
// audioMasterVersion; otherwise the factory's effect's getAeffect(). No exception leaves it.
AEffect* pluginEntry(audioMasterCallback host, EffectFactory factory);

} // namespace vorn::vst2

// Defines the exported entry "VSTPluginMain" and its alias "main" (an assembler label, since a
// C++ function in a library cannot be named main) calling `factory`. Use it once in the
// plug-in's module and link the module with platform/vst2/exports.map (vorn_vst2_plugin()).
#define VORN_VST2_PLUGIN_ENTRY(factory)                                                            \
    extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(                      \
        audioMasterCallback host)                                                                  \
    {                                                                                              \
        return ::vorn::vst2::pluginEntry(host, factory);                                           \
    }                                                                                              \
    extern "C" __attribute__((visibility("default"))) AEffect* vornVst2MainAlias(                  \
        audioMasterCallback host) __asm__("main");                                                 \
    extern "C" AEffect* vornVst2MainAlias(audioMasterCallback host)                                \
    {                                                                                              \
        return ::vorn::vst2::pluginEntry(host, factory);                                           \
    }
