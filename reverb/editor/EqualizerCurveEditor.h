// The framework's equaliser view: a curve editor whose handles stand for equaliser bands on a
// logarithmic frequency axis and a linear dB axis, with the bands' responses, the channel
// groups' combined responses and the selected band's bandwidth, slope and extra handles.
#pragma once

#include "reverb/editor/CurveEditor.h"

#include <vector>

// Message thread only; the curves go through the base editor's locked map.
class EqualizerCurveEditor : public CurveEditor
{
public:
    enum ColourIds
    {
        curveColourId = BaseTheme::equalizerCurveColourId,
        curveFillColourId = BaseTheme::equalizerCurveFillColourId // the group curves' fill
    };

    enum BandType
    {
        lowShelf = 0,
        bell = 1,
        highShelf = 2,
        highPass = 3,
        bandStop = 4,
        bandPass = 5,
        lowPass = 6 // a negative type hides the band
    };

    enum BandChannel
    {
        bothChannels = 0,
        midChannel = 1,
        sideChannel = 2,
        leftChannel = 3,
        rightChannel = 4
    };

    // Handles of the selected band besides its own.
    static constexpr int lowerBandwidthHandle = 8192;
    static constexpr int upperBandwidthHandle = 8193;
    static constexpr int lowerSlopeHandle = 8194;
    static constexpr int upperSlopeHandle = 8195;
    static constexpr int extraHandle = 8196;

    // Curve keys.
    static constexpr int selectedBandCurve = 4096;
    static constexpr int leftGroupCurve = 4097;
    static constexpr int rightGroupCurve = 4098;
    static constexpr int sideGroupCurve = 4099;
    static constexpr int midGroupCurve = 4100;

    struct Band
    {
        int type = bell;
        float frequency = 1000.0f; // Hz
        float gain = 0.0f;         // dB
        float bandwidth = 1.0f;    // octaves (bell, band-stop, band-pass)
        float slope = 12.0f;       // dB per octave (shelves and pass filters)
        float extra = 0.0f;        // dB: shelf overshoot, pass-filter resonance; not negative
        int channel = bothChannels;
        bool slopeLocked = false; // the user cannot change the slope
        juce::Colour colour = juce::Colours::orange;

        bool operator==(const Band& other) const;
        bool operator!=(const Band& other) const { return !(*this == other); }
    };

    // Called on the message thread, from the last listener added to the first.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void bandChanged(EqualizerCurveEditor&) {}
        virtual void bandDoubleClicked(EqualizerCurveEditor&, int /*key*/) {}
        virtual void selectedBandChanged(EqualizerCurveEditor&, int /*index*/) {}
        virtual void addBandRequested(EqualizerCurveEditor&, float /*frequencyHz*/,
                                      float /*gainDb*/)
        {
        }
        virtual void listenChanged(EqualizerCurveEditor&, bool /*listening*/) {}
    };

    // The framework's neutral colour (the excluded band) and the groups' fixed colours.
    static juce::Colour neutralColour() { return juce::Colours::grey; }
    static juce::Colour groupColour(int curveKey);

    // Gains -24..24 dB, 20 Hz to half of 48 kHz.
    EqualizerCurveEditor();
    ~EqualizerCurveEditor() override;

    using CurveEditor::addListener;
    using CurveEditor::removeListener;
    // Not owned; a listener must be removed before it is destroyed.
    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    // Axis mappings with the normalised coordinates of the curve editor; an empty range maps
    // to 0.
    float gainOf(float y) const;
    float yOf(float gainDb) const;
    float frequencyOf(float x) const;
    float xOf(float frequency) const;

    // Bands have the keys 0 .. number of bands - 1, which are also their handles' keys.
    int getNumBands() const { return bands.size(); }
    Band getBand(int key) const; // a default band when absent
    // Stores a band that differs from the stored one, tells the listeners (bandChanged) and
    // rebuilds handles and curves; an equal band changes nothing.
    void setBand(int key, const Band& band);
    // Drops a band and its handle (and the selection, listening or exclusion of it).
    void removeBand(int key);

    // "%.1f Hz", and the note name with its octave when the frequency is at least near 27.5 Hz
    // (A0): 440 Hz gives "440.0 Hz (A4)".
    static juce::String frequencyText(float frequency);

    // Ranges and style; each rebuilds handles and curves.
    void setGainRange(float minimumDb, float maximumDb);
    // The right edge is half the sample rate.
    void setFrequencyRange(float minimumHz, float rate);
    void setPassHandlesOnTop(bool onTop);
    void setShowExtraHandle(bool show);
    void setSelectedBand(int key);
    // The band listened to (-1 for none): every band shows its listening counterpart.
    void setListenBand(int key);
    // A band drawn in the neutral colour and left out of the group curves (-1 for none).
    void setExcludedBand(int key);

    float getMinGain() const { return minGain; }
    float getMaxGain() const { return maxGain; }
    float getMinFrequency() const { return minFrequency; }
    float getSampleRate() const { return sampleRate; }
    int getSelectedBand() const { return selectedBand; }
    int getListenBand() const { return listenBand; }
    int getExcludedBand() const { return excludedBand; }
    // 9 pixels in normalised x.
    float getHandleOffset() const { return handleOffset; }

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event,
                        const juce::MouseWheelDetails& wheel) override;
    void modifierKeysChanged(const juce::ModifierKeys& modifiers) override;
    void resized() override;
    void lookAndFeelChanged() override;

protected:
    void handleMoved(int index, Handle& handle) override;
    void handleSelected(int index) override;
    void handleDoubleClicked(int index, Handle& handle) override;
    void emptyDoubleClicked(juce::Point<float> point) override;
    void getReadoutText(juce::Point<float> point, juce::String& text) override;

private:
    template <typename Callback> void notifyListeners(Callback&& callback)
    {
        for (int i = listeners.size(); --i >= 0;)
            if (i < listeners.size())
                callback(*listeners.getUnchecked(i));
    }
    void notifyBandChanged();
    void rebuild();
    void rebuildHandles();
    void addSelectedBandHandles(const Band& band);
    void rebuildCurves();
    std::vector<float> bandResponse(const Band& band, const std::vector<float>& frequencies) const;
    juce::Array<juce::Point<float>> responsePoints(const std::vector<float>& response) const;
    void updateBandReadout();

    juce::HashMap<int, Band> bands;
    juce::Array<Listener*> listeners;
    float minGain = -24.0f;
    float maxGain = 24.0f;
    float minFrequency = 20.0f;
    float sampleRate = 48000.0f;
    float handleOffset = 0.0f;
    bool passHandlesOnTop = false;
    bool showExtraHandle = false;
    int selectedBand = -1;
    int listenBand = -1;
    int excludedBand = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EqualizerCurveEditor)
};
