// Editor framework: theme choice, preset menu, preset export and import.
#include "reverb/editor/BasePluginEditor.h"

#include "reverb/editor/ParameterSlider.h"
#include "reverb/plugin/BasePlugInProcessor.h"
#include "reverb/themes/BaseTheme.h"

namespace
{
// The same key is read in the constructor and written in setTheme, so a choice carries over to the
// next editor.
constexpr const char* themeIdKey = "ThemeId";
}

BasePluginEditor::BasePluginEditor(BasePlugInProcessor& p)
    : juce::AudioProcessorEditor(p), plugInProcessor(p)
{
    // JUCE's default delay of 700 ms before a tip shows.
    tooltipWindow = std::make_unique<juce::TooltipWindow>(this);
    // A virtual call from a constructor runs this class's version, so an override in a derived
    // editor does not take part here. The call also writes the id back to the settings, 0 if none
    // was stored.
    setTheme(plugInProcessor.getSettings().getIntValue(themeIdKey, 0));
    rebuildPresetMenu();
}

BasePluginEditor::~BasePluginEditor()
{
    // Nothing may use the theme when it goes.
    setLookAndFeel(nullptr);
    // The menu holds its own reference to the theme, separate from the editor's, so it must be
    // released as well before the theme is deleted.
    presetMenu.setLookAndFeel(nullptr);
    presetMenu.clear();
    tooltipWindow.reset();
    fileChooser.reset();
    theme.reset();
}

int BasePluginEditor::getControlParameterIndex(juce::Component& component)
{
    // The cast fails for any other component, including a child or wrapper of a slider, so the
    // host has to pass the slider itself.
    if (auto* slider = dynamic_cast<ParameterSlider*>(&component))
        return slider->hostParameterIndex;
    return -1;
}

void BasePluginEditor::refresh() {}

void BasePluginEditor::setTheme(int newThemeId)
{
    // The id is not checked or limited here; the factory decides which theme it stands for, and
    // the number is then stored as given.
    installTheme(BaseTheme::createForThemeId(newThemeId));
    themeId = newThemeId;
    plugInProcessor.getSettings().setValue(themeIdKey, newThemeId);
}

void BasePluginEditor::installTheme(std::unique_ptr<BaseTheme> newTheme)
{
    // The new theme is in place before the old one is deleted, so no component ever points at
    // a deleted look-and-feel.
    auto previous = std::move(theme);
    theme = std::move(newTheme);
    setLookAndFeel(theme.get());
    presetMenu.setLookAndFeel(theme.get());
    previous.reset();
}

void BasePluginEditor::rebuildPresetMenu()
{
    // The tree must be rebuilt before it is fetched below, or the menu would show the folders as
    // they were at the previous scan.
    plugInProcessor.rebuildPresetTree();
    presetMenu.clear();
    const auto tree = plugInProcessor.getPresetTree();
    for (int i = 0; i < tree.getNumChildren(); ++i)
    {
        const auto folder = tree.getChild(i);
        // Top-level folders become section headers in the main menu, while folders inside them
        // become submenus. Only these top-level names are translated; preset and subfolder names
        // are shown as stored.
        presetMenu.addSectionHeader(juce::translate(folder.getProperty("Name").toString()));
        addPresetFolderItems(presetMenu, folder);
    }
    presetMenu.addSectionHeader(juce::translate("Saving & loading"));
    presetMenu.addItem(exportPresetItemId, juce::translate("Save user preset file..."), true,
                       false);
    presetMenu.addItem(importPresetItemId, juce::translate("Load user preset file..."), true,
                       false);
}

void BasePluginEditor::addPresetFolderItems(juce::PopupMenu& menu, const juce::ValueTree& folder)
{
    for (int i = 0; i < folder.getNumChildren(); ++i)
    {
        const auto child = folder.getChild(i);
        if (child.hasType("PresetFolder"))
        {
            juce::PopupMenu subMenu;
            // The submenu is filled before it is added, because addSubMenu takes its own copy and
            // later items would not reach it. The recursion follows folders to whatever depth the
            // tree has.
            addPresetFolderItems(subMenu, child);
            menu.addSubMenu(child.getProperty("Name").toString(), subMenu);
        }
        else if (child.hasType("Preset"))
        {
            // The id carries the program number: index 3 becomes item 8451, and presetMenuCallback
            // subtracts 8448 to get 3 back. A preset without an "Index" is treated as number 0.
            const int index = static_cast<int>(child.getProperty("Index", 0));
            menu.addItem(firstPresetItemId + index, child.getProperty("Name").toString(), true,
                         false);
        }
    }
}

