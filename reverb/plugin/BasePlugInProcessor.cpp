// Processor core: construction, host parameters, bus rules and block processing.
#include "reverb/plugin/BasePlugInProcessor.h"

#include "reverb/dsp/IppWrappers.h"
#include "reverb/plugin/TextFormat.h"

#include <cmath>
#include <iostream>
#include <stdexcept>
#include <xmmintrin.h>

namespace
{
// Flush-to-zero and denormals-are-zero for one scope; the caller's flags come back on exit.
class ScopedFlushToZero
{
public:
    // OR-ing in the two bits leaves the rounding mode and exception masks as the host set them.
    // The register belongs to the thread, and the thread to the host, so the destructor has to put
    // the old value back.
    ScopedFlushToZero() : saved(_mm_getcsr()) { _mm_setcsr(saved | 0x8040u); }
    ~ScopedFlushToZero() { _mm_setcsr(saved); }
    ScopedFlushToZero(const ScopedFlushToZero&) = delete;
    ScopedFlushToZero& operator=(const ScopedFlushToZero&) = delete;

private:
    unsigned int saved;
};

// "L R" gives "L" and "R". Empty text gives no tokens, not one empty token, which formatFor relies
// on when it compares the count with the channels.
juce::StringArray tokens(const juce::String& text)
{
    juce::StringArray result;
    if (text.isEmpty())
        return result;
    // Split at single spaces: "a  b" has an empty token between the two spaces.
    int start = 0;
    // Runs one step past the last character, so the end of the text closes the final token just as
    // a space would.
    for (int i = 0; i <= text.length(); ++i)
    {
        if (i == text.length() || text[i] == ' ')
        {
            result.add(text.substring(start, i));
            start = i + 1;
        }
    }
    return result;
}

vorn::audio::SignalFormat formatFor(const juce::String& arrangement, int channels,
                                    double sampleRate)
{
    const auto names = tokens(arrangement);
    // Names are used only if there is exactly one per channel. With two channels, "L R" yields two
    // descriptors, while "" or a text of three names falls back to a format built from the count
    // alone.
    if (names.size() != channels)
        return vorn::audio::SignalFormat(channels, sampleRate);
    vorn::audio::SignalFormat format;
    format.channels = channels;
    format.sampleRate = sampleRate;
    for (const auto& name : names)
        format.layout.push_back(BasePlugInProcessor::channelDescriptorFor(name));
    return format;
}
} // namespace

// The engine must not be null, as its parameters are read at once. The argument has been moved
// from by then, so the body has to use the member.
BasePlugInProcessor::BasePlugInProcessor(std::shared_ptr<vorn::audio::BaseAudioProcessor> e,
                                         const juce::String& resource, const juce::String& product,
                                         int code, const juce::String& version)
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo())
                               .withOutput("Output", juce::AudioChannelSet::stereo())),
      productName(product), pluginCode(code), resourceName(resource), versionString(version),
      engine(std::move(e))
{
    // The engine's table has no size query: its parameters are read until an index is refused.
    constexpr int mostEngineParameters = 4096;
    // Position i in engineDefaults is engine parameter i, which applyEngineDefaults depends on.
    // The limit ends the loop for an engine that accepts any index; an exception other than
    // out_of_range leaves the constructor.
    for (int i = 0; i < mostEngineParameters; ++i)
    {
        try
        {
            engineDefaults.push_back(engine->getParameter(i));
        }
        catch (const std::out_of_range&)
        {
            break;
        }
    }
    settings = createSettingsFile();
    loadTranslation();
    initialisePresetFolders();
}

BasePlugInProcessor::~BasePlugInProcessor() = default;

const juce::String BasePlugInProcessor::getName() const
{
    return "Vorn Digital " + productName;
}

