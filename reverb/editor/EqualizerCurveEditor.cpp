// Equaliser curve editor: bands to handles and curves, drags, wheel and double clicks to band
// changes, and the read-outs.
#include "reverb/editor/EqualizerCurveEditor.h"

#include "reverb/dsp/MagnitudeDesigners.h"

#include <cmath>

namespace
{
bool isPassFilter(int type)
{
    return type == EqualizerCurveEditor::highPass || type == EqualizerCurveEditor::lowPass;
}

bool hasBandEdges(int type)
{
    return type == EqualizerCurveEditor::bell || type == EqualizerCurveEditor::bandStop;
}

bool isSpecialHandle(int key)
{
    // Relies on the special keys forming one unbroken range. rebuildHandles clears the same range,
    // so a new special handle needs a key inside it.
    return key >= EqualizerCurveEditor::lowerBandwidthHandle &&
           key <= EqualizerCurveEditor::extraHandle;
}

// What a band sounds like while one is listened to.
int listeningType(int type)
{
    // Each type becomes the filter that passes the range it works on. A low shelf and a high-pass
    // both act below their frequency, so a low-pass lets exactly that part through. Other types
    // stay as they are.
    switch (type)
    {
    case EqualizerCurveEditor::lowShelf:
    case EqualizerCurveEditor::highPass:
        return EqualizerCurveEditor::lowPass;
    case EqualizerCurveEditor::bell:
    case EqualizerCurveEditor::bandStop:
        return EqualizerCurveEditor::bandPass;
    case EqualizerCurveEditor::highShelf:
    case EqualizerCurveEditor::lowPass:
        return EqualizerCurveEditor::highPass;
    default:
        return type;
    }
}

// How much of a band on `channel` a group takes: 1 fully, 0.5 half (its response enters as
// (1 + m) / 2), 0 not at all.
float groupShare(int curveKey, int channel)
{
    using E = EqualizerCurveEditor;
    switch (curveKey)
    {
    case E::leftGroupCurve:
        return channel == E::bothChannels || channel == E::leftChannel ? 1.0f
               : channel == E::midChannel || channel == E::sideChannel ? 0.5f
                                                                       : 0.0f;
    case E::rightGroupCurve:
        return channel == E::bothChannels || channel == E::rightChannel ? 1.0f
               : channel == E::midChannel || channel == E::sideChannel  ? 0.5f
                                                                        : 0.0f;
    case E::sideGroupCurve:
        return channel == E::bothChannels || channel == E::sideChannel   ? 1.0f
               : channel == E::leftChannel || channel == E::rightChannel ? 0.5f
                                                                         : 0.0f;
    case E::midGroupCurve:
        return channel == E::bothChannels || channel == E::midChannel    ? 1.0f
               : channel == E::leftChannel || channel == E::rightChannel ? 0.5f
                                                                         : 0.0f;
    default:
        return 0.0f;
    }
}

juce::String channelLabel(int channel)
{
    switch (channel)
    {
    case EqualizerCurveEditor::midChannel:
        return "M";
    case EqualizerCurveEditor::sideChannel:
        return "S";
    case EqualizerCurveEditor::leftChannel:
        return "L";
    case EqualizerCurveEditor::rightChannel:
        return "R";
    // A band on both channels gets no letter, and paintHandle draws no text for an empty label.
    default:
        return {};
    }
}

float finiteOrZero(double value)
{
    // Catches the results of unusable ranges, such as a division by zero when both gain limits are
    // equal, before they reach a handle or a band.
    return std::isfinite(value) ? static_cast<float>(value) : 0.0f;
}
} // namespace

bool EqualizerCurveEditor::Band::operator==(const Band& other) const
{
    // Exact comparison is intended: setBand uses it to spot a band that did not change at all. A
    // NaN field is unequal to itself, so such a band counts as changed each time.
    return type == other.type && frequency == other.frequency && gain == other.gain &&
           bandwidth == other.bandwidth && slope == other.slope && extra == other.extra &&
           channel == other.channel && slopeLocked == other.slopeLocked && colour == other.colour;
}

