// Base of the plug-in's editor windows: the owned theme chosen in the settings file, a tooltip
// window, the preset menu with export and import of preset files, and the host's question
// which parameter a control shows.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class BasePlugInProcessor;
class BaseTheme;

// Message thread only. The host's wrapper creates the editor when its window opens and deletes
// it when the window closes. Children are owned by the editor; the theme outlives them.
class BasePluginEditor : public juce::AudioProcessorEditor
{
public:
    // Preset menu ids.
    static constexpr int exportPresetItemId = 8208;
    static constexpr int importPresetItemId = 8209;
    static constexpr int firstPresetItemId = 8448; // + the preset's "Index"

    // Reads "ThemeId" from the processor's settings, makes that theme and the preset menu.
    explicit BasePluginEditor(BasePlugInProcessor& processor);
    ~BasePluginEditor() override;

    // The host parameter a ParameterSlider is bound to; -1 for every other component.
    int getControlParameterIndex(juce::Component& component) override;

    // Re-reads the processor into the controls; the base does nothing.
    virtual void refresh();
    // 1 selects the brushed-steel theme, any other id the dark one; the id is stored
    // unchanged in "ThemeId" on every call.
    virtual void setTheme(int newThemeId);
    int getThemeId() const { return themeId; }

    // File dialogs (asynchronous; the result arrives later on the message thread).
    void exportPreset();
    void importPreset();
    // What the dialogs do with the chosen file. Export writes it and, on success, makes its
    // name the current preset's and lists it; import pushes an undo state and reads it.
    void exportPresetTo(const juce::File& file);
    void importPresetFrom(const juce::File& file);

    // Rescans the processor's preset folders and rebuilds the menu from the preset tree.
    void rebuildPresetMenu();
    // Shows the preset menu at target; the result reaches presetMenuCallback unless the editor
    // is gone by then.
    void showPresetMenu(juce::Component* target);
    static void presetMenuCallback(int result, BasePluginEditor* editor);

    const juce::PopupMenu& getPresetMenu() const { return presetMenu; }
    BaseTheme* getTheme() const { return theme.get(); }
    BasePlugInProcessor& getPlugInProcessor() const { return plugInProcessor; }

protected:
    // Makes newTheme the editor's (and the preset menu's) look-and-feel, then deletes the theme
    // held before. Null leaves the editor without a theme.
    void installTheme(std::unique_ptr<BaseTheme> newTheme);

private:
    static void addPresetFolderItems(juce::PopupMenu& menu, const juce::ValueTree& folder);

    BasePlugInProcessor& plugInProcessor;
    std::unique_ptr<BaseTheme> theme;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    juce::PopupMenu presetMenu;
    int themeId = 0;
    std::unique_ptr<juce::FileChooser> fileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BasePluginEditor)
};
