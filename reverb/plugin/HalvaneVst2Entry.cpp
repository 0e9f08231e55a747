// The VST 2 entry of Halvane: JUCE's VST 2 client compiled here under other entry names, with
// our exported entries in front. Each effect's callbacks go through a small per-instance layer
// that answers effGetVendorVersion with the product's own version number (major x 100 +
// minor x 10 + patch: 103 for 1.0.3), announces as many pins as the current bus layout has
// (stereo at first) and tells the host when that changes, answers process calls while the host
// has the effect suspended with silence, clears every host output the layout leaves out, and
// closes the editor at once even while one of its windows is modal. Every other call goes to
// JUCE's wrapper unchanged.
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

#include <atomic>
#include <cstring>
#include <new>

namespace
{
constexpr juce::int32 vendorVersion = 103;
constexpr int maxModalWindows = 16; // bound on modal windows stacked over one another

// One effect. The AEffect stays JUCE's (hosts see the same pointer in every callback); its
// `object` points here and the callbacks below reach JUCE's wrapper through its public calls.
struct Instance
{
    enum Mains
    {
        neverOn, // the host never switched the effect on; JUCE resumes on the first block
        on,
        off // switched off after being on: process calls answer silence
    };

    JuceVSTWrapper* wrapper = nullptr;
    Vst2::audioMasterCallback host = nullptr;
    std::atomic<int> mains{neverOn};
    bool editorOpen = false; // effEditOpen made an editor that effEditClose has not closed
    // Host outputs the processor writes (the current layout's channel count).
    std::atomic<int> coveredOutputs{0};
};

Instance* instanceOf(Vst2::AEffect* effect)
{
    return static_cast<Instance*>(effect->object);
}

Vst2::VstIntPtr forward(Instance& instance, Vst2::VstInt32 opcode, Vst2::VstInt32 index = 0,
                        Vst2::VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
{
    return instance.wrapper->dispatcher(opcode, {index, value, ptr, opt});
}

// While one of these exists, the thread that made it is JUCE's message thread and JUCE's own
// message thread stands still. An open editor holds one, and the wrapper holds one while it opens
// or closes the editor, but not in effClose: there the editor's hold is the last, and letting it
// go restarts JUCE's thread before the editor's window is destroyed, so that JUCE's thread paints
// the window while the host's thread destroys it.
using HostDrivenLoop = juce::SharedResourcePointer<juce::HostDrivenEventLoop>;

// JUCE's wrapper, asked to close the editor while a window is modal (the About window, a file
// chooser), only ends that window's modal state and keeps the editor until a later timer tick or
// effClose. Ending every modal state first lets the editor go at once; it takes its windows with
// it. Call on the message thread.
void endModalStates()
{
    juce::PopupMenu::dismissAllActiveMenus();
    for (int i = 0; i < maxModalWindows; ++i)
    {
        // JUCE's client headers define Component as juce::Component.
        auto* modal = Component::getCurrentlyModalComponent();
        if (modal == nullptr)
            return;
        modal->exitModalState(0);
    }
}

// Makes numInputs/numOutputs follow the bus layout; tells the host when they changed.
void updatePins(Vst2::AEffect* effect, bool tellHost)
{
    auto& instance = *instanceOf(effect);
    Vst2::VstSpeakerArrangement* in = nullptr;
    Vst2::VstSpeakerArrangement* out = nullptr;
    if (forward(instance, Vst2::effGetSpeakerArrangement, 0, reinterpret_cast<Vst2::VstIntPtr>(&in),
                &out) == 0 ||
        in == nullptr || out == nullptr)
        return;
    instance.coveredOutputs.store(out->numChannels);
    if (effect->numInputs == in->numChannels && effect->numOutputs == out->numChannels)
        return;
    effect->numInputs = in->numChannels;
    effect->numOutputs = out->numChannels;
    if (tellHost && instance.host != nullptr)
        instance.host(effect, Vst2::audioMasterIOChanged, 0, 0, nullptr, 0.0f);
}

Vst2::VstIntPtr dispatch(Vst2::AEffect* effect, Vst2::VstInt32 opcode, Vst2::VstInt32 index,
                         Vst2::VstIntPtr value, void* ptr, float opt)
{
    auto* instance = instanceOf(effect);
    switch (opcode)
    {
    case Vst2::effGetVendorVersion:
        return vendorVersion;
    case Vst2::effEditOpen:
    {
        const auto result = forward(*instance, opcode, index, value, ptr, opt);
        instance->editorOpen = instance->editorOpen || result != 0;
        return result;
    }
    case Vst2::effEditClose:
        // The open editor's hold on the event loop makes this the message thread.
        if (instance->editorOpen)
            endModalStates();
        instance->editorOpen = false;
        return forward(*instance, opcode, index, value, ptr, opt);
    case Vst2::effClose:
    {
        {
            // A host may close the effect with the editor still open: the wrapper deletes it
            // here, now on this thread. The hold ends before the wrapper goes: the last wrapper
            // stops JUCE's thread and shuts JUCE down, which no hold may outlive.
            const HostDrivenLoop loop;
            forward(*instance, opcode, index, value, ptr, opt);
        }
        delete instance->wrapper;
        delete instance;
        return 1;
    }
    case Vst2::effMainsChanged:
    {
        const auto result = forward(*instance, opcode, index, value, ptr, opt);
        if (value != 0)
            instance->mains.store(Instance::on);
        else if (instance->mains.load() == Instance::on)
            instance->mains.store(Instance::off);
        return result;
    }
    case Vst2::effSetSpeakerArrangement:
    {
        // The wrapper sizes its channel tables when it resumes: a layout change while the
        // effect runs is made between a suspend and a resume.
        const bool running = instance->mains.load() == Instance::on;
        if (running)
            forward(*instance, Vst2::effMainsChanged, 0, 0);
        const auto result = forward(*instance, opcode, index, value, ptr, opt);
        if (result != 0)
            updatePins(effect, true);
        if (running)
            forward(*instance, Vst2::effMainsChanged, 0, 1);
        return result;
    }
    default:
        return forward(*instance, opcode, index, value, ptr, opt);
    }
}

template <typename Sample>
void clearOutputs(Sample** outputs, int from, int to, Vst2::VstInt32 samples)
{
    if (outputs == nullptr || samples <= 0)
        return;
    for (int c = from; c < to; ++c)
        if (outputs[c] != nullptr)
            std::memset(outputs[c], 0, static_cast<size_t>(samples) * sizeof(Sample));
}

template <typename Sample, typename Process>
void processWith(Vst2::AEffect* effect, Sample** inputs, Sample** outputs, Vst2::VstInt32 samples,
                 Process process)
{
    auto& instance = *instanceOf(effect);
    if (instance.mains.load(std::memory_order_acquire) == Instance::off)
    {
        clearOutputs(outputs, 0, effect->numOutputs, samples);
        return;
    }
    (instance.wrapper->*process)(inputs, outputs, samples);
    clearOutputs(outputs, instance.coveredOutputs.load(std::memory_order_relaxed),
                 effect->numOutputs, samples);
}

void processReplacing(Vst2::AEffect* effect, float** inputs, float** outputs,
                      Vst2::VstInt32 samples)
{
    processWith(effect, inputs, outputs, samples, &JuceVSTWrapper::processReplacing);
}

void processDoubleReplacing(Vst2::AEffect* effect, double** inputs, double** outputs,
                            Vst2::VstInt32 samples)
{
    processWith(effect, inputs, outputs, samples, &JuceVSTWrapper::processDoubleReplacing);
}

void setParameter(Vst2::AEffect* effect, Vst2::VstInt32 index, float value)
{
    instanceOf(effect)->wrapper->setParameter(index, value);
}

float getParameter(Vst2::AEffect* effect, Vst2::VstInt32 index)
{
    return instanceOf(effect)->wrapper->getParameter(index);
}

Vst2::AEffect* entry(Vst2::audioMasterCallback host)
{
    Vst2::AEffect* effect = halvaneJuceVstEntry(host);
    if (effect == nullptr)
        return nullptr;
    auto* instance = new (std::nothrow) Instance;
    if (instance == nullptr)
        return effect; // JUCE's own callbacks stay in place
    instance->wrapper = static_cast<JuceVSTWrapper*>(effect->object);
    instance->host = host;
    effect->object = instance;
    effect->dispatcher = dispatch;
    effect->processReplacing = processReplacing;
    effect->processDoubleReplacing = processDoubleReplacing;
    effect->setParameter = setParameter;
    effect->getParameter = getParameter;
    // JUCE announces the most channels the bus could take; hosts get the current layout.
    updatePins(effect, false);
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