juce::Colour EqualizerCurveEditor::groupColour(int curveKey)
{
    switch (curveKey)
    {
    case leftGroupCurve:
        return juce::Colours::dodgerblue;
    case rightGroupCurve:
        return juce::Colours::tomato;
    case sideGroupCurve:
        return juce::Colours::mediumpurple;
    default:
        return juce::Colours::mediumseagreen;
    }
}

EqualizerCurveEditor::EqualizerCurveEditor() = default;

EqualizerCurveEditor::~EqualizerCurveEditor() = default;

void EqualizerCurveEditor::addListener(Listener* listener)
{
    // These listeners hear of band events; the handle events go to the separate list that
    // CurveEditor keeps.
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere(listener);
}

void EqualizerCurveEditor::removeListener(Listener* listener)
{
    listeners.removeFirstMatchingValue(listener);
}

float EqualizerCurveEditor::gainOf(float y) const
{
    // For a range of -24 to 24 dB, y = 0.75 gives 12 dB. Nothing is clamped here, so a y outside
    // 0..1 gives a gain outside the range.
    return minGain + (maxGain - minGain) * y;
}

float EqualizerCurveEditor::yOf(float gainDb) const
{
    // Inverse of gainOf: 12 dB in a range of -24 to 24 gives 36 / 48 = 0.75.
    return finiteOrZero((static_cast<double>(gainDb) - minGain) / (maxGain - minGain));
}

float EqualizerCurveEditor::frequencyOf(float x) const
{
    // Logarithmic from the minimum at x = 0 to half the sample rate at x = 1. With 24 Hz and a
    // rate of 48000 the ratio is 1000, so x = 1/3 gives 240 Hz and x = 2/3 gives 2400 Hz.
    return finiteOrZero(minFrequency *
                        std::pow(static_cast<double>(sampleRate) / (2.0 * minFrequency), x));
}

float EqualizerCurveEditor::xOf(float frequency) const
{
    // Inverse of frequencyOf: 240 Hz gives log10(10) / log10(1000) = 1/3 in the same range. A
    // frequency of 0 or below has no finite logarithm and ends up at x = 0.
    return finiteOrZero(std::log10(static_cast<double>(frequency) / minFrequency) /
                        std::log10(static_cast<double>(sampleRate) / (2.0 * minFrequency)));
}

EqualizerCurveEditor::Band EqualizerCurveEditor::getBand(int key) const
{
    return bands.contains(key) ? bands[key] : Band();
}

void EqualizerCurveEditor::setBand(int key, const Band& band)
{
    // An unchanged band stops here, so setting it again neither notifies the listeners nor
    // recomputes the curves.
    if (bands.contains(key) && bands[key] == band)
        return;
    // Stored before the listeners are told, so getBand gives them the new values. Handles and
    // curves are rebuilt after the callback and still show the old band during it.
    bands.set(key, band);
    notifyBandChanged();
    rebuildHandles();
    rebuildCurves();
}

void EqualizerCurveEditor::removeBand(int key)
{
    if (!bands.contains(key))
        return;
    bands.remove(key);
    // Needed here because rebuildHandles walks the bands that exist and would not come across this
    // key any more.
    removeHandle(key);
    // No stored choice may point to a missing band. A listenBand left behind would also keep the
    // group curves hidden, since they show only while it is -1.
    for (int* chosen : {&selectedBand, &listenBand, &excludedBand})
        if (*chosen == key)
            *chosen = -1;
    rebuild();
}

