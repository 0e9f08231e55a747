// A small gain effect on the VST 2 layer, with over-long texts, chunks, events and an editor,
// loaded by the layer's tests through the host harness.
#include "platform/vst2/AudioEffect.h"
#include "platform/vst2/PluginEntry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace
{

constexpr VstInt32 kPrograms = 2;
constexpr VstInt32 kParams = 3;
// The values are the parameter indices the host uses, and they also index the name table in
// getParameterName. Keep the order and kParams in step with both.
enum
{
    kGain,
    kLatency,
    kEvents
};

class TestEditor : public AEffEditor
{
public:
    explicit TestEditor(AudioEffectX* owner) : AEffEditor(owner), fx(owner) {}

    bool getRect(ERect** out) override
    {
        // The order is top, left, bottom, right, so the editor is 300 wide and 120 high. The
        // rectangle is a member because the host receives its address and reads it after the call
        // returns.
        rect = {0, 0, 120, 300};
        *out = &rect;
        return true;
    }
    bool open(void* parent) override
    {
        AEffEditor::open(parent);
        return true;
    }
    // One edit gesture per idle call, as a control drag would send.
    void idle() override
    {
        // Vst2LayerTest expects exactly these four host calls in this order.
        fx->beginEdit(kGain);
        fx->setParameterAutomated(kGain, 0.25f);
        fx->endEdit(kGain);
        fx->updateDisplay();
    }

private:
    AudioEffectX* fx;
    ERect rect{};
};

// The gain is stored per program, and the parameter, chunk and processing methods all reach it
// through curProgram. Several methods write more text than a host buffer holds, or throw, so that
// the tests can watch the layer contain it.
class TestGain : public AudioEffectX
{
public:
    explicit TestGain(audioMasterCallback host) : AudioEffectX(host, kPrograms, kParams)
    {
        setNumInputs(2);
        setNumOutputs(2);
        setUniqueID(0x54477431); // 'TGt1'
        canProcessReplacing();
        canDoubleReplacing(false);
        programsAreChunks();
        // Allocated here so that getSpeakerArrangement has a stereo layout to return before the
        // host has set one.
        allocateArrangement(&inputArrangement, 2);
        allocateArrangement(&outputArrangement, 2);
        std::strcpy(names[0], "First");
        std::strcpy(names[1], "Second");
        // Asks the host during construction; a test expects exactly one such call by the time
        // loading is done.
        updateSampleRate();
        setEditor(new TestEditor(this));
    }

    ~TestGain() override
    {
        deallocateArrangement(&inputArrangement);
        deallocateArrangement(&outputArrangement);
    }

    // One or two channels on each side.
    bool setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output) override
    {
        // Both sides are checked before either is copied, so a refused request such as 4 in and 2
        // out leaves both stored layouts unchanged.
        if (input == nullptr || output == nullptr || input->numChannels < 1 ||
            input->numChannels > 2 || output->numChannels < 1 || output->numChannels > 2)
        {
            return false;
        }
        return matchArrangement(&inputArrangement, input) &&
               matchArrangement(&outputArrangement, output);
    }
    bool getSpeakerArrangement(VstSpeakerArrangement** input,
                               VstSpeakerArrangement** output) override
    {
        *input = inputArrangement;
        *output = outputArrangement;
        // The host receives the effect's own pointers, not copies. The effect keeps ownership and
        // frees them in its destructor.
        return true;
    }

    void processReplacing(float** in, float** out, VstInt32 frames) override
    {
        // setParameter does not clamp, so a test can store -1 and reach this throw through an
        // ordinary process call.
        if (gain[curProgram] < 0.0f)
        {
            throw std::runtime_error("negative gain"); // the layer must keep this inside
        }
        // The default gain of 0.5 gives a factor of 1, and 0.25 halves the signal.
        const float g = gain[curProgram] * 2.0f;
        for (VstInt32 c = 0; c < 2; ++c)
        {
            for (VstInt32 i = 0; i < frames; ++i)
            {
                out[c][i] = in[c][i] * g;
            }
        }
    }

    void setParameter(VstInt32 index, float value) override
    {
        if (index == kGain)
        {
            gain[curProgram] = value;
        }
        else if (index == kLatency)
        {
            // The switch turns on at 0.5, and getParameter then reads back exactly 0 or 1. The
            // delay is set before ioChanged so that a host reading it in response sees the new
            // value.
            latencyOn = value >= 0.5f;
            setInitialDelay(latencyOn ? 32 : 0);
            ioChanged();
        }
    }
    float getParameter(VstInt32 index) override
    {
        return index == kGain      ? gain[curProgram]
               : index == kLatency ? (latencyOn ? 1.0f : 0.0f)
                                   : 0.0f;
    }
    // Writes far more than any host buffer holds; the dispatcher bounds it.
    void getParameterName(VstInt32 index, char* text) override
    {
        static const char* const n[] = {"Gain", "Latency Switch With A Much Longer Name", "Events"};
        // An index out of range leaves the buffer untouched, which is how the tests see the host's
        // own text kept.
        if (index >= 0 && index < kParams)
        {
            std::strcpy(text, n[index]);
        }
    }
    void getParameterLabel(VstInt32 index, char* text) override
    {
        if (index == kGain)
        {
            // Exactly 8 characters, the longest label the tests expect to arrive whole;
            // "samples-long" below arrives as "samples-".
            std::strcpy(text, "decibels");
        }
        else if (index == kLatency)
        {
            std::strcpy(text, "samples-long");
        }
    }
    void getParameterDisplay(VstInt32 index, char* text) override
    {
        if (index == kGain)
        {
            std::snprintf(text, kTextScratch, "%.3f", static_cast<double>(gain[curProgram]));
        }
        else if (index == kLatency)
        {
            std::strcpy(text, latencyOn ? "ON with a long text" : "OFF");
        }
        else if (index == kEvents)
        {
            // The tests read the number of received MIDI events through this display text.
            std::snprintf(text, kTextScratch, "%d", midiEvents);
        }
    }
    bool string2parameter(VstInt32 index, char* text) override
    {
        if (text == nullptr)
        {
            // A null text is a question: can this parameter be set from text? Only the gain can.
            return index == kGain;
        }
        // Compared before the index is looked at, so this text throws for every parameter.
        if (std::strcmp(text, "throw") == 0)
        {
            throw std::runtime_error("refused");
        }
        if (index != kGain)
        {
            return false;
        }
        setParameter(kGain, std::strtof(text, nullptr));
        return true;
    }

    void setProgramName(char* name) override
    {
        // Cuts the name to 63 characters plus the terminator, the size of one row in names.
        std::snprintf(names[curProgram], sizeof(names[0]), "%s", name);
    }
    void getProgramName(char* name) override { std::strcpy(name, names[curProgram]); }
    bool getProgramNameIndexed(VstInt32, VstInt32 index, char* text) override
    {
        if (index < 0 || index >= kPrograms)
        {
            return false;
        }
        std::strcpy(text, names[index]);
        return true;
    }

    // Chunk: the program's gain as a float; the bank: both gains.
    VstInt32 getChunk(void** data, bool isPreset) override
    {
        *data = isPreset ? static_cast<void*>(&gain[curProgram]) : static_cast<void*>(gain);
        // The host gets a pointer to the live gains, so later parameter changes show through it
        // until it takes a copy. The size is 4 bytes for a program and 8 for the bank.
        return isPreset ? sizeof(float) : sizeof(gain);
    }
    VstInt32 setChunk(void* data, VstInt32 size, bool isPreset) override
    {
        const VstInt32 want = isPreset ? sizeof(float) : sizeof(gain);
        // Only the exact size is accepted, which keeps the copy below inside the gain array and
        // leaves the gains alone on a refusal.
        if (size != want)
        {
            return 0;
        }
        std::memcpy(isPreset ? &gain[curProgram] : gain, data, static_cast<size_t>(size));
        return size;
    }

    VstInt32 processEvents(VstEvents* events) override
    {
        for (VstInt32 i = 0; i < events->numEvents; ++i)
        {
            if (events->events[i]->type == kVstMidiType)
            {
                ++midiEvents;
            }
        }
        return 1;
    }

    void resume() override { wantEvents(); }

    bool getEffectName(char* name) override
    {
        std::strcpy(name, "Test Gain Effect With A Name Longer Than Thirty-Two");
        return true;
    }
    bool getVendorString(char* text) override
    {
        // Writes 101 bytes with the terminator, so it needs the layer's larger scratch buffer
        // rather than the host's own.
        std::memset(text, 'v', 100);
        text[100] = '\0';
        return true;
    }
    bool getProductString(char* text) override
    {
        std::strcpy(text, "Test Gain");
        return true;
    }
    VstInt32 getVendorVersion() override { return 1234; }
    VstPlugCategory getPlugCategory() override { return kPlugCategEffect; }
    VstInt32 canDo(char* text) override
    {
        return (std::strcmp(text, "receiveVstMidiEvent") == 0 || std::strcmp(text, "bypass") == 0)
                   ? 1
                   : 0;
    }
    bool setBypass(bool onOff) override
    {
        bypassed = onOff;
        return true;
    }

private:
    VstSpeakerArrangement* inputArrangement = nullptr;
    VstSpeakerArrangement* outputArrangement = nullptr;
    float gain[kPrograms] = {0.5f, 0.5f};
    char names[kPrograms][64] = {};
    bool latencyOn = false;
    bool bypassed = false;
    int midiEvents = 0;
};

AudioEffect* createTestGain(audioMasterCallback host)
{
    return new TestGain(host);
}

} // namespace

// Placed outside the unnamed namespace because the entry points it defines must be visible to the
// host. The tests expect them under the names VSTPluginMain and main.
VORN_VST2_PLUGIN_ENTRY(createTestGain)
