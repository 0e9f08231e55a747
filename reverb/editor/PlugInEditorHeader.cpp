// Editor header: buttons, layout, main menu and the About window.
#include "reverb/editor/PlugInEditorHeader.h"

#include "reverb/editor/AboutDialog.h"
#include "reverb/editor/BasePluginEditor.h"
#include "reverb/editor/IconButton.h"
#include "reverb/plugin/BasePlugInProcessor.h"
#include "reverb/plugin/HelpLauncher.h"
#include "reverb/themes/BaseTheme.h"

#include "EditorResources.h"

namespace
{
// Builds the bar of buttons, lays it out and turns clicks into calls on the bound processor and
// editor. The constructor creates the buttons with this header as their listener;
// setEditorAndProcessor then supplies the two pointers, which are not owned, and refreshes what
// depends on them. Clicks arrive in buttonClicked, while menu choices come back later through
// menuCallback, which handles the header's own ids and passes other results to the listeners. The
// A and B toggle states record which slot is active, and the copy picture follows them.
std::unique_ptr<juce::Drawable> picture(const char* data, int size)
{
    return juce::Drawable::createFromImageData(data, static_cast<size_t>(size));
}

std::unique_ptr<juce::Drawable> copyPicture(bool slotA)
{
    // With A active the copy goes to B, and the other way round.
    return slotA ? picture(EditorResources::CopyToBIcon_svg, EditorResources::CopyToBIcon_svgSize)
                 : picture(EditorResources::CopyToAIcon_svg, EditorResources::CopyToAIcon_svgSize);
}

// The owner gets the button as a child without owning it; the returned pointer does, so the caller
// must keep it. text must not be null because its first character is read, and an empty one skips
// the translation. edges are juce::Button connected-edge flags, which let neighbouring buttons
// join up.
template <typename ButtonType>
std::unique_ptr<ButtonType> makeButton(juce::Component& owner, juce::Button::Listener& listener,
                                       const char* name, const char* tooltip, const char* text,
                                       int edges)
{
    auto button = std::make_unique<ButtonType>(name);
    owner.addAndMakeVisible(*button);
    button->setTooltip(juce::translate(tooltip));
    button->setButtonText(text[0] != 0 ? juce::translate(text) : juce::String());
    button->setConnectedEdges(edges);
    button->addListener(&listener);
    return button;
}
} // namespace

