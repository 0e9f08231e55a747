// The bar across the top of the editor: the maker's logo, the preset browser, undo and redo,
// the A/B comparison with its copy button and a menu button with a small main menu.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class AboutDialog;
class BasePlugInProcessor;
class BasePluginEditor;
class IconButton;

// Message thread only. Bind it with setEditorAndProcessor before it is painted or clicked.
class PlugInEditorHeader : public juce::Component, public juce::Button::Listener
{
public:
    // Told of chosen main menu items that the header does not handle itself.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void headerMenuItemSelected(int menuItemId) = 0;
    };

    struct ExtraMenuItem
    {
        juce::String text;
        bool enabled = true;
        bool ticked = false;
    };

    // Main menu ids.
    static constexpr int aboutItemId = 8193;
    static constexpr int helpItemId = 8194;
    static constexpr int darkThemeItemId = 8224;
    static constexpr int steelThemeItemId = 8225;
    // Height of the bar itself; the shadow below it reaches 6 pixels further.
    static constexpr int barHeight = 40;
    // Title width when the look-and-feel is no theme or no processor is bound.
    static constexpr int defaultTitleWidth = 120;
    // The page the logo opens.
    static constexpr const char* makerWebPage = "https://www.vorn-digital.com/";

    PlugInEditorHeader();
    ~PlugInEditorHeader() override;

    // Binds the header; copies the current settings into the other A/B slot.
    void setEditorAndProcessor(BasePluginEditor* editor, BasePlugInProcessor* processor);

    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    // Puts an enabled, unticked item under id (replacing one there) and rebuilds the menu.
    void addMenuItem(int id, const juce::String& text);
    // Call after changing showHelpItem or showThemesMenu.
    void rebuildMenu();
    void hideHelpItem();
    void updatePresetName();
    // Places the previous and current preset buttons after the title the theme draws.
    void layoutPresetControls();
    // Opens the About window (modal, always on top, deleted when dismissed).
    void showAboutDialog();
    // Passes an id to the listeners, the last added first.
    virtual void menuItemSelected(int menuItemId);
    static void menuCallback(int result, PlugInEditorHeader* header);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

    const juce::PopupMenu& getMainMenu() const { return mainMenu; }
    // The panel the About window shows, with the processor's product name.
    std::unique_ptr<AboutDialog> createAboutDialog() const;

    bool showHelpItem = true;
    bool showThemesMenu = true;

    // The buttons, owned by the header (component names as the members).
    std::unique_ptr<juce::ImageButton> logoButton;
    std::unique_ptr<IconButton> undoButton;
    std::unique_ptr<IconButton> redoButton;
    std::unique_ptr<juce::TextButton> aSettingsButton;
    std::unique_ptr<juce::TextButton> bSettingsButton;
    std::unique_ptr<IconButton> copyButton;
    std::unique_ptr<IconButton> menuButton;
    std::unique_ptr<IconButton> nextPresetButton;
    std::unique_ptr<IconButton> previousPresetButton;
    std::unique_ptr<juce::TextButton> currentPresetButton;

private:
    void selectSlot(bool b);

    juce::Array<Listener*> listeners;
    BasePluginEditor* editor = nullptr;
    BasePlugInProcessor* processor = nullptr;
    juce::PopupMenu mainMenu;
    juce::HashMap<int, ExtraMenuItem> extraMenuItems;
    juce::Component::SafePointer<juce::Component> aboutWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlugInEditorHeader)
};
