// The plug-in framework's processor: host parameters mapped onto one signal-processing engine,
// block processing with latency compensation and bypass, state chunk, presets, undo/redo/A-B,
// settings, translation and help.
#pragma once

#include "reverb/dsp/BaseAudioProcessor.h"
#include "reverb/dsp/SignalQueue.h"
#include "reverb/plugin/ParameterDescription.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <iostream>
#include <list>
#include <memory>
#include <vector>

// Threads: processBuffer runs on the audio thread under the wrapper's callback lock; host
// parameter, program and state calls come from host threads; editor calls from the message
// thread. The engine guards its own state. The undo/redo lists, the A/B slot, the programs,
// the preset tree and the current preset name are guarded by stateLock, which the audio path
// never takes. Listeners may be added, removed and notified from any thread.
class BasePlugInProcessor : public juce::AudioProcessor
{
public:
    // Told after every change of parameters, preset or state, on the thread that made it.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void processorChanged() = 0;
    };

    struct ProgramEntry
    {
        juce::String name; // file name without extension
        juce::String path; // full path
    };

    // The four characters VORN, first character in the most significant byte.
    static constexpr int manufacturerCode = 0x564f524e;
    static constexpr std::uint64_t stateMarker = 0x8704af4a0943473eULL;
    // setCurrentProgram ignores calls that come this soon after a state restore.
    static constexpr std::uint32_t programChangeHoldOffMs = 200;

    BasePlugInProcessor(std::shared_ptr<vorn::audio::BaseAudioProcessor> engine,
                        const juce::String& resourceName, const juce::String& productName,
                        int pluginCode, const juce::String& versionString);
    ~BasePlugInProcessor() override;

    // --- juce::AudioProcessor ---------------------------------------------------------------
    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    // The index-based parameter interface: every JUCE 7 wrapper maps it onto host parameters.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")
    int getNumParameters() override;
    const juce::String getParameterName(int index) override;
    using juce::AudioProcessor::getParameterName;
    juce::String getParameterID(int index) override;
    float getParameter(int index) override;
    const juce::String getParameterText(int index) override;
    using juce::AudioProcessor::getParameterText;
    float getParameterDefaultValue(int index) override;
    void setParameter(int index, float value) override;
    const juce::String getInputChannelName(int channelIndex) const override;
    const juce::String getOutputChannelName(int channelIndex) const override;
    bool isInputChannelStereoPair(int index) const override;
    bool isOutputChannelStereoPair(int index) const override;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void getCurrentProgramStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    void setCurrentProgramStateInformation(const void* data, int sizeInBytes) override;

    // --- own virtual operations ---------------------------------------------------------------
    virtual juce::String getProductName();
    // Returns host parameter index to its description's default (engine units).
    virtual void applyParameterDefault(int hostIndex, bool notifyHost);
    // Hooks for product data in a preset's "CustomData" element; the base writes none.
    virtual bool writeCustomPresetData(juce::XmlElement& element);
    virtual void readCustomPresetData(const juce::XmlElement& element);
    virtual void applyParameterDefaults();

    // --- block processing ---------------------------------------------------------------------
    // Audio thread. Runs one host block through the engine; an exception silences the block.
    void processBuffer(juce::AudioBuffer<float>& buffer, bool bypassed);

    // Bus rule of the plug-in: bus 0 only, 1..maxChannels channels (2 in EDIUS), input and
    // output always the same set. Applies the set to both directions or changes nothing.
    bool setPreferredBusArrangement(bool isInput, int busIndex, const juce::AudioChannelSet& set);

    // --- engine access ------------------------------------------------------------------------
    std::shared_ptr<vorn::audio::BaseAudioProcessor> getAudioProcessor() const;
    // The engine parameter bound to a host parameter; -1 for an invalid host index.
    int getEngineParameterIndex(int hostIndex) const;
    // The first host parameter bound to an engine parameter, or -1.
    int indexOfEngineParameter(int engineIndex) const;
    void notifyHostOfEngineParameter(int engineIndex);

    // The engine's listeners; JUCE's processor listeners stay reachable beside them.
    void addListener(Listener* listener);
    void removeListener(Listener* listener);
    using juce::AudioProcessor::addListener;
    using juce::AudioProcessor::removeListener;

    // Speaker abbreviation ("L", "Ls", "M", ...) to channel placement; unknown names give kind 3.
    static vorn::audio::ChannelDescriptor channelDescriptorFor(const juce::String& abbreviation);
    // The bus's speakers as abbreviations separated by single spaces ("M" for mono).
    static juce::String speakerArrangementText(const juce::AudioChannelSet& set);

    // --- state chunk --------------------------------------------------------------------------
    void writeState(juce::OutputStream& stream);
    bool readState(juce::InputStream& stream);
    int getVersionNumber() const;

    // --- presets ------------------------------------------------------------------------------
    void rebuildPresetTree();
    bool writePresetFile(const juce::File& file);
    bool readPresetFile(const juce::File& file);
    juce::String getCurrentPresetName() const;
    void setCurrentPresetName(const juce::String& name);
    juce::ValueTree getPresetTree() const;
    juce::File getUserPresetDirectory() const;
    juce::File getFactoryPresetDirectory() const;

    // --- undo, redo, A/B ----------------------------------------------------------------------
    void pushUndoState();
    void undo();
    void redo();
    void swapABSettings();
    void copySettingsToOtherSlot();
    int getNumUndoStates() const;
    int getNumRedoStates() const;

    // --- settings, translation, help ----------------------------------------------------------
    juce::PropertiesFile& getSettings();
    juce::String getHelpFileUrl(const juce::String& language);
    void showHelp();

    // The user interface language from LC_ALL, LC_MESSAGES or LANG ("pt_BR.UTF-8" gives
    // "pt-BR"; "C", "POSIX" or nothing give an empty text).
    static juce::String getDisplayLanguage();
    // The folder the plug-in module lies in. Tests may point it elsewhere (empty File resets).
    static juce::File getModuleFolder();
    // $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
    static juce::File getUserConfigurationFolder();
    static void setModuleFolderForTesting(const juce::File& folder);