juce::String EqualizerCurveEditor::frequencyText(float frequency)
{
    static const char* const noteNames[] = {"A",  "Bb", "B", "C",  "C#", "D",
                                            "D#", "E",  "F", "F#", "G",  "Ab"};
    auto text = juce::String::formatted("%.1f Hz", static_cast<double>(frequency));
    // Semitones above 27.5 Hz, the note A0. 440 Hz is 16 times that, or 4 octaves, which gives 48.
    const double note = std::round(12.0 * std::log(frequency / 27.5) / std::log(2.0));
    // Frequencies that are no number or lie beyond any note name get none.
    if (std::isfinite(note) && note >= 0.0 && note < 1.0e6)
    {
        const int n = static_cast<int>(note);
        // Octave numbers change at C, not at A, hence the shift by 9. Note 48 gives A and 57 / 12
        // = 4, so A4; note 39 gives C and 48 / 12 = 4, so C4.
        text << " (" << noteNames[n % 12] << (n + 9) / 12 << ")";
    }
    return text;
}

void EqualizerCurveEditor::setGainRange(float minimumDb, float maximumDb)
{
    // The bands keep their gains in dB; only the height at which handles and curves are drawn
    // changes.
    minGain = minimumDb;
    maxGain = maximumDb;
    rebuild();
}

void EqualizerCurveEditor::setFrequencyRange(float minimumHz, float rate)
{
    minFrequency = minimumHz;
    sampleRate = rate;
    rebuild();
}

void EqualizerCurveEditor::setPassHandlesOnTop(bool onTop)
{
    // Also decides the shape of the slope handles, which turn from a T into a triangle.
    passHandlesOnTop = onTop;
    rebuild();
}

void EqualizerCurveEditor::setShowExtraHandle(bool show)
{
    showExtraHandle = show;
    rebuild();
}

void EqualizerCurveEditor::setSelectedBand(int key)
{
    // Sends no selectedBandChanged; that comes only from a press or rubber band on a handle. A key
    // without a band leaves neither special handles nor a curve for the selection.
    selectedBand = key;
    rebuild();
}

void EqualizerCurveEditor::setListenBand(int key)
{
    // Any key but -1 switches all bands to their listening response and hides the group curves.
    listenBand = key;
    rebuild();
}

void EqualizerCurveEditor::setExcludedBand(int key)
{
    // The excluded band keeps its handle, in the neutral colour, but is left out of the group
    // curves.
    excludedBand = key;
    rebuild();
}

void EqualizerCurveEditor::notifyBandChanged()
{
    notifyListeners([this](Listener& l) { l.bandChanged(*this); });
}

// The repaint is explicit because setHandle and removeHandle do not ask for one.
void EqualizerCurveEditor::rebuild()
{
    rebuildHandles();
    rebuildCurves();
    repaint();
}

void EqualizerCurveEditor::rebuildHandles()
{
    // The special handles belong to the selected band as it is now.
    for (int key = lowerBandwidthHandle; key <= extraHandle; ++key)
        removeHandle(key);

    for (juce::HashMap<int, Band>::Iterator it(bands); it.next();)
    {
        const int key = it.getKey();
        const auto& band = it.getValue();
        // Removes the handle as well, in case the band had a type with a handle before.
        if (band.type < lowShelf || band.type > lowPass || band.type == bandPass)
        {
            removeHandle(key);
            continue;
        }
        // An existing handle keeps the fields set nowhere below.
        auto handle = getHandle(key);
        handle.label = channelLabel(band.channel);
        handle.colour = key == excludedBand ? neutralColour() : band.colour;
        handle.rotation = 0;
        handle.x = xOf(band.frequency);
        handle.selectable = true;
        // A selection made by hand or by rubber band survives the rebuild, and the selected band's
        // handle is always marked. Without multiSelect no band handle is.
        handle.selected = multiSelect && (handle.selected || key == selectedBand);
        if (band.type <= highShelf)
        {
            handle.shape = Handle::circle;
            handle.size = 12.0f;
            handle.guideFlags = 0;
            handle.y = yOf(band.gain);
        }
        else
        {
            // These types have no gain to show, so the handle sits at a fixed height, the middle
            // or the top edge, and a vertical line marks the frequency.
            handle.guideFlags = Handle::verticalGuide;
            handle.shape = passHandlesOnTop ? Handle::triangle : Handle::square;
            handle.size = passHandlesOnTop ? 24.0f : 12.0f;
            handle.y = passHandlesOnTop ? 1.0f : 0.5f;
        }
        setHandle(key, handle);
    }

    if (bands.contains(selectedBand))
        addSelectedBandHandles(bands[selectedBand]);
}