void BasePluginEditor::showPresetMenu(juce::Component* target)
{
    // The call returns at once. forComponent tracks the editor weakly, so closing the window while
    // the menu is open does not leave the callback with a dangling pointer.
    presetMenu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(target),
                             juce::ModalCallbackFunction::forComponent(presetMenuCallback, this));
}

void BasePluginEditor::presetMenuCallback(int result, BasePluginEditor* editor)
{
    if (editor == nullptr)
        return;
    // Dismissing the menu gives 0, which matches no branch. The two file commands have ids below
    // firstPresetItemId, so they cannot be mistaken for presets with an index of 0 or more.
    if (result == exportPresetItemId)
        editor->exportPreset();
    else if (result == importPresetItemId)
        editor->importPreset();
    else if (result >= firstPresetItemId)
        editor->plugInProcessor.setCurrentProgram(result - firstPresetItemId);
}

void BasePluginEditor::exportPreset()
{
    // The chooser is a member because it must stay alive after this method returns, until the
    // dialog is finished. importPreset uses the same member, so starting either dialog replaces
    // the chooser of the other.
    fileChooser = std::make_unique<juce::FileChooser>(
        juce::translate("Please choose a file name for the preset file you want to export..."),
        plugInProcessor.getUserPresetDirectory(), "*.xml");
    constexpr int chooserFlags = juce::FileBrowserComponent::saveMode |
                                 juce::FileBrowserComponent::canSelectFiles |
                                 juce::FileBrowserComponent::warnAboutOverwriting;
    // The dialog can outlast the editor, so the lambda holds a pointer that turns null when the
    // editor is deleted.
    juce::Component::SafePointer<BasePluginEditor> self(this);
    fileChooser->launchAsync(chooserFlags,
                             [self](const juce::FileChooser& chooser)
                             {
                                 const auto file = chooser.getResult();
                                 // A cancelled dialog yields an empty File, and nothing is
                                 // written.
                                 if (self != nullptr && file != juce::File())
                                     self->exportPresetTo(file);
                             });
}

void BasePluginEditor::exportPresetTo(const juce::File& file)
{
    // On failure the preset name, the controls and the menu stay as they were.
    if (!plugInProcessor.writePresetFile(file))
        return;
    // The name is set before refresh so that an override re-reading the processor sees it;
    // exporting "Hall.xml" makes it "Hall". The menu is rebuilt last, after the file exists on
    // disk, so that the rescan can find it.
    plugInProcessor.setCurrentPresetName(file.getFileNameWithoutExtension());
    refresh();
    rebuildPresetMenu();
}

void BasePluginEditor::importPreset()
{
    fileChooser = std::make_unique<juce::FileChooser>(
        juce::translate("Please select the preset file you want to import..."),
        plugInProcessor.getUserPresetDirectory(), "*.xml");
    constexpr int chooserFlags =
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    juce::Component::SafePointer<BasePluginEditor> self(this);
    fileChooser->launchAsync(chooserFlags,
                             [self](const juce::FileChooser& chooser)
                             {
                                 const auto file = chooser.getResult();
                                 // The same two guards as in exportPreset: the editor must still
                                 // exist and a file must have been chosen.
                                 if (self != nullptr && file != juce::File())
                                     self->importPresetFrom(file);
                             });
}

void BasePluginEditor::importPresetFrom(const juce::File& file)
{
    // Undoable in one step; the processor's change notification refreshes the product editor.
    plugInProcessor.pushUndoState();
    // The undo state has to be pushed before this call, while the processor still holds the
    // settings that the file will replace.
    plugInProcessor.readPresetFile(file);
}
