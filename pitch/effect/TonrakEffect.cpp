// The pitch-correction effect.
#include "pitch/effect/TonrakEffect.h"

#include "pitch/effect/ScaleDialog.h"
#include "pitch/framework/TnEffectCommand.h"
#include "pitch/framework/TnLogRangeParam.h"
#include "pitch/framework/TnRangeParam.h"
#include "pitch/framework/TnSwitchParam.h"
#include "pitch/gui/TnEditor.h"
#include "pitch/gui/TnEditorWindow.h"

#include <cmath>
#include <cstring>
#include <new>
#include <xmmintrin.h>

namespace
{
// Maps the host's parameters onto a pitch engine and runs audio through it in stretches cut at
// MIDI events. The table below drives addParameters, and its row order gives the parameter
// indexes. allParametersChanged converts the plain values to engine units and passes on the whole
// set. Host MIDI waits in the queue from processEvents until the process loop reaches its sample,
// and midiEvent turns it into engine calls. An accepted sample rate sets up engine and queue, then
// resets them and pushes the parameters again.
enum class Kind
{
    Range,
    LogRange,
    Switch
};

// One row of the parameter table. Rows must stay in the order of TonrakEffect::Parameter, because
// the code looks parameters up by that index. Minimum, maximum and default are in the unit shown
// to the user, not in 0..1.
struct ParamSpec
{
    const char* id;
    const char* displayName;
    const char* label;
    Kind kind;
    double min;
    double max;
    // Number of intervals between min and max: 70 over -80..-10 dB makes 1 dB each, 99 over
    // 0.1..10 Hz makes 0.1 Hz. Only the Range kind reads it.
    int steps;
    double defaultValue;
    int decimals;
};

// clang-format off
constexpr ParamSpec kParams[TonrakEffect::kParameters] = {
    {"MinFreq",  "Min Freq",   "Hz",    Kind::LogRange, 40,   2000, 0,   40,   0},
    {"MaxFreq",  "Max Freq",   "Hz",    Kind::LogRange, 40,   2000, 0,   2000, 0},
    {"Gate",     "Gate",       "dB",    Kind::Range,    -80,  -10,  70,  -50,  0},
    {"Speed",    "Speed",      "",      Kind::Range,    1,    20,   19,  4,    0},
    {"CorThrsh", "Threshold",  "cents", Kind::Range,    5,    600,  119, 100,  0},
    {"CorAmt",   "Amount",     "%",     Kind::Range,    0,    100,  100, 100,  0},
    {"CorAtk",   "Attack",     "ms",    Kind::Range,    1,    300,  299, 150,  0},
    {"CorRel",   "Release",    "ms",    Kind::Range,    1,    300,  299, 150,  0},
    {"Note00",   "",           "",      Kind::Switch,   0,    1,    0,   1,    0},
    {"Note01",   "",           "",      Kind::Switch,   0,    1,    0,   1,    0},
    {"Note02",   "",           "",      Kind::Switch,   0,    1,    0,   1,    0},
    {"Note03",   "",           "",      Kind::Switch,   0,    1,    0,   1,    0},
    {"Note04",   "",           "",      Kind::Switch,   0,    1,    0,   1,    0},
    {"Note05",   "",           "",      Kind::Switch,   0,    1,    0,   1,    0},
    {"Note06",   "",           "",      Kind::Switch,   0,    1,    0,   1,    0},
    {"Note07",   "",           "",      Kind::Switch,   0,    1,    0,   1,    0},
    {"Note08",   "",           "",      Kind::Switch,   0,    1,    0,   1,    0},
    {"Note09",   "",           "",      Kind::Switch,   0,    1,    0,   1,    0},
    {"Note10",   "",           "",      Kind::Switch,   0,    1,    0,   1,    0},
    {"Note11",   "",           "",      Kind::Switch,   0,    1,    0,   1,    0},
    {"MidiMode", "Midi Mode",  "",      Kind::Switch,   0,    1,    0,   0,    0},
    {"BendAmt",  "Pitch Bend", "cents", Kind::Range,    0,    200,  100, 0,    0},
    {"VibAmt",   "Vibrato",    "cents", Kind::Range,    0,    200,  100, 0,    0},
    {"VibSpeed", "Vib Speed",  "Hz",    Kind::Range,    0.1,  10,   99,  1,    1},
    {"Calib",    "Calibrate",  "Hz",    Kind::Range,    430,  450,  20,  440,  0},
};
// clang-format on

constexpr VstInt32 fourCharacters(const char (&text)[5])
{
    // The first character lands in the top byte, so "ABCD" becomes 0x41424344.
    return static_cast<VstInt32>(
        (static_cast<std::uint32_t>(text[0]) << 24) | (static_cast<std::uint32_t>(text[1]) << 16) |
        (static_cast<std::uint32_t>(text[2]) << 8) | static_cast<std::uint32_t>(text[3]));
}

constexpr double kLowestRate = 8000.0;
constexpr double kHighestRate = 768000.0;

// Flush-to-zero and denormals-are-zero for one block; the old control word comes back however
// the block is left.
class DenormalGuard
{
public:
    // The control word belongs to the thread, so the guard has to be created on the thread that
    // runs the audio.
    DenormalGuard() : saved(_mm_getcsr()) { _mm_setcsr(saved | 0x8040); }
    ~DenormalGuard() { _mm_setcsr(saved); }
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;

private:
    unsigned saved;
};

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. Values beyond a million either way
// are cut off first, because casting a double that does not fit an int is undefined. NaN fails the
// first comparison and gives -1000000.
int roundHalfAway(double v)
{
    if (!(v > -1e6))
        return -1000000;
    if (v > 1e6)
        return 1000000;
    return static_cast<int>(v >= 0.0 ? v + 0.5 : v - 0.5);
}
} // namespace