void EqualizerCurveEditor::addSelectedBandHandles(const Band& band)
{
    const float gainY = yOf(band.gain);
    // The offset is in normalised units and moves the handle outwards from the frequency it stands
    // for. handleMoved takes the same offset off again, so the two must agree.
    const auto place = [&](int key, float frequency, float offset, int shape, int quarterTurns)
    {
        setHandle(key,
                  Handle(xOf(frequency) + offset, gainY, 12.0f, shape, quarterTurns, band.colour));
    };

    // The bandwidth is in octaves, half to each side. At 1000 Hz a bandwidth of 2 gives a factor
    // of 2 and edges at 500 and 2000 Hz.
    const float halfWidth = std::pow(2.0f, band.bandwidth / 2.0f);
    const float lowerEdge = band.frequency / halfWidth;
    const float upperEdge = band.frequency * halfWidth;
    if (hasBandEdges(band.type))
    {
        // One quarter turn points the tip left and three point it right, so both arrows face away
        // from the band.
        place(lowerBandwidthHandle, lowerEdge, -handleOffset, Handle::triangle, 1);
        place(upperBandwidthHandle, upperEdge, handleOffset, Handle::triangle, 3);
    }

    // A locked slope offers no handle to drag, and a slope of 0 would divide by zero below.
    if (!band.slopeLocked && band.slope > 0.0f)
    {
        // Steeper slopes put the handle closer: 12 dB per octave gives a factor of 2, 24 gives
        // 1.5. handleMoved turns the factor back with 12 / (ratio - 1).
        const float k = 12.0f / band.slope + 1.0f;
        const int shape = passHandlesOnTop ? Handle::triangle : Handle::tShape;
        switch (band.type)
        {
        case lowShelf:
        case highPass:
            place(upperSlopeHandle, band.frequency * k, handleOffset, shape, 3);
            break;
        case highShelf:
        case lowPass:
            place(lowerSlopeHandle, band.frequency / k, -handleOffset, shape, 1);
            break;
        case bell:
        case bandStop:
            place(lowerSlopeHandle, lowerEdge / k, -handleOffset, shape, 1);
            place(upperSlopeHandle, upperEdge * k, handleOffset, shape, 3);
            break;
        default:
            break;
        }
    }

    if (showExtraHandle &&
        (band.type == lowShelf || band.type == highShelf || isPassFilter(band.type)))
    {
        // Above the shelf or resonance for a boost, below it for a cut.
        const bool boost = band.gain >= 0.0f;
        // The gap of 4 offsets keeps this handle clear of the band's own. handleMoved removes the
        // same gap, so a change here must be made there too.
        const float y = boost ? yOf(band.gain + band.extra) + 4.0f * handleOffset
                              : yOf(band.gain - band.extra) - 4.0f * handleOffset;
        setHandle(extraHandle, Handle(xOf(band.frequency), y, 12.0f, Handle::tShape, boost ? 2 : 0,
                                      band.colour));
    }
}