PlugInEditorHeader::PlugInEditorHeader()
{
    using B = juce::Button;
    logoButton = makeButton<juce::ImageButton>(*this, *this, "logoButton", "Vorn Digital", "", 0);
    undoButton = makeButton<IconButton>(*this, *this, "undoButton", "Undo last changes", "<-",
                                        B::ConnectedOnRight);
    redoButton = makeButton<IconButton>(*this, *this, "redoButton", "Redo changes", "->",
                                        B::ConnectedOnLeft);
    aSettingsButton = makeButton<juce::TextButton>(*this, *this, "aSettingsButton",
                                                   "Load A settings", "A", B::ConnectedOnRight);
    bSettingsButton = makeButton<juce::TextButton>(*this, *this, "bSettingsButton",
                                                   "Load B settings", "B", B::ConnectedOnLeft);
    copyButton = makeButton<IconButton>(*this, *this, "copyButton", "Copy settings", "->",
                                        B::ConnectedOnLeft | B::ConnectedOnRight);
    menuButton = makeButton<IconButton>(*this, *this, "menuButton", "Display menu", ":=", 0);
    nextPresetButton = makeButton<IconButton>(*this, *this, "nextPresetButton", "Load next preset",
                                              "->", B::ConnectedOnLeft);
    previousPresetButton = makeButton<IconButton>(
        *this, *this, "previousPresetButton", "Load previous preset", "<-", B::ConnectedOnRight);
    currentPresetButton =
        makeButton<juce::TextButton>(*this, *this, "currentPresetButton", "Show available presets",
                                     "Default", B::ConnectedOnLeft | B::ConnectedOnRight);

    const auto logo = juce::ImageCache::getFromMemory(EditorResources::MakerLogo_png,
                                                      EditorResources::MakerLogo_pngSize);
    // One image serves the three states, told apart by opacity: 1.0 normal, 0.8 under the mouse,
    // 0.6 pressed. The transparent overlays add no tint, and the image is rescaled to the button
    // with its proportions kept.
    logoButton->setImages(false, true, true, logo, 1.0f, juce::Colours::transparentBlack, logo,
                          0.8f, juce::Colours::transparentBlack, logo, 0.6f,
                          juce::Colours::transparentBlack);

    // The size change calls resized() at once, which dereferences the buttons, so it has to come
    // after they are all created.
    setSize(800, 200);
    showThemesMenu = true;
    showHelpItem = true;
    // Slot A starts active. No notification is sent, since one would arrive in buttonClicked as if
    // the user had clicked.
    aSettingsButton->setToggleState(true, juce::dontSendNotification);

    previousPresetButton->setDrawable(
        picture(EditorResources::PreviousIcon_svg, EditorResources::PreviousIcon_svgSize));
    nextPresetButton->setDrawable(
        picture(EditorResources::NextIcon_svg, EditorResources::NextIcon_svgSize));
    undoButton->setDrawable(
        picture(EditorResources::UndoIcon_svg, EditorResources::UndoIcon_svgSize));
    redoButton->setDrawable(
        picture(EditorResources::RedoIcon_svg, EditorResources::RedoIcon_svgSize));
    copyButton->setDrawable(copyPicture(true));
    menuButton->setDrawable(
        picture(EditorResources::MenuIcon_svg, EditorResources::MenuIcon_svgSize));

    // The header's own area lets clicks through to what lies beneath, while its child buttons
    // still receive theirs.
    setInterceptsMouseClicks(false, true);
}

PlugInEditorHeader::~PlugInEditorHeader()
{
    mainMenu.setLookAndFeel(nullptr);
    // An About window still open goes with the editor, so none outlives the plug-in's code.
    delete aboutWindow.getComponent();
}

// The pointers are stored first because the calls below read them. Each call with a processor
// overwrites the other slot again. A null processor leaves the preset name as it was and gives the
// default title width.
void PlugInEditorHeader::setEditorAndProcessor(BasePluginEditor* newEditor,
                                               BasePlugInProcessor* newProcessor)
{
    editor = newEditor;
    processor = newProcessor;
    if (processor != nullptr)
        processor->copySettingsToOtherSlot(); // A and B start with the same settings
    updatePresetName();
    rebuildMenu();
    layoutPresetControls();
}

void PlugInEditorHeader::addListener(Listener* listener)
{
    // A listener added twice is still told once, and one removal is enough.
    listeners.addIfNotAlreadyThere(listener);
}

void PlugInEditorHeader::removeListener(Listener* listener)
{
    listeners.removeFirstMatchingValue(listener);
}

// Avoid 0, which stands for a dismissed menu, and the header's own ids, which menuCallback handles
// before the listeners could see them.
void PlugInEditorHeader::addMenuItem(int id, const juce::String& text)
{
    extraMenuItems.set(id, ExtraMenuItem{text, true, false});
    rebuildMenu();
}

void PlugInEditorHeader::hideHelpItem()
{
    if (!showHelpItem)
        return;
    showHelpItem = false;
    rebuildMenu();
}