void BasePlugInProcessor::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    guarded(
        [&]
        {
            // Set before prepare, so the engine already has the new block size when it prepares.
            engine->maxBlockSize = samplesPerBlock;
            const auto* in = getBus(true, 0);
            const auto* out = getBus(false, 0);
            // A missing bus gives empty text, and formatFor then works from the channel count.
            const auto input =
                formatFor(in != nullptr ? speakerArrangementText(in->getCurrentLayout()) : "",
                          getTotalNumInputChannels(), sampleRate);
            const auto output =
                formatFor(out != nullptr ? speakerArrangementText(out->getCurrentLayout()) : "",
                          getTotalNumOutputChannels(), sampleRate);
            // The sample rate is part of the format, so a new rate also leads to prepare. With
            // equal formats just the reset below runs.
            if (input != engine->getInputFormat() || output != engine->getOutputFormat())
                engine->prepare(input, output);
            engine->reset();
            // Read after prepare, since the new format can change the latency. Both parts are kept
            // because processBuffer compares them with the engine's values on each block.
            const auto latency = engine->getLatency();
            bufferedSamples = latency.bufferedSamples;
            engineLatency = latency.latencySamples;
            // The host sees one sum: 512 buffered samples and an engine latency of 64 are reported
            // as 576.
            setLatencySamples(bufferedSamples + engineLatency);
            primeOutputFifo(bufferedSamples, getTotalNumOutputChannels());
        });
}

void BasePlugInProcessor::releaseResources() {}

void BasePlugInProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processBuffer(buffer, false);
}

void BasePlugInProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Bypass still goes through the engine and the FIFO, so the output stays delayed by the same
    // amount and switching does not shift it in time.
    processBuffer(buffer, true);
}

// The silence covers the calls in which a buffering engine returns nothing. With 256 buffered
// samples and host blocks of 100, the queue falls to 156 and then 56; the third call brings in 256
// new samples, and after its 100 are taken 212 remain. With 0 samples the queue stays empty and
// processBuffer does not use it.
void BasePlugInProcessor::primeOutputFifo(int samples, int channels)
{
    outputFifo.clear();
    if (samples > 0)
        outputFifo.push(vorn::audio::Signal(channels, samples, 0.0f));
}

void BasePlugInProcessor::processBuffer(juce::AudioBuffer<float>& buffer, bool bypassed)
{
    ScopedFlushToZero flushToZero;
    const int n = buffer.getNumSamples();
    // An empty block returns before the engine or the FIFO is touched.
    if (n < 1)
        return;
    const bool ok = guarded(
        [&]
        {
            // Asked again on each block, because the latency may change during playback.
            const auto latency = engine->getLatency();
            if (latency.latencySamples != engineLatency)
            {
                setLatencySamples(latency.bufferedSamples + latency.latencySamples);
                engineLatency = latency.latencySamples;
            }
            if (latency.bufferedSamples != bufferedSamples)
            {
                // A new buffer length discards the output still queued and starts again from
                // silence, so the sound has a gap at this point.
                bufferedSamples = latency.bufferedSamples;
                primeOutputFifo(bufferedSamples, getTotalNumOutputChannels());
            }

            // The host's buffer may have fewer channels than the input bus. The engine still gets
            // the full channel count, with silence in the missing ones; hostBlock outlives the
            // call, so leaving a channel unwritten could feed it old samples.
            const int inputChannels = std::min(getTotalNumInputChannels(), buffer.getNumChannels());
            hostBlock.reserve(getTotalNumInputChannels(), n);
            for (int c = 0; c < getTotalNumInputChannels(); ++c)
            {
                if (c < inputChannels)
                    vorn::audio::ipp::copy(buffer.getReadPointer(c),
                                           hostBlock.mutableChannelData(c), n);
                else
                    vorn::audio::ipp::zero(hostBlock.mutableChannelData(c), n);
            }

            // The input was copied to hostBlock first because the host's buffer is also the
            // destination. The result may be shorter than n, or empty.
            vorn::audio::Signal output = engine->process(hostBlock, bypassed);
            if (bufferedSamples >= 1)
            {
                if (!output.isEmpty())
                    outputFifo.push(output);
                // Too short a queue makes the whole block silent and nothing is popped: with 80
                // samples queued and n = 128, the 80 stay for the next call.
                if (outputFifo.queuedLength() < n)
                    output = vorn::audio::Signal(getTotalNumOutputChannels(), n, 0.0f);
                else
                    output = outputFifo.pop(n);
            }

            // Copy what the engine really delivered; the rest of the host buffer is silence.
            const int hostChannels = std::min(getTotalNumOutputChannels(), buffer.getNumChannels());
            for (int c = 0; c < hostChannels; ++c)
            {
                float* dst = buffer.getWritePointer(c);
                // A channel the engine did not deliver counts as 0 samples, so channelData is not
                // asked for it. With n = 128 and 100 samples delivered, 100 are copied and the
                // last 28 are zeroed.
                const int have = c < output.channels() ? std::min(output.length(), n) : 0;
                if (have > 0)
                    std::copy_n(output.channelData(c), have, dst);
                std::fill(dst + have, dst + n, 0.0f);
            }
            // Channels beyond the output bus may still hold the host's input, which would
            // otherwise remain in the buffer.
            for (int c = hostChannels; c < buffer.getNumChannels(); ++c)
                buffer.clear(c, 0, n);
        });
    // A failure can come after some channels were written, so the whole block is silenced, not
    // left as a mix of input and output.
    if (!ok)
        buffer.clear();
}