std::vector<float> EqualizerCurveEditor::bandResponse(const Band& band,
                                                      const std::vector<float>& frequencies) const
{
    namespace audio = vorn::audio;
    // While listening, all bands take their listening type, not just the one listened to.
    const int type = listenBand != -1 ? listeningType(band.type) : band.type;
    // Each order contributes 6 dB per octave, so a slope of 12 is order 2. The value need not be
    // whole.
    const float order = band.slope / 6.0f;
    audio::Signal magnitude;
    switch (type)
    {
    case lowShelf:
        magnitude =
            audio::lowShelfMagnitude(frequencies, band.gain, band.frequency, order, band.extra);
        break;
    case bell:
        magnitude =
            audio::peakMagnitude(frequencies, band.gain, band.frequency, band.bandwidth, order);
        break;
    case highShelf:
        magnitude =
            audio::highShelfMagnitude(frequencies, band.gain, band.frequency, order, band.extra);
        break;
    case highPass:
        magnitude = audio::highPassMagnitude(frequencies, band.frequency, order, band.extra);
        break;
    case bandStop:
        magnitude = audio::bandStopMagnitude(frequencies, band.frequency, band.bandwidth, order);
        break;
    case bandPass:
        magnitude = audio::bandPassMagnitude(frequencies, band.frequency, band.bandwidth, order);
        break;
    case lowPass:
        magnitude = audio::lowPassMagnitude(frequencies, band.frequency, order, band.extra);
        break;
    default:
        // A response of 1 throughout leaves the product of the group curves unchanged.
        return std::vector<float>(frequencies.size(), 1.0f);
    }
    // The values are copied out before the local signal goes away. Channel 0 must hold at least
    // one value per frequency.
    const float* data = magnitude.channelData(0);
    return std::vector<float>(data, data + frequencies.size());
}

juce::Array<juce::Point<float>>
EqualizerCurveEditor::responsePoints(const std::vector<float>& response) const
{
    juce::Array<juce::Point<float>> points;
    const float width = static_cast<float>(response.size());
    points.ensureStorageAllocated(static_cast<int>(response.size()));
    for (std::size_t k = 0; k < response.size(); ++k)
    {
        // Silence (or a response that is no number) lies below the bottom edge.
        const float m = response[k];
        // A magnitude of 1 is 0 dB and 0.5 is about -6 dB, which in a range of -24 to 24 gives y =
        // 0.37. The test also sends a NaN to -2, since it compares false.
        const float y = m > 0.0f ? yOf(20.0f * std::log10(m)) : -2.0f;
        // x is the column index over the count, the same spacing rebuildCurves uses for its
        // frequencies, so each point lies above its own frequency.
        points.add({static_cast<float>(k) / width, std::isfinite(y) ? y : -2.0f});
    }
    return points;
}