// The menu is a snapshot: ticks, names and the look-and-feel are taken here, so a change to any of
// them shows after another call. Extra items come first, in the hash map's order, which need not
// be the order they were added.
void PlugInEditorHeader::rebuildMenu()
{
    mainMenu.clear();
    mainMenu.setLookAndFeel(&getLookAndFeel());
    if (extraMenuItems.size() > 0)
    {
        for (juce::HashMap<int, ExtraMenuItem>::Iterator i(extraMenuItems); i.next();)
            mainMenu.addItem(i.getKey(), i.getValue().text, i.getValue().enabled,
                             i.getValue().ticked);
        mainMenu.addSeparator();
    }
    if (showHelpItem)
        mainMenu.addItem(helpItemId, juce::translate("Help..."));
    mainMenu.addSeparator(); // JUCE adds none to an empty menu or after another separator
    if (showThemesMenu)
    {
        // -1 matches neither theme, so without an editor no item is ticked.
        const int current = editor != nullptr ? editor->getThemeId() : -1;
        juce::PopupMenu themes;
        themes.addItem(darkThemeItemId, juce::translate("Simplistic dark"), true, current == 0);
        themes.addItem(steelThemeItemId, juce::translate("Brushed steel"), true, current == 1);
        mainMenu.addSubMenu(juce::translate("Themes"), themes);
    }
    const auto name = processor != nullptr ? processor->getName() : juce::String();
    mainMenu.addItem(aboutItemId, juce::translate("About") + " " + name + "...");
}

void PlugInEditorHeader::updatePresetName()
{
    if (processor != nullptr)
        currentPresetButton->setButtonText(processor->getCurrentPresetName());
}

void PlugInEditorHeader::resized()
{
    const int w = getWidth();
    logoButton->setBounds(8, -1, 83, 42);
    previousPresetButton->setBounds(304, 8, 24, 24);
    currentPresetButton->setBounds(328, 8, w - 544, 24);
    nextPresetButton->setBounds(w - 216, 8, 24, 24);
    undoButton->setBounds(w - 176, 8, 24, 24);
    redoButton->setBounds(w - 152, 8, 24, 24);
    aSettingsButton->setBounds(w - 120, 8, 24, 24);
    copyButton->setBounds(w - 96, 8, 24, 24);
    bSettingsButton->setBounds(w - 72, 8, 24, 24);
    menuButton->setBounds(w - 40, 8, 32, 24);
    // Must stay last: it places the previous and current preset buttons again, this time to fit
    // the title.
    layoutPresetControls();
}

// At width 800 with the default title width 120, the previous button starts at 272 and the current
// one at 296 with width 288, ending at 584 = w - 216, where the next button starts. The title
// width cancels out, so that end stays put for any title.
void PlugInEditorHeader::layoutPresetControls()
{
    int titleWidth = defaultTitleWidth;
    if (auto* theme = dynamic_cast<BaseTheme*>(&getLookAndFeel()); theme && processor)
        titleWidth = static_cast<int>(theme->getHeaderTitleWidth(processor->getProductName()));
    const int w = getWidth();
    previousPresetButton->setBounds(152 + titleWidth, 8, 24, 24);
    // The current preset button ends where the next button begins.
    currentPresetButton->setBounds(176 + titleWidth, 8, w - titleWidth - 392, 24);
}

void PlugInEditorHeader::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const float middle = static_cast<float>(w) / 2.0f;
    // A shadow fading from about 20 % black (0x32 of 255) at y = 40 to nothing at y = 46, filling
    // the 6 rows under the bar.
    g.setGradientFill(juce::ColourGradient(juce::Colours::black.withAlpha(juce::uint8(0x32)),
                                           middle, 40.0f, juce::Colours::transparentBlack, middle,
                                           46.0f, false));
    g.fillRect(0, barHeight, w, 6);
    if (auto* theme = dynamic_cast<BaseTheme*>(&getLookAndFeel()))
    {
        theme->drawHeader(g, w, barHeight,
                          processor != nullptr ? processor->getProductName() : juce::String());
    }
    else
    {
        g.setColour(juce::Colours::white);
        g.fillRect(0, 0, w, barHeight);
    }
}

// b is true for slot B. It swaps unconditionally, so buttonClicked calls it just when the opposite
// button is on; a swap for the slot already active would put settings and toggles out of step. The
// processor must not be null.
void PlugInEditorHeader::selectSlot(bool b)
{
    processor->swapABSettings();
    aSettingsButton->setToggleState(!b, juce::dontSendNotification);
    bSettingsButton->setToggleState(b, juce::dontSendNotification);
    copyButton->setDrawable(copyPicture(!b));
}