TonrakEffect::TonrakEffect(audioMasterCallback host)
    : TnEffect(host, kParameters), dialog(new (std::nothrow) ScaleDialog)
{
    // Hosts recognise the plug-in by this number in saved projects; a changed value makes it a
    // different plug-in to them.
    setUniqueID(fourCharacters("qzEk"));
    canProcessReplacing(true);
    canDoubleReplacing(true);
    // Hosts store edited programs only for effects that keep them as chunks.
    programsAreChunks(true);
    // Parameters and bank come before the sample rate, because an accepted rate ends in
    // allParametersChanged, which returns early until both are there.
    addParameters();
    setupProgramBank();
    loadPresets("TonrakPreset.txt");
    // runCommand opens the scale dialog for index 0, so this entry has to keep that place.
    commands.add(new (std::nothrow) TnEffectCommand("SelectScale"));
    const double hostRate = updateSampleRate();
    setSampleRate(static_cast<float>(hostRate));
    // The queue gets its memory only in setSampleRate, after the range check and the engine's
    // setup. If it has none here, the host's rate was refused, for example a rate of 0, or memory
    // ran out.
    if (!midiQueue.allocated())
        setSampleRate(44100.0f); // the host's rate was not usable
}

TonrakEffect::~TonrakEffect()
{
    // The editor reads the engine and the dialog: it goes first.
    AEffEditor* attached = editor;
    // Cleared before the delete, so that tnEditor() answers null while the editor is being
    // destroyed and no pointer to it stays behind.
    setEditor(nullptr);
    delete attached;
}

TnEditor* TonrakEffect::tnEditor() const
{
    // The only editor this effect is given is the skin editor.
    return static_cast<TnEditor*>(editor);
}

void TonrakEffect::runScaleDialog()
{
    if (!dialog)
        return;
    TnEditor* e = tnEditor();
    // The dialog is owned by the editor's window when that is open, else it runs without an owner.
    vorn::win32::HWND owner = nullptr;
    if (e != nullptr && e->isOpen() && e->editorWindow() != nullptr)
        owner = e->editorWindow()->handle();
    dialog->runFor(*this, owner);
}

void TonrakEffect::addParameters()
{
    for (const ParamSpec& spec : kParams)
    {
        TnParam* param = nullptr;
        if (spec.kind == Kind::LogRange)
        {
            auto* p = new (std::nothrow) TnLogRangeParam;
            if (p != nullptr)
            {
                p->min = spec.min;
                p->max = spec.max;
            }
            param = p;
        }
        else if (spec.kind == Kind::Range)
        {
            auto* p = new (std::nothrow) TnRangeParam;
            if (p != nullptr)
            {
                p->min = spec.min;
                p->max = spec.max;
                p->steps = spec.steps;
            }
            param = p;
        }
        else
            param = new (std::nothrow) TnSwitchParam;
        // Running out of memory ends the list early. The count then stays below kParameters, and
        // allParametersChanged does nothing instead of reading parameters that do not exist.
        if (param == nullptr)
            return;
        param->setName(spec.id);
        param->setDisplayName(spec.displayName);
        param->setLabel(spec.label);
        param->setDecimals(spec.decimals);
        param->setDefault(spec.defaultValue);
        addParameter(param);
    }
}

void TonrakEffect::resetState()
{
    pitchEngine.reset();
    // Queued events are dropped, and the parameters go last so that the engine ends up with the
    // current values.
    midiQueue.clear();
    allParametersChanged();
}

bool TonrakEffect::isIoSupported(int inputs, int outputs)
{
    return (inputs == 1 || inputs == 2) && (outputs == 1 || outputs == 2);
}