void EqualizerCurveEditor::rebuildCurves()
{
    static constexpr int groups[] = {leftGroupCurve, rightGroupCurve, sideGroupCurve,
                                     midGroupCurve};
    const int width = getWidth();
    // Without a width there are no columns to compute, and the division by width below would fail.
    if (bands.size() == 0 || width <= 0)
    {
        // No curve stays behind from bands that are gone.
        for (const int key : groups)
            removeCurve(key);
        removeCurve(selectedBandCurve);
        return;
    }

    // One frequency per pixel column.
    std::vector<float> frequencies(static_cast<std::size_t>(width));
    for (int k = 0; k < width; ++k)
        frequencies[static_cast<std::size_t>(k)] = frequencyOf(static_cast<float>(k) / width);

    // Each band's response is computed once and then shared by the group products and the selected
    // band's curve.
    std::vector<std::pair<int, std::vector<float>>> responses;
    bool sideUsed = false;
    bool leftRightUsed = false;
    for (juce::HashMap<int, Band>::Iterator it(bands); it.next();)
    {
        const auto& band = it.getValue();
        responses.emplace_back(it.getKey(), bandResponse(band, frequencies));
        sideUsed = sideUsed || band.channel == sideChannel;
        leftRightUsed =
            leftRightUsed || band.channel == leftChannel || band.channel == rightChannel;
    }

    auto* theme = dynamic_cast<BaseTheme*>(&getLookAndFeel());
    const float groupThickness = theme != nullptr ? theme->getCurveLineThickness() : 1.0f;
    for (const int key : groups)
    {
        // The mid curve is shown unless a band is being listened to; the side, left and right
        // curves join it only when some band uses those channels.
        const bool shown = listenBand == -1 &&
                           (key == midGroupCurve || (key == sideGroupCurve && sideUsed) ||
                            ((key == leftGroupCurve || key == rightGroupCurve) && leftRightUsed));
        if (!shown)
        {
            removeCurve(key);
            continue;
        }
        // Filters in series multiply, so the product starts at 1 and an empty group draws a flat
        // line at 0 dB.
        std::vector<float> product(frequencies.size(), 1.0f);
        for (const auto& [bandKey, response] : responses)
        {
            const float share = groupShare(key, bands[bandKey].channel);
            if (bandKey == excludedBand || share == 0.0f)
                continue;
            // At half share a response of 0.5 enters as (1 + 0.5) / 2 = 0.75, and a response of 1
            // stays 1.
            for (std::size_t k = 0; k < product.size(); ++k)
                product[k] *= share == 1.0f ? response[k] : (1.0f + response[k]) / 2.0f;
        }
        setCurve(key, Curve(responsePoints(product), groupColour(key).withAlpha(0.5f),
                            frameworkColour(*this, curveFillColourId), groupThickness));
    }

    if (!bands.contains(selectedBand))
    {
        removeCurve(selectedBandCurve);
        return;
    }
    const auto& band = bands[selectedBand];
    if (band.type < lowShelf || band.type > lowPass)
    {
        // A hidden band has no response to show.
        removeCurve(selectedBandCurve);
        return;
    }
    std::vector<float> response;
    for (const auto& [bandKey, bandResponseValues] : responses)
        if (bandKey == selectedBand)
            response = bandResponseValues;
    const auto colour = selectedBand == excludedBand ? neutralColour() : band.colour;
    // These values stand when the look and feel is no BaseTheme: a line in the band's colour and
    // no fill.
    juce::Colour line = colour;
    juce::Colour fill = juce::Colours::transparentBlack;
    if (theme != nullptr)
        theme->getCurveColours(colour, line, fill);
    Curve curve(responsePoints(response), line, fill, 0.5f);
    // Normally filled from the middle height, so boosts and cuts spread from there; a band being
    // listened to is filled from the bottom edge.
    curve.fillBaseline = listenBand == selectedBand ? 0.0f : 0.5f;
    setCurve(selectedBandCurve, curve);
}

void EqualizerCurveEditor::updateBandReadout()
{
    juce::String text;
    const int current = getCurrentHandle();
    // The text describes the selected band only while its own handle or one of its special handles
    // is current. Otherwise the empty text goes through and clears the old one.
    if (bands.contains(selectedBand) && (current == selectedBand || isSpecialHandle(current)))
    {
        const auto& band = bands[selectedBand];
        if (current == selectedBand)
        {
            if (band.type != bandPass)
                text = frequencyText(band.frequency);
            if (band.type <= highShelf || band.type == bandStop)
                text << juce::String::formatted(", %.1f dB", static_cast<double>(band.gain));
        }
        else if (current == lowerBandwidthHandle || current == upperBandwidthHandle)
            text = juce::String::formatted("%.2f oct.", static_cast<double>(band.bandwidth));
        else if (current == extraHandle)
            text = juce::String::formatted("%.1f dB", static_cast<double>(band.extra));
        else
            text = juce::String::formatted("%.1f dB / oct.", static_cast<double>(band.slope));
    }
    setReadoutText(text);
}