protected:
    // The product appends its descriptions after the base constructor.
    juce::OwnedArray<ParameterDescription> parameterDescriptions;

private:
    void initialisePresetFolders();
    void addPresetFolder(juce::ValueTree& parent, const juce::File& folder, int& nextIndex);
    void addPresetFiles(juce::ValueTree& parent, const juce::File& folder, int& nextIndex);
    std::unique_ptr<juce::PropertiesFile> createSettingsFile();
    void loadTranslation();
    juce::File resourceFolder() const;
    juce::MemoryBlock currentChunk();
    bool applyChunk(const juce::MemoryBlock& chunk);
    void notifyListeners();
    void primeOutputFifo(int samples, int channels);
    bool isValidHostIndex(int index) const;
    // Every engine parameter back to its value when the processor was made.
    void applyEngineDefaults();
    // Runs every host parameter's mapping again from the engine's current values, so the engine
    // parameters a mapping drives besides its own follow; the bound values stay as they are.
    void reapplyParameterMappings();
    bool editorIsOpen();
    // Runs f; a std::exception's text (or a note for anything else) goes to standard error
    // without a line end, and the exception stops here. Returns whether f completed.
    template <typename F> static bool guarded(F&& f) noexcept
    {
        try
        {
            f();
            return true;
        }
        catch (const std::exception& e)
        {
            std::cerr << e.what();
        }
        catch (...)
        {
            std::cerr << "Unknown exception";
        }
        return false;
    }

    std::list<juce::MemoryBlock> undoStates;
    std::list<juce::MemoryBlock> redoStates;
    juce::MemoryBlock otherSlotState;
    juce::ListenerList<Listener, juce::Array<Listener*, juce::CriticalSection>> listeners;
    std::unique_ptr<juce::PropertiesFile> settings;
    juce::String productName;
    int pluginCode;
    juce::String resourceName;
    juce::String versionString;
    std::uint32_t lastStateRestoreTime = 0;
    bool stateEverRestored = false;
    int bufferedSamples = 0;
    int engineLatency = 0;
    std::shared_ptr<vorn::audio::BaseAudioProcessor> engine;
    std::vector<float> engineDefaults; // engine parameter i's value at construction
    juce::File factoryPresetDirectory;
    juce::File userPresetDirectory;
    juce::ValueTree presetTree;
    juce::Array<ProgramEntry> programs;
    juce::String currentPresetName;
    int maxChannels = 8;
    int resetProgramIndex = 0;
    int currentProgram = 0;
    vorn::audio::SignalQueue outputFifo;
    // The host block handed to the engine; its storage is reused (it grows with the longest
    // block), so that a block allocates nothing.
    vorn::audio::Signal hostBlock;
    mutable juce::CriticalSection stateLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BasePlugInProcessor)
};