void TonrakEffect::setSampleRate(float rate)
{
    const double r = rate;
    if (!(r >= kLowestRate && r <= kHighestRate))
        return; // not finite, not positive or not sane: keep the previous rate
    // The base class learns the rate only after engine and queue have accepted it; on failure it
    // keeps the old one.
    if (!pitchEngine.setup(r) || !midiQueue.allocate())
        return;
    AudioEffectX::setSampleRate(rate);
    // The delay reported to the host is 10 ms plus one sample, cut to a whole number: 481 samples
    // at 48000 Hz.
    setInitialDelay(static_cast<VstInt32>(0.01 * r + 1.0));
    resetState();
}

// The parameter just moved wins and drags the other along: Min set to 500 with Max at 300 makes
// Max 500 too. The engine is not touched here; it gets its values in allParametersChanged.
void TonrakEffect::parameterChanged(int index)
{
    // The detector's range stays ordered; the host is not told of the adjusted parameter.
    if (index == kMinFreq && getParamPlain(kMinFreq) > getParamPlain(kMaxFreq))
        setParamPlain(kMaxFreq, getParamPlain(kMinFreq));
    else if (index == kMaxFreq && getParamPlain(kMaxFreq) < getParamPlain(kMinFreq))
        setParamPlain(kMinFreq, getParamPlain(kMaxFreq));
}

void TonrakEffect::allParametersChanged()
{
    if (parameterCount() < kParameters || bank.programCount() == 0)
        return;
    // All values are read before the first engine call, and the whole set is passed on whichever
    // parameter changed.
    double p[kParameters];
    for (int i = 0; i < kParameters; ++i)
        p[i] = getParamPlain(i);
    PitchEngine& e = pitchEngine;
    e.setMinFrequency(p[kMinFreq]);
    e.setMaxFrequency(p[kMaxFreq]);
    e.setGate(p[kGate]);
    e.setSpeed(roundHalfAway(p[kSpeed]));
    e.setThreshold(p[kThreshold]);
    // Percent becomes a fraction, 100 giving 1.0.
    e.setAmount(p[kAmount] / 100.0);
    e.setAttack(p[kAttack]);
    e.setRelease(p[kRelease]);
    e.setMidiMode(p[kMidiMode] >= 0.5);
    // Cents become semitones here and for the vibrato amount: 200 gives 2.0.
    e.setBendAmount(p[kBendAmount] / 100.0);
    e.setVibratoRate(p[kVibratoSpeed]);
    e.setVibratoAmount(p[kVibratoAmount] / 100.0);
    e.setCalibration(p[kCalibration]);
    for (int i = 0; i < 12; ++i)
        e.setNoteEnabled(i, p[kNote00 + i] >= 0.5);
    if (TnEditor* attached = tnEditor())
        attached->refresh();
}

void TonrakEffect::editorShown()
{
    TnEffect::editorShown();
    // The engine keeps its pitch history only while an editor is on screen to draw it.
    pitchEngine.setHistoryEnabled(true);
}

void TonrakEffect::editorHidden()
{
    TnEffect::editorHidden();
    pitchEngine.setHistoryEnabled(false);
}

void TonrakEffect::runCommand(int index)
{
    if (index == 0)
        runScaleDialog();
}

void TonrakEffect::midiEvent(const VstMidiEvent& event)
{
    // The cast keeps a status byte of 0x80 or more from turning negative, and the mask drops the
    // channel, so notes on all sixteen channels act alike.
    const int status = static_cast<unsigned char>(event.midiData[0]) & 0xf0;
    const int data1 = event.midiData[1] & 0x7f;
    const int data2 = event.midiData[2] & 0x7f;
    switch (status)
    {
    case 0x90:
        if (data2 > 0)
        {
            // Shifts the MIDI note so that A becomes 0 and drops the octave: A, 69, gives 72 % 12
            // = 0, and middle C, 60, gives 3. Note off has to use the same mapping to release the
            // same note.
            pitchEngine.noteOn((data1 + 3) % 12);
            break;
        }
        [[fallthrough]]; // velocity 0 is a note off
    case 0x80:
        pitchEngine.noteOff((data1 + 3) % 12);
        break;
    case 0xe0:
        // Joins the two 7-bit halves, low half first, and scales around the centre. 64 and 0 make
        // 8192, which gives 0; the lowest position gives -1 and the highest, 16383, just under 1.
        pitchEngine.setBend(((data2 * 128 + data1) - 8192) / 8192.0);
        break;
    case 0xb0:
        // Controller 1 is the modulation wheel. 121, reset all controllers, and 123, all notes
        // off, both release the held notes.
        if (data1 == 1)
            pitchEngine.setModWheel(data2 / 127.0);
        else if (data1 == 121 || data1 == 123)
            pitchEngine.allNotesOff();
        break;
    default:
        break;
    }
}