void EqualizerCurveEditor::handleMoved(int index, Handle& handle)
{
    if (index >= 0 && index < getNumBands() && bands.contains(index))
    {
        auto band = bands[index];
        band.frequency = frequencyOf(handle.x);
        // Pass filters and band-stops have no gain: their handles stay where the rebuild puts
        // them.
        if (isPassFilter(band.type) || band.type == bandStop)
            band.gain = 0.0f;
        else
            band.gain = gainOf(handle.y);
        notifyBandChanged();
        setBand(index, band);
        rebuildHandles();
        // mouseDrag stores what is left in this handle. Handing back the rebuilt one keeps a pass
        // filter's handle at its fixed height instead of under the pointer.
        handle = getHandle(index);
    }
    else if (isSpecialHandle(index) && bands.contains(selectedBand))
    {
        auto band = bands[selectedBand];
        const bool upperSide = index == upperBandwidthHandle || index == upperSlopeHandle;
        // The handle sits handleOffset outside the frequency it stands for.
        const float frequency =
            frequencyOf(upperSide ? handle.x - handleOffset : handle.x + handleOffset);
        float reference = band.frequency;
        // Slopes of a bell or band-stop are measured from the band's edge, not its centre, as
        // addSelectedBandHandles places them.
        if ((index == lowerSlopeHandle || index == upperSlopeHandle) && hasBandEdges(band.type))
        {
            const float halfWidth = std::pow(2.0f, band.bandwidth / 2.0f);
            reference = upperSide ? band.frequency * halfWidth : band.frequency / halfWidth;
        }
        float ratio = upperSide ? frequency / reference : reference / frequency;
        // A handle dragged past its reference gives 1, which leaves bandwidth and slope unchanged.
        // The negated test treats a NaN the same way.
        if (!(ratio >= 1.0f))
            ratio = 1.0f;

        if (index == lowerBandwidthHandle || index == upperBandwidthHandle)
        {
            // A bandwidth of zero would be no band: r = 1 keeps the one there is.
            const float bandwidth = 2.0f * std::log(ratio) / std::log(2.0f);
            if (bandwidth > 0.0f && std::isfinite(bandwidth))
                band.bandwidth = bandwidth;
        }
        else if (index == extraHandle)
        {
            // Removes the gap and the gain again: with a gain of 6 dB and the handle at the height
            // of 9 dB plus the gap, the result is 3 dB.
            const float extra = band.gain >= 0.0f
                                    ? gainOf(handle.y - 4.0f * handleOffset) - band.gain
                                    : band.gain - gainOf(handle.y + 4.0f * handleOffset);
            // The designers take an overshoot, not a dip: below the gain it is 0.
            band.extra = std::max(0.0f, extra);
        }
        else if (ratio > 1.0f)
        {
            // A ratio of 1.5 gives 24 dB per octave. The closer the handle comes to its reference,
            // the steeper the slope.
            const float slope = 12.0f / (ratio - 1.0f);
            if (slope > 0.0f && std::isfinite(slope))
                band.slope = slope;
        }
        notifyBandChanged();
        setBand(selectedBand, band);
        rebuildHandles();
        if (hasHandle(index))
            handle = getHandle(index);
    }
    updateBandReadout();
}

void EqualizerCurveEditor::handleSelected(int index)
{
    // A press on the background (-1) keeps the selected band along with its curve and special
    // handles. Keys above 8190 do not change the selection either.
    if (index != -1 && index <= 8190 && index != selectedBand)
    {
        selectedBand = index;
        notifyListeners([this, index](Listener& l) { l.selectedBandChanged(*this, index); });
    }
    rebuild();
    updateBandReadout();
}

void EqualizerCurveEditor::handleDoubleClicked(int index, Handle&)
{
    // The index is the key under the pointer, so a double click away from any handle arrives as -1
    // and is dropped.
    if (index >= 0 && index < getNumBands())
        notifyListeners([this, index](Listener& l) { l.bandDoubleClicked(*this, index); });
}

void EqualizerCurveEditor::emptyDoubleClicked(juce::Point<float> point)
{
    const float frequency = frequencyOf(point.x);
    const float gain = gainOf(point.y);
    // Only a request: no band is added here, a listener has to do that with setBand.
    notifyListeners([&](Listener& l) { l.addBandRequested(*this, frequency, gain); });
}