void PlugInEditorHeader::buttonClicked(juce::Button* button)
{
    // Handled before the processor test, so the logo works on an unbound header too.
    if (button == logoButton.get())
    {
        halvane::launch("xdg-open", {makerWebPage});
        return;
    }
    if (processor == nullptr)
        return;
    if (button == undoButton.get())
        processor->undo();
    else if (button == redoButton.get())
        processor->redo();
    else if (button == aSettingsButton.get())
    {
        if (bSettingsButton->getToggleState())
            selectSlot(false);
    }
    else if (button == bSettingsButton.get())
    {
        if (aSettingsButton->getToggleState())
            selectSlot(true);
    }
    else if (button == copyButton.get())
        processor->copySettingsToOtherSlot();
    else if (button == menuButton.get())
        mainMenu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(menuButton.get()),
                               juce::ModalCallbackFunction::forComponent(menuCallback, this));
    else if (button == nextPresetButton.get() || button == previousPresetButton.get())
    {
        const int n = processor->getNumPrograms();
        // Without programs there is nothing to step to, and the remainder below would divide by
        // zero.
        if (n <= 0)
            return;
        const int c = processor->getCurrentProgram();
        // Both directions wrap. With n = 5, next from 4 gives 5 % 5 = 0 and previous from 0 gives
        // 4 % 5 = 4. Adding n first keeps the operand from going negative, where % would yield -1.
        processor->setCurrentProgram(button == nextPresetButton.get() ? (c + 1) % n
                                                                      : (c + n - 1) % n);
    }
    else if (button == currentPresetButton.get() && editor != nullptr)
        editor->showPresetMenu(currentPresetButton.get());
}

// The menu runs asynchronously, so the header may be gone before a choice is made; JUCE then
// passes a null header.
void PlugInEditorHeader::menuCallback(int result, PlugInEditorHeader* header)
{
    if (header == nullptr)
        return;
    switch (result)
    {
    case aboutItemId:
        header->showAboutDialog();
        break;
    case helpItemId:
        if (header->processor != nullptr)
            header->processor->showHelp();
        break;
    case darkThemeItemId:
    case steelThemeItemId:
        if (header->editor != nullptr)
            header->editor->setTheme(result == darkThemeItemId ? 0 : 1);
        // Moves the tick to the chosen theme and picks up the look-and-feel now in force.
        header->rebuildMenu();
        break;
    default:
        header->menuItemSelected(result); // also 0, a dismissed menu
        break;
    }
}

void PlugInEditorHeader::menuItemSelected(int menuItemId)
{
    // A listener may remove itself or others during its call.
    for (int i = listeners.size() - 1; i >= 0; --i)
    {
        // The list may have shrunk by several entries during the last call. If the call for index
        // 2 empties a list of three, i arrives as 1 and is clamped to -1, which ends the loop
        // instead of reading past the end.
        i = juce::jmin(i, listeners.size() - 1);
        if (i < 0)
            break;
        listeners.getUnchecked(i)->headerMenuItemSelected(menuItemId);
    }
}

std::unique_ptr<AboutDialog> PlugInEditorHeader::createAboutDialog() const
{
    auto about = std::make_unique<AboutDialog>();
    if (processor != nullptr)
        about->setProductName(processor->getProductName());
    return about;
}

void PlugInEditorHeader::showAboutDialog()
{
    juce::DialogWindow::LaunchOptions options;
    const auto name = processor != nullptr ? processor->getName() : juce::String();
    options.dialogTitle = juce::translate("About") + " " + name;
    options.dialogBackgroundColour = juce::Colours::white;
    // Ownership passes to the options and on to the window, which deletes the panel with itself.
    options.content.setOwned(createAboutDialog().release());
    options.componentToCentreAround = getParentComponent();
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    if (auto* window = options.launchAsync())
    {
        window->setAlwaysOnTop(true);
        // The window deletes itself when dismissed, and the SafePointer then becomes null. The
        // destructor therefore deletes a window that is still open and otherwise does nothing.
        aboutWindow = window;
    }
}