VstInt32 TonrakEffect::canDo(char* text)
{
    // The lists below override the base class; its answer stands for null and for texts in neither
    // list.
    const VstInt32 answer = TnEffect::canDo(text);
    if (text == nullptr)
        return answer;
    for (const char* no : {"sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo",
                           "receiveVstTimeInfo", "offline", "midiProgramNames"})
        if (std::strcmp(text, no) == 0)
            return -1;
    for (const char* yes : {"receiveVstEvents", "receiveVstMidiEvent", "plugAsChannelInsert",
                            "plugAsSend", "mixDryWet", "bypass"})
        if (std::strcmp(text, yes) == 0)
            return 1;
    return answer;
}

bool TonrakEffect::setBypass(bool state)
{
    const bool stored = TnEffect::setBypass(state);
    // The engine gets the base class's bypass member, not the argument, so the base call has to
    // come first.
    pitchEngine.setBypass(bypass);
    return stored;
}

VstInt32 TonrakEffect::processEvents(VstEvents* events)
{
    if (events != nullptr)
        midiQueue.take(*events);
    return 1;
}

// Alternates between playing the events due at a sample and running the engine up to the next
// event. With 600 frames and one event at sample 100 the stretches are 100, 256 and 244 samples
// long. The template flags settle the channel layout once per block, not once per sample.
template <typename Sample, bool StereoIn, bool StereoOut>
void TonrakEffect::processLoop(Sample** inputs, Sample** outputs, VstInt32 frames)
{
    const Sample* left = inputs[0];
    const Sample* right = StereoIn ? inputs[1] : nullptr;
    Sample* outLeft = outputs[0];
    Sample* outRight = StereoOut ? outputs[1] : nullptr;
    // The engine runs on stretches of samples between the events' samples.
    constexpr int kStretch = 256;
    double x[kStretch];
    for (VstInt32 i = 0; i < frames;)
    {
        midiQueue.dispatchSample(); // the events due at sample i
        const int most = frames - i < kStretch ? static_cast<int>(frames - i) : kStretch;
        // Sample i has had its events already, so only the most - 1 samples after it are searched.
        // Skipping the quiet ones keeps the queue in step with the audio; otherwise later events
        // would sound late.
        const int quiet = midiQueue.samplesBeforeNextEvent(most - 1);
        midiQueue.skipSamples(quiet);
        const int n = quiet + 1;
        // The whole stretch is copied out of the inputs before an output is written, so a host may
        // pass the same buffers for both. Stereo input is averaged to mono.
        for (int k = 0; k < n; ++k)
        {
            if constexpr (StereoIn)
                x[k] = (static_cast<double>(left[i + k]) + static_cast<double>(right[i + k])) * 0.5;
            else
                x[k] = static_cast<double>(left[i + k]);
        }
        pitchEngine.process(x, x, n);
        for (int k = 0; k < n; ++k)
        {
            const auto y = static_cast<Sample>(x[k]);
            outLeft[i + k] = y;
            if constexpr (StereoOut)
                outRight[i + k] = y;
        }
        i += n;
    }
}

template <typename Sample>
void TonrakEffect::process(Sample** inputs, Sample** outputs, VstInt32 frames)
{
    if (inputs == nullptr || outputs == nullptr || frames <= 0 || inputs[0] == nullptr ||
        outputs[0] == nullptr)
        return;
    // Lives to the end of the function, so it covers the engine and the editor refresh alike.
    const DenormalGuard guard;
    // A missing second buffer turns a stereo input into mono rather than failing the block.
    const bool stereoIn = inputChannels() == 2 && inputs[1] != nullptr;
    // The host hands over one buffer per AEffect output whatever the arrangement says (a mono
    // arrangement keeps the two outputs), so every buffer it gives is written.
    const bool stereoOut = getAeffect()->numOutputs >= 2 && outputs[1] != nullptr;
    if (stereoIn && stereoOut)
        processLoop<Sample, true, true>(inputs, outputs, frames);
    else if (stereoIn)
        processLoop<Sample, true, false>(inputs, outputs, frames);
    else if (stereoOut)
        processLoop<Sample, false, true>(inputs, outputs, frames);
    else
        processLoop<Sample, false, false>(inputs, outputs, frames);
    // The one call from the audio thread into the editor: no allocation, no lock.
    if (TnEditor* attached = tnEditor())
        attached->refresh();
}

void TonrakEffect::processReplacing(float** inputs, float** outputs, VstInt32 frames)
{
    process(inputs, outputs, frames);
}

void TonrakEffect::processDoubleReplacing(double** inputs, double** outputs, VstInt32 frames)
{
    process(inputs, outputs, frames);
}