void EqualizerCurveEditor::getReadoutText(juce::Point<float> point, juce::String& text)
{
    text = frequencyText(frequencyOf(point.x)) +
           juce::String::formatted(", %.1f dB", static_cast<double>(gainOf(point.y)));
}

void EqualizerCurveEditor::mouseWheelMove(const juce::MouseEvent& event,
                                          const juce::MouseWheelDetails& wheel)
{
    // The wheel acts on the selected band, wherever the pointer is.
    if (!bands.contains(selectedBand))
        return;
    auto band = bands[selectedBand];
    const float dx = wheel.deltaX;
    const float dy = wheel.deltaY;
    // No step makes a slope or bandwidth zero or negative; a locked slope stays.
    const auto turnSlope = [&band](float delta)
    {
        // A wheel step of 0.5 changes the slope by 3 dB per octave. A step that would reach 0 or
        // less is dropped whole, not cut short.
        const float slope = band.slope + 6.0f * delta;
        if (!band.slopeLocked && slope > 0.0f)
            band.slope = slope;
    };
    // Ctrl turns the slope and Shift the gain in dB. With neither, vertical movement sets the
    // bandwidth and horizontal movement the slope.
    if (hasBandEdges(band.type))
    {
        if (event.mods.isCtrlDown())
            turnSlope(dy);
        else if (event.mods.isShiftDown())
            band.gain += dy;
        else
        {
            const float bandwidth = band.bandwidth + 0.5f * dy;
            if (bandwidth > 0.0f)
                band.bandwidth = bandwidth;
            turnSlope(dx);
        }
    }
    else if (band.type >= lowShelf && band.type <= lowPass && band.type != bandPass)
    {
        // Shelves and pass filters have no bandwidth to turn, so the wheel sets their slope
        // whatever keys are held.
        turnSlope(dy);
    }
    notifyBandChanged();
    setBand(selectedBand, band);
    repaint();
}

void EqualizerCurveEditor::mouseDown(const juce::MouseEvent& event)
{
    // The base class goes first because it may select another band; listeners then hear of the
    // listening with the right band already selected.
    CurveEditor::mouseDown(event);
    const bool listening = event.mods.isCtrlDown() && !event.mods.isShiftDown();
    notifyListeners([&](Listener& l) { l.listenChanged(*this, listening); });
}

void EqualizerCurveEditor::mouseUp(const juce::MouseEvent& event)
{
    CurveEditor::mouseUp(event);
    const auto mods = event.mods;
    // Only a plain click without movement clears the marks; after a drag or with a modifier they
    // stay. selectedBand is not touched, so its curve remains.
    if (event.position == event.mouseDownPosition && !mods.isShiftDown() && !mods.isCtrlDown() &&
        !mods.isAltDown())
    {
        clearSelection();
        repaint();
    }
    // Listening ends with each release, even if Ctrl is still held.
    notifyListeners([this](Listener& l) { l.listenChanged(*this, false); });
}

void EqualizerCurveEditor::modifierKeysChanged(const juce::ModifierKeys& modifiers)
{
    // No crosshair read-out here; only the listening follows Ctrl during a drag.
    if (getDragMode() != handleDrag)
        return;
    const bool listening = modifiers.isCtrlDown() && !modifiers.isShiftDown();
    notifyListeners([&](Listener& l) { l.listenChanged(*this, listening); });
}

void EqualizerCurveEditor::resized()
{
    // A zero-width editor has no pixels to offset by.
    handleOffset = getWidth() > 0 ? 9.0f / static_cast<float>(getWidth()) : 0.0f;
    // Handle offsets and the per-column curves follow the size.
    rebuild();
}

void EqualizerCurveEditor::lookAndFeelChanged()
{
    // Line thickness and colours from the theme are stored inside the curves, so a repaint alone
    // would still show the old ones.
    rebuildCurves();
    repaint();
}
