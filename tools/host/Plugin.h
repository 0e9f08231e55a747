// A VST 2 plug-in loaded from a shared object as a host loads it, with a recording host callback.
#pragma once

#include "platform/vst2/VstAbi.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vorn::host
{

// What the host answers when the plug-in asks.
struct HostConfig
{
    VstIntPtr version = 2400; // audioMasterVersion; 0 makes a well-behaved entry refuse
    float sampleRate = 48000.0f;
    VstInt32 blockSize = 512;
    std::string vendor = "Vorn";
    std::string product = "vsthost";
    VstInt32 vendorVersion = 1000;
};

// One host callback as the plug-in sent it. text holds the capability for audioMasterCanDo.
struct HostCall
{
    VstInt32 opcode = 0;
    VstInt32 index = 0;
    VstIntPtr value = 0;
    float opt = 0.0f;
    std::string text;
};

// A text the plug-in wrote into a host buffer of kTextBuffer bytes. The buffer starts with the
// given initial text and a terminator, the rest is filled with kCanary, so a test sees how far
// the plug-in wrote.
struct TextReply
{
    static constexpr std::size_t kTextBuffer = 512;
    static constexpr char kCanary = '\x7f';
    std::string text;        // up to the first terminator
    bool terminated = false; // a terminator was found in the buffer
    std::size_t extent = 0;  // one past the last byte that differs from the initial fill
    VstIntPtr result = 0;    // the dispatcher's answer
};

class Plugin
{
public:
    // Loads the library (dlopen), finds "VSTPluginMain" (else "main") and calls it with the
    // recording callback. Returns nullptr with *error set when the library, the entry or the
    // effect is missing (a plug-in that answers a version-0 host with NULL gives "no effect").
    static std::unique_ptr<Plugin> load(const std::string& path, const HostConfig& config = {},
                                        std::string* error = nullptr);
    // Starts a plug-in whose entry is linked into this process (tests that need to reach the
    // plug-in's own window layer), exactly as load does after dlsym.
    static std::unique_ptr<Plugin> fromEntry(VstPluginEntryProc entry,
                                             const HostConfig& config = {},
                                             std::string* error = nullptr);
    // Suspends the effect if resumed, sends effClose and unloads the library.
    ~Plugin();

    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    AEffect* effect() const { return aeffect; }
    const HostConfig& config() const { return hostConfig; }
    const std::string& path() const { return libraryPath; }

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);
    TextReply queryText(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                        const std::string& initial = std::string());

    // Identity.
    std::string effectName() { return queryText(effGetEffectName).text; }
    std::string vendorString() { return queryText(effGetVendorString).text; }
    std::string productString() { return queryText(effGetProductString).text; }
    VstInt32 vendorVersion() { return static_cast<VstInt32>(dispatch(effGetVendorVersion)); }
    VstInt32 category() { return static_cast<VstInt32>(dispatch(effGetPlugCategory)); }
    VstInt32 canDo(const std::string& capability);

    // Programs.
    VstInt32 program() { return static_cast<VstInt32>(dispatch(effGetProgram)); }
    void setProgram(VstInt32 program) { dispatch(effSetProgram, 0, program); }
    std::string programName() { return queryText(effGetProgramName).text; }
    void setProgramName(const std::string& name);
    std::string programNameIndexed(VstInt32 program)
    {
        return queryText(effGetProgramNameIndexed, program, 0).text;
    }

    // Parameters.
    std::string paramName(VstInt32 index) { return queryText(effGetParamName, index).text; }
    std::string paramLabel(VstInt32 index) { return queryText(effGetParamLabel, index).text; }
    std::string paramDisplay(VstInt32 index) { return queryText(effGetParamDisplay, index).text; }
    float getParameter(VstInt32 index);
    void setParameter(VstInt32 index, float value);
    // Index of the parameter whose name matches exactly, else ignoring case, else -1.
    VstInt32 findParameter(const std::string& name);
    bool string2parameter(VstInt32 index, const std::string& text);

    // Set-up and state. latency() reads AEffect.initialDelay now.
    void setSampleRate(float rate);
    void setBlockSize(VstInt32 size);
    void resume();
    void suspend();
    bool resumed() const { return isResumed; }
    VstInt32 latency() const { return aeffect->initialDelay; }
    float sampleRate() const { return currentRate; }
    VstInt32 blockSize() const { return currentBlock; }
    std::vector<std::uint8_t> getChunk(bool preset);
    VstIntPtr setChunk(const std::vector<std::uint8_t>& data, bool preset);
    // effSetSpeakerArrangement with plain arrangements of these channel counts (type mono,
    // stereo or user-defined). Returns the plug-in's answer (1 accepted).
    VstIntPtr setSpeakerArrangement(VstInt32 inputs, VstInt32 outputs);
    // effGetSpeakerArrangement: the channel counts of the plug-in's arrangements, or false.
    bool getSpeakerArrangement(VstInt32* inputs, VstInt32* outputs);
    // effProcessEvents with these MIDI events (types and sizes filled in). Returns the answer.
    VstIntPtr sendMidi(const std::vector<VstMidiEvent>& events);

    // Editor: effEditGetRect (false when the plug-in gives no rectangle), effEditOpen with the
    // parent's native window id, effEditIdle, effEditClose.
    bool editorRect(ERect* rect);
    VstIntPtr openEditor(void* parent) { return dispatch(effEditOpen, 0, 0, parent); }
    void idleEditor() { dispatch(effEditIdle); }
    void closeEditor() { dispatch(effEditClose); }

    // Recorded host callbacks (thread-safe).
    std::vector<HostCall> calls() const;
    std::size_t countCalls(VstInt32 opcode) const;
    void clearCalls();

    // The callback handed to the entry; public so tests can call it as a plug-in would.
    static VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                  void* ptr, float opt);

private:
    Plugin() = default;
    static std::unique_ptr<Plugin> start(std::unique_ptr<Plugin> plugin, VstPluginEntryProc entry,
                                         std::string* error);
    VstIntPtr answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

    void* library = nullptr;
    AEffect* aeffect = nullptr;
    HostConfig hostConfig;
    std::string libraryPath;
    float currentRate = 0.0f;
    VstInt32 currentBlock = 0;
    bool isResumed = false;
    mutable std::mutex callsLock;
    std::vector<HostCall> recorded;
    std::vector<std::uint8_t> eventStorage;
};

// Four-character code as text ("TlVx"), with non-printing bytes as '?'.
std::string fourCharCode(VstInt32 id);

} // namespace vorn::host