// --- buses -------------------------------------------------------------------------------------

bool BasePlugInProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    // Accepts exactly one input and one output bus with the same layout. A disabled bus has size 0
    // and is refused by the lower limit at the end.
    if (layouts.inputBuses.size() != 1 || layouts.outputBuses.size() != 1)
        return false;
    const auto& in = layouts.inputBuses.getReference(0);
    const auto& out = layouts.outputBuses.getReference(0);
    if (in != out)
        return false;
    int limit = maxChannels;
    // The text is looked for in the host's full path, folders included and regardless of case;
    // such a host gets mono or stereo and nothing wider.
    if (juce::File::getSpecialLocation(juce::File::hostApplicationPath)
            .getFullPathName()
            .containsIgnoreCase("edius"))
        limit = 2;
    const int n = in.size();
    return n >= 1 && n <= limit;
}

bool BasePlugInProcessor::setPreferredBusArrangement(bool isInput, int busIndex,
                                                     const juce::AudioChannelSet& set)
{
    juce::ignoreUnused(isInput);
    // Only the main bus can be changed. The direction is ignored, because a layout with different
    // input and output would be refused by isBusesLayoutSupported.
    if (busIndex > 0)
        return false;
    // Both directions change together, so the check sees the final pair of layouts.
    auto layout = getBusesLayout();
    if (layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
        return false;
    layout.inputBuses.getReference(0) = set;
    layout.outputBuses.getReference(0) = set;
    if (!isBusesLayoutSupported(layout))
        return false;
    return setBusesLayout(layout);
}

double BasePlugInProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool BasePlugInProcessor::acceptsMidi() const
{
    return false;
}

bool BasePlugInProcessor::producesMidi() const
{
    return false;
}

// --- host parameters ---------------------------------------------------------------------------

bool BasePlugInProcessor::isValidHostIndex(int index) const
{
    // A host index is a position in parameterDescriptions. It differs from the engine index that
    // each description carries, so the two must not be mixed.
    return index >= 0 && index < parameterDescriptions.size();
}

bool BasePlugInProcessor::editorIsOpen()
{
    return getActiveEditor() != nullptr;
}

int BasePlugInProcessor::getNumParameters()
{
    return parameterDescriptions.size();
}

const juce::String BasePlugInProcessor::getParameterName(int index)
{
    return isValidHostIndex(index) ? parameterDescriptions[index]->name : juce::String();
}

juce::String BasePlugInProcessor::getParameterID(int index)
{
    // The name doubles as the ID. Two parameters with one name would share an ID, and renaming one
    // can part it from automation a host has saved.
    return getParameterName(index);
}

float BasePlugInProcessor::getParameter(int index)
{
    if (!isValidHostIndex(index))
        return -1.0f;
    // -1 lies outside the normalised range 0 to 1 and marks both an unknown index and a read that
    // failed.
    float value = -1.0f;
    guarded([&] { value = parameterDescriptions[index]->getValue(); });
    return value;
}

float BasePlugInProcessor::getParameterDefaultValue(int index)
{
    return isValidHostIndex(index) ? parameterDescriptions[index]->defaultNormalisedValue : 0.0f;
}

const juce::String BasePlugInProcessor::getParameterText(int index)
{
    if (!isValidHostIndex(index))
        return {};
    juce::String text;
    guarded(
        [&]
        {
            const auto* d = parameterDescriptions[index];
            float minimum = 0.0f;
            float maximum = 0.0f;
            engine->getParameterRange(d->engineParameterIndex, minimum, maximum);
            const float v = engine->getParameter(d->engineParameterIndex);
            // An interval as wide as the whole range leaves two possible values, so the parameter
            // is shown as a switch: range 0 to 1 with interval 1 reads "On" above 0.5. Range 0 to
            // 10 with interval 0.1 is shown as a number. The value is in engine units, not
            // normalised.
            if (d->interval == maximum - minimum)
                text = juce::String(v > 0.5f ? "On" : "Off") + " " + d->unit;
            else
                text = halvane::formatFixed2(v) + " " + d->unit;
        });
    return text;
}

void BasePlugInProcessor::setParameter(int index, float value)
{
    // NaN has to be stopped here: its comparisons are all false, so jlimit would let it through to
    // the engine.
    if (!isValidHostIndex(index) || std::isnan(value))
        return;
    value = juce::jlimit(0.0f, 1.0f, value);
    // Listeners hear of the change only if it succeeded. The last argument of setValue is true
    // while no editor is open.
    if (guarded([&] { parameterDescriptions[index]->setValue(value, !editorIsOpen()); }))
        notifyListeners();
}

void BasePlugInProcessor::applyParameterDefault(int hostIndex, bool notifyHost)
{
    if (!isValidHostIndex(hostIndex))
        return;
    const auto* d = parameterDescriptions[hostIndex];
    // defaultValue is in engine units and goes straight to the engine, past the normalised
    // mapping. It is set before the host is notified, because the notification reads the current
    // value back. Nothing is guarded here, so an exception reaches the caller.
    engine->setParameter(d->engineParameterIndex, d->defaultValue, !editorIsOpen());
    if (notifyHost)
        notifyHostOfEngineParameter(d->engineParameterIndex);
}

void BasePlugInProcessor::applyParameterDefaults()
{
    for (int i = 0; i < parameterDescriptions.size(); ++i)
        applyParameterDefault(i, false);
}

// Restores the values recorded in the constructor, including those of engine parameters that have
// no host parameter. These can differ from the defaults in the descriptions, so if both are
// applied the later call wins.
void BasePlugInProcessor::applyEngineDefaults()
{
    for (size_t i = 0; i < engineDefaults.size(); ++i)
        engine->setParameter(static_cast<int>(i), engineDefaults[i], false);
}

void BasePlugInProcessor::reapplyParameterMappings()
{
    for (auto* d : parameterDescriptions)
    {
        // One guard per parameter, so a failure in one does not keep the others from being mapped
        // again.
        guarded(
            [&]
            {
                // Must be read before setValue, which overwrites it.
                const float bound = engine->getParameter(d->engineParameterIndex);
                const float normalised = d->getValue();
                // Leaves just the lambda; the loop goes on with the next parameter, and this one
                // keeps its engine value.
                if (!std::isfinite(normalised))
                    return;
                // Writing back the value just read is no empty step: it runs the description's
                // mapping again. A wet level of +6 dB reads as 1 and would come back as 0 dB,
                // which is why the engine value is set once more below.
                d->setValue(normalised, false);
                // The host value may be clamped (a wet level above 0 dB reads as 1): the
                // restored value itself stays.
                engine->setParameter(d->engineParameterIndex, bound, false);
            });
    }
}

const juce::String BasePlugInProcessor::getInputChannelName(int channelIndex) const
{
    return juce::String(channelIndex + 1);
}

const juce::String BasePlugInProcessor::getOutputChannelName(int channelIndex) const
{
    return juce::String(channelIndex + 1);
}

bool BasePlugInProcessor::isInputChannelStereoPair(int) const
{
    return true;
}

bool BasePlugInProcessor::isOutputChannelStereoPair(int) const
{
    return true;
}

juce::String BasePlugInProcessor::getProductName()
{
    return productName;
}

bool BasePlugInProcessor::writeCustomPresetData(juce::XmlElement&)
{
    return false;
}

void BasePlugInProcessor::readCustomPresetData(const juce::XmlElement&) {}

std::shared_ptr<vorn::audio::BaseAudioProcessor> BasePlugInProcessor::getAudioProcessor() const
{
    // The caller shares ownership, so the engine can outlive this processor.
    return engine;
}

int BasePlugInProcessor::getEngineParameterIndex(int hostIndex) const
{
    return isValidHostIndex(hostIndex) ? parameterDescriptions[hostIndex]->engineParameterIndex
                                       : -1;
}

int BasePlugInProcessor::indexOfEngineParameter(int engineIndex) const
{
    // If two host parameters drive the same engine parameter, the one with the lower index is
    // found.
    for (int i = 0; i < parameterDescriptions.size(); ++i)
        if (parameterDescriptions[i]->engineParameterIndex == engineIndex)
            return i;
    return -1;
}

void BasePlugInProcessor::notifyHostOfEngineParameter(int engineIndex)
{
    const int hostIndex = indexOfEngineParameter(engineIndex);
    // An engine parameter that the host does not know is passed over silently.
    if (hostIndex < 0)
        return;
    // Tells the host the normalised value without setting anything. This goes to JUCE's own
    // processor listeners, not to the list that notifyListeners calls.
    sendParamChangeMessageToListeners(hostIndex, parameterDescriptions[hostIndex]->getValue());
}

void BasePlugInProcessor::addListener(Listener* listener)
{
    if (listener != nullptr)
        listeners.add(listener); // add ignores a listener that is already present
}

void BasePlugInProcessor::removeListener(Listener* listener)
{
    listeners.remove(listener);
}

void BasePlugInProcessor::notifyListeners()
{
    // Runs on the thread that called setParameter. A host may do that from its audio thread, so
    // processorChanged has to return quickly and must not assume the message thread.
    listeners.call([](Listener& l) { l.processorChanged(); });
}

// --- speakers ----------------------------------------------------------------------------------

vorn::audio::ChannelDescriptor
BasePlugInProcessor::channelDescriptorFor(const juce::String& abbreviation)
{
    // x runs from -1 (left) to 1 (right), y from -1 (rear) to 1 (front), and z is 1 for the top
    // speakers. In the table kind is 0 for ordinary speakers, 1 for mono and 2 for the
    // low-frequency channels.
    struct Entry
    {
        const char* name;
        float x, y, z;
        int kind;
    };
    // clang-format off
    static constexpr Entry table[] = {
        {"M", 0, 1, 0, 1},     {"L", -1, 1, 0, 0},    {"R", 1, 1, 0, 0},
        {"C", 0, 1, 0, 0},     {"Ls", -1, -1, 0, 0},  {"Rs", 1, -1, 0, 0},
        {"Lc", -0.5f, 1, 0, 0}, {"Rc", 0.5f, 1, 0, 0}, {"S", 0, 0, 0, 0},
        {"Cs", 0, 0, 0, 0},    {"Sl", -1, 0, 0, 0},   {"Sr", 1, 0, 0, 0},
        {"Lss", -1, 0, 0, 0},  {"Rss", 1, 0, 0, 0},   {"Lsr", -1, -1, 0, 0},
        {"Rsr", 1, -1, 0, 0},  {"Tm", 0, 0, 1, 0},    {"Tfl", -1, 1, 1, 0},
        {"Tfc", 0, 0, 1, 0},   {"Tfr", 1, 1, 1, 0},   {"Trl", -1, -1, 1, 0},
        {"Trc", 0, -1, 1, 0},  {"Trr", 1, -1, 1, 0},  {"Lfe", 0, 1, 0, 2},
        {"Lfe1", -1, 1, 0, 2}, {"Lfe2", 1, 1, 0, 2},
    };
    // clang-format on
    for (const auto& e : table)
        if (abbreviation.equalsIgnoreCase(e.name))
            return {e.x, e.y, e.z, e.kind, -1.0f};
    // An unknown name still gets a descriptor, marked with kind 3, so the layout keeps one entry
    // per channel.
    return {0.0f, 0.0f, 0.0f, 3, -1.0f};
}

juce::String BasePlugInProcessor::speakerArrangementText(const juce::AudioChannelSet& set)
{
    using T = juce::AudioChannelSet::ChannelType;
    // Has to come first: JUCE's mono set is a single centre channel, which the switch would name
    // "C" and the table would then give kind 0 instead of 1.
    if (set == juce::AudioChannelSet::mono())
        return "M";
    // Channels without speaker names (a host's user-defined arrangement) give no text, so the
    // engine places them by their count.
    if (set.isDiscreteLayout())
        return {};
    juce::StringArray names;
    // The types come in the set's channel order, so name i describes channel i, as formatFor
    // assumes. A 5.1 set gives "L R C Lfe Ls Rs".
    for (const auto type : set.getChannelTypes())
    {
        switch (type)
        {
        case T::left:
            names.add("L");
            break;
        case T::right:
            names.add("R");
            break;
        case T::centre:
            names.add("C");
            break;
        case T::LFE:
            names.add("Lfe");
            break;
        case T::LFE2:
            names.add("Lfe2");
            break;
        case T::leftSurround:
            names.add("Ls");
            break;
        case T::rightSurround:
            names.add("Rs");
            break;
        case T::leftCentre:
            names.add("Lc");
            break;
        case T::rightCentre:
            names.add("Rc");
            break;
        case T::centreSurround:
            names.add("Cs");
            break;
        case T::leftSurroundSide:
            names.add("Lss");
            break;
        case T::rightSurroundSide:
            names.add("Rss");
            break;
        case T::leftSurroundRear:
            names.add("Lsr");
            break;
        case T::rightSurroundRear:
            names.add("Rsr");
            break;
        case T::topMiddle:
            names.add("Tm");
            break;
        case T::topFrontLeft:
            names.add("Tfl");
            break;
        case T::topFrontCentre:
            names.add("Tfc");
            break;
        case T::topFrontRight:
            names.add("Tfr");
            break;
        case T::topRearLeft:
            names.add("Trl");
            break;
        case T::topRearCentre:
            names.add("Trc");
            break;
        case T::topRearRight:
            names.add("Trr");
            break;
        default:
            // JUCE's abbreviation keeps the number of names equal to the number of channels. One
            // that the table lacks, such as "Lw" for wide left, ends up as kind 3.
            names.add(juce::AudioChannelSet::getAbbreviatedChannelTypeName(type));
            break;
        }
    }
    // The separator must stay a single space, because that is where tokens splits.
    return names.joinIntoString(" ");
}
