// Editor framework: the theme chosen in the settings, the preset menu built from the preset
// tree, preset export and import, the header's buttons, layout and main menu, and the About
// panel.
#include "reverb/editor/AboutDialog.h"
#include "reverb/editor/BasePluginEditor.h"
#include "reverb/editor/IconButton.h"
#include "reverb/editor/ParameterSlider.h"
#include "reverb/editor/PlugInEditorHeader.h"
#include "reverb/editor/tests/EditorTestSupport.h"
#include "reverb/plugin/HelpLauncher.h"
#include "reverb/plugin/tests/TestProcessor.h"
#include "reverb/themes/DarkTheme.h"
#include "reverb/themes/SteelTheme.h"

#include <gtest/gtest.h>

using namespace halvane::test;
using Lines = std::vector<std::string>;

namespace
{
// An editor of the framework with the header across its top, as products build it.
class TestEditor : public BasePluginEditor
{
public:
    // The base class gets the processor first; the header is then added, bound and sized in the
    // body. Binding belongs to construction, so whatever the processor holds when a TestEditor is
    // created is what the header starts from. A test that needs a certain starting value has to
    // set it before creating the editor.
    explicit TestEditor(BasePlugInProcessor& p) : BasePluginEditor(p)
    {
        addAndMakeVisible(header);
        header.setEditorAndProcessor(this, &p);
        setSize(640, 480);
        header.setBounds(0, 0, 640, 56);
    }
    // Counts calls so that a test can tell a completed export, which refreshes once, from a failed
    // one, which must not refresh.
    void refresh() override { ++refreshCount; }
    PlugInEditorHeader header;
    int refreshCount = 0;
};

// Replaces the translation for one test.
struct ScopedTranslation
{
    explicit ScopedTranslation(const juce::String& text)
    {
        // JUCE takes ownership of the raw pointer and deletes it when the mappings are next
        // replaced, so nothing here may delete it. The false makes the keys match with regard to
        // case.
        juce::LocalisedStrings::setCurrentMappings(new juce::LocalisedStrings(text, false));
    }
    // Goes back to no translation rather than to earlier mappings, so two of these must not be
    // nested: the inner one would end the outer one's translation too.
    ~ScopedTranslation() { juce::LocalisedStrings::setCurrentMappings(nullptr); }
};

// Records what the header launches.
struct ScopedLaunchRecorder
{
    // Puts a recording function in place of the real launch, so no viewer starts during a test.
    // Each launch becomes one string, the program followed by its arguments, separated by spaces.
    // The lambda holds this, so the recorder must stay where it is while the function is
    // installed.
    ScopedLaunchRecorder()
    {
        halvane::setLaunchFunction(
            [this](const juce::String& program, const juce::StringArray& arguments)
            { launches.add(program + " " + arguments.joinIntoString(" ")); });
    }
    // Clears the installed function, which refers to this object, before the launches member is
    // destroyed.
    ~ScopedLaunchRecorder() { halvane::setLaunchFunction({}); }
    juce::StringArray launches;
};

// The processor is not made in a SetUp step but when the test calls makeProcessor. This lets a
// test first lay out preset files in the scratch folders, so that they are there when the
// processor starts.
class EditorTest : public ::testing::Test
{
protected:
    // Parameter 2 is the value the tests watch. The preset files they write store it under the key
    // "2", so a loaded preset shows up here. It goes through the processor member, so
    // makeProcessor must have run.
    float decay() { return processor->testEngine->getParameter(2); }
    void setDecay(float v) { processor->testEngine->setParameter(2, v, false); }
    // Puts a new processor into the fixture's member, which is what the tests work with. A second
    // call destroys the previous processor, so an editor bound to that one has to be gone by then.
    std::unique_ptr<TestProcessor> makeProcessor()
    {
        processor = std::make_unique<TestProcessor>();
        return nullptr;
    }

    // Declared before the processor and therefore destroyed after it: the scratch folders outlive
    // the processor that uses them.
    ScratchEnvironment scratch;
    std::unique_ptr<TestProcessor> processor;
};
} // namespace

TEST_F(EditorTest, PresetMenuFollowsThePresetTree)
{
    // Beta is written before Alpha, yet the menu must list Alpha first, so the order cannot come
    // from the order of writing.
    writePreset(scratch.factory().getChildFile("Beta.xml"), {{"2", "3"}});
    writePreset(scratch.factory().getChildFile("Alpha.xml"), {{"2", "4"}});
    // The menu shows the Halls sub-folder first, but its preset is numbered after the files
    // directly in the factory folder: Alpha is 0, Beta 1 and Big 2, hence ids 8448, 8449 and 8450.
    writePreset(scratch.factory().getChildFile("Halls").getChildFile("Big.xml"), {{"2", "9"}});
    writePreset(
        scratch.factory().getChildFile("Halls").getChildFile("Deep").getChildFile("Ignored.xml"),
        {{"2", "1"}});
    // Gets program index 3 and id 8451. The preset two folders deep was written too, but it
    // neither appears in the menu nor uses up an index.
    writePreset(scratch.user().getChildFile("Mine.xml"), {{"2", "5"}});
    makeProcessor();
    // "Halls" has an entry although the menu must go on showing the folder's own name, which
    // proves that sub-folders bypass the translation. "User presets" has no entry and so stays as
    // it is.
    ScopedTranslation german("\"Factory presets\" = \"Werksvorgaben\"\n"
                             "\"Halls\" = \"Saele\"\n"
                             "\"Saving & loading\" = \"Sichern & Laden\"\n");
    TestEditor editor(*processor);
    // Top folders are translated section headers; sub-folders come first, as untranslated
    // submenus; each preset's id is 8448 + its program index.
    EXPECT_EQ(describeMenu(editor.getPresetMenu()), (Lines{
                                                        "[Werksvorgaben]",
                                                        "Halls>",
                                                        "  Big#8450",
                                                        "Alpha#8448",
                                                        "Beta#8449",
                                                        "[User presets]",
                                                        "Mine#8451",
                                                        "[Sichern & Laden]",
                                                        "Save user preset file...#8208",
                                                        "Load user preset file...#8209",
                                                    }));

    // Choosing a preset selects its program; a dismissed menu does nothing.
    BasePluginEditor::presetMenuCallback(8448 + 2, &editor);
    // Id 8450 less the base 8448 gives program 2, which is Big.xml with the value 9.
    EXPECT_EQ(processor->getCurrentProgram(), 2);
    EXPECT_FLOAT_EQ(decay(), 9.0f);
    // JUCE reports 0 for a menu closed without a choice.
    BasePluginEditor::presetMenuCallback(0, &editor);
    // 8300 lies above the file commands 8208 and 8209 and below the first preset id 8448, so it
    // stands for no item and must be ignored.
    BasePluginEditor::presetMenuCallback(8300, &editor);
    EXPECT_EQ(processor->getCurrentProgram(), 2);
    // The id is valid and would select program 3, so an unchanged program shows that the null
    // editor alone stops the callback.
    BasePluginEditor::presetMenuCallback(8448 + 3, nullptr);
    EXPECT_EQ(processor->getCurrentProgram(), 2);
}

TEST_F(EditorTest, EmptyPresetFoldersStillOfferSavingAndLoading)
{
    // No preset files exist, so no id from 8448 upwards may appear, while both section headers
    // remain.
    makeProcessor();
    TestEditor editor(*processor);
    EXPECT_EQ(describeMenu(editor.getPresetMenu()),
              (Lines{"[Factory presets]", "[User presets]", "[Saving & loading]",
                     "Save user preset file...#8208", "Load user preset file...#8209"}));
}

TEST_F(EditorTest, ExportThenImportAPresetFile)
{
    makeProcessor();
    TestEditor editor(*processor);
    // Set after the editor exists, so the file has to receive the current engine value and not one
    // remembered from the start.
    setDecay(7.25f);
    const auto file = scratch.user().getChildFile("My hall.xml");
    editor.exportPresetTo(file);
    ASSERT_TRUE(file.existsAsFile());
    // The preset is named after the file, without its extension.
    EXPECT_EQ(processor->getCurrentPresetName(), "My hall");
    EXPECT_EQ(editor.refreshCount, 1);
    // The menu is built again after the export. The new file is the sole preset and so has program
    // index 0, id 8448, which also shows that the preset tree was read again after the write.
    const auto menu = describeMenu(editor.getPresetMenu());
    EXPECT_NE(std::find(menu.begin(), menu.end(), "My hall#8448"), menu.end())
        << "listed under the user presets";

    // Import is one undo step and restores the file's values.
    setDecay(1.5f);
    // Both the value and the name now differ from the file, so the import has to bring back each
    // of them, and the undo below has to return each to 1.5 and "other".
    processor->setCurrentPresetName("other");
    // Taken after the changes above, so the difference measured later comes from the import alone.
    const int undoStates = processor->getNumUndoStates();
    editor.importPresetFrom(file);
    EXPECT_FLOAT_EQ(decay(), 7.25f);
    EXPECT_EQ(processor->getCurrentPresetName(), "My hall");
    EXPECT_EQ(processor->getNumUndoStates(), undoStates + 1);
    processor->undo();
    EXPECT_FLOAT_EQ(decay(), 1.5f);
    EXPECT_EQ(processor->getCurrentPresetName(), "other");
}

TEST_F(EditorTest, FailedExportChangesNeitherNameNorMenu)
{
    makeProcessor();
    TestEditor editor(*processor);
    // A name that differs from the file name "Lost", so that a rename on failure would be noticed.
    processor->setCurrentPresetName("kept");
    // The whole menu is kept for comparison, since a failed export must not add, drop or renumber
    // an item.
    const auto menuBefore = describeMenu(editor.getPresetMenu());
    // A file below a plain file cannot be written.
    const auto blocker = scratch.root.getChildFile("blocker");
    blocker.replaceWithText("x");
    editor.exportPresetTo(blocker.getChildFile("Lost.xml"));
    EXPECT_EQ(processor->getCurrentPresetName(), "kept");
    EXPECT_EQ(editor.refreshCount, 0);
    EXPECT_EQ(describeMenu(editor.getPresetMenu()), menuBefore);

    // Importing a file that is no preset pushes the undo state but changes nothing else.
    setDecay(3.0f);
    const auto junk = scratch.root.getChildFile("junk.xml");
    junk.replaceWithText("not xml");
    // The name is still "kept" and must not become "junk": the file name may be adopted only once
    // its content has been read as a preset.
    editor.importPresetFrom(junk);
    EXPECT_FLOAT_EQ(decay(), 3.0f);
    EXPECT_EQ(processor->getCurrentPresetName(), "kept");
}

TEST_F(EditorTest, ThemeComesFromTheSettingsAndIsWrittenBack)
{
    // One stored setting, the theme it should lead to, and the id the editor should report and
    // leave in the settings.
    struct Case
    {
        const char* stored; // nullptr: no value
        bool steel;
        int written;
    };
    // The last row is the edge case: an unknown id such as 7 falls back to the dark theme, but 7
    // itself is kept as the id and is not reset to 0. With no stored value, 0 is written.
    const Case cases[] = {{nullptr, false, 0}, {"0", false, 0}, {"1", true, 1}, {"7", false, 7}};
    for (const auto& c : cases)
    {
        // The editor of the previous round went out of scope at the end of the loop body, so the
        // processor can be replaced here.
        makeProcessor();
        if (c.stored != nullptr)
            processor->getSettings().setValue("ThemeId", c.stored);
        else
            processor->getSettings().removeValue("ThemeId");
        TestEditor editor(*processor);
        auto* theme = editor.getTheme();
        ASSERT_NE(theme, nullptr);
        // Together with the next check this demands exactly one of the two theme classes. The
        // trailing number names the failing row by its expected id.
        EXPECT_EQ(dynamic_cast<SteelTheme*>(theme) != nullptr, c.steel) << c.written;
        EXPECT_EQ(dynamic_cast<DarkTheme*>(theme) != nullptr, !c.steel) << c.written;
        EXPECT_EQ(editor.getThemeId(), c.written);
        EXPECT_TRUE(processor->getSettings().containsKey("ThemeId"));
        // The default of -1 equals none of the expected ids, so a missing value cannot pass as
        // theme 0.
        EXPECT_EQ(processor->getSettings().getIntValue("ThemeId", -1), c.written);
        // Children draw with the editor's theme.
        EXPECT_EQ(&editor.header.getLookAndFeel(), theme);
        // The button is a child of the header, two levels below the editor, so the theme has to
        // reach nested components as well.
        EXPECT_EQ(&editor.header.undoButton->getLookAndFeel(), theme);
    }
}

TEST_F(EditorTest, ControlParameterIndexOnlyForParameterSliders)
{
    makeProcessor();
    TestEditor editor(*processor);
    ParameterSlider bound("bound");
    // Set directly, without binding to a parameter, because the lookup is expected to return just
    // this number. An index of 0 would be valid, which is why -1 stands for no parameter.
    bound.hostParameterIndex = 1;
    juce::Slider plain;
    EXPECT_EQ(editor.getControlParameterIndex(bound), 1);
    EXPECT_EQ(editor.getControlParameterIndex(plain), -1);
    EXPECT_EQ(editor.getControlParameterIndex(*editor.header.undoButton), -1);
    // The editor itself is a component without a parameter and gets the same answer as a plain
    // slider or button.
    EXPECT_EQ(editor.getControlParameterIndex(editor), -1);
}

TEST_F(EditorTest, HeaderButtonsDriveUndoRedoAndTheABComparison)
{
    makeProcessor();
    // Must come before the editor is created: this 2.0 is what slot B receives and what the first
    // switch to B brings back.
    setDecay(2.0f);
    TestEditor editor(*processor); // binding fills the other slot with the current settings
    auto& h = editor.header;
    EXPECT_TRUE(h.aSettingsButton->getToggleState());
    EXPECT_FALSE(h.bSettingsButton->getToggleState());
    // Pictures are compared by pointer further down, so the test follows which drawable is in use
    // and not what it looks like.
    const auto* aPicture = h.copyButton->getDrawable();

    setDecay(5.0f);
    // If this click switched or reloaded a slot, the 5.0 just set would be lost.
    click(*h.aSettingsButton); // A is active already: nothing
    EXPECT_FLOAT_EQ(decay(), 5.0f);
    EXPECT_EQ(h.copyButton->getDrawable(), aPicture);

    click(*h.bSettingsButton);
    EXPECT_FLOAT_EQ(decay(), 2.0f) << "B holds the settings of the moment the editor opened";
    EXPECT_FALSE(h.aSettingsButton->getToggleState());
    EXPECT_TRUE(h.bSettingsButton->getToggleState());
    EXPECT_NE(h.copyButton->getDrawable(), aPicture) << "copy shows its B picture";
    // A second click on the active slot must not toggle back to A, whose value is 5.
    click(*h.bSettingsButton);
    EXPECT_FLOAT_EQ(decay(), 2.0f);
    // Leaving A had stored its 5.0, although nothing saved it explicitly, so the edit returns
    // here.
    click(*h.aSettingsButton);
    EXPECT_FLOAT_EQ(decay(), 5.0f);
    EXPECT_TRUE(h.aSettingsButton->getToggleState());

    setDecay(7.0f);
    // B held 2.0 and now takes over 7.0. The 8.0 set next belongs to A alone, so B showing 7
    // proves that the copy is a snapshot and not a link between the slots.
    click(*h.copyButton);
    setDecay(8.0f);
    click(*h.bSettingsButton);
    EXPECT_FLOAT_EQ(decay(), 7.0f) << "copy put the settings of A into B";

    // The state has to be pushed before the change, since undo returns to what was pushed: 7, not
    // 9. Redo then gives 9 back, although that value was never pushed here, so undo must keep the
    // state it leaves.
    processor->pushUndoState();
    setDecay(9.0f);
    click(*h.undoButton);
    EXPECT_FLOAT_EQ(decay(), 7.0f);
    click(*h.redoButton);
    EXPECT_FLOAT_EQ(decay(), 9.0f);
}

TEST_F(EditorTest, NextAndPreviousPresetWrapAround)
{
    // The two-digit numbers make the order by name the same as the order by number, P09 before
    // P10. Program p therefore holds the value p + 1.
    for (int i = 0; i < 12; ++i)
        writePreset(scratch.factory().getChildFile(juce::String::formatted("P%02d.xml", i)),
                    {{"2", juce::String(i + 1).toRawUTF8()}});
    makeProcessor();
    TestEditor editor(*processor);
    processor->setCurrentProgram(11);
    // From 11, the last of 12 programs, the next one is 0, with the value 1. The step back below
    // goes from 0 to 11 again.
    click(*editor.header.nextPresetButton);
    EXPECT_EQ(processor->getCurrentProgram(), 0);
    EXPECT_FLOAT_EQ(decay(), 1.0f);
    click(*editor.header.previousPresetButton);
    EXPECT_EQ(processor->getCurrentProgram(), 11);
    // An ordinary step without wrapping, from 11 to 10, whose preset holds 11.
    click(*editor.header.previousPresetButton);
    EXPECT_EQ(processor->getCurrentProgram(), 10);
    EXPECT_FLOAT_EQ(decay(), 11.0f);
}

TEST_F(EditorTest, NextAndPreviousDoNothingWithoutPrograms)
{
    makeProcessor();
    TestEditor editor(*processor);
    // With no programs the index reads 0 either way, so the undo count is what reveals an unwanted
    // selection.
    const int undoStates = processor->getNumUndoStates();
    click(*editor.header.nextPresetButton);
    click(*editor.header.previousPresetButton);
    EXPECT_EQ(processor->getCurrentProgram(), 0);
    EXPECT_EQ(processor->getNumUndoStates(), undoStates) << "no program was selected";
}

TEST_F(EditorTest, HeaderShowsTheCurrentPresetName)
{
    makeProcessor();
    // Without an editor and processor, updating the name must still work and show "Default".
    PlugInEditorHeader unbound;
    unbound.updatePresetName();
    EXPECT_EQ(unbound.currentPresetButton->getButtonText(), "Default");
    // Set before the editor is created and expected on the button without a call to
    // updatePresetName, so binding has to fill in the name itself.
    processor->setCurrentPresetName("Cathedral");
    TestEditor editor(*processor);
    EXPECT_EQ(editor.header.currentPresetButton->getButtonText(), "Cathedral");
    processor->setCurrentPresetName("Small room");
    editor.header.updatePresetName();
    EXPECT_EQ(editor.header.currentPresetButton->getButtonText(), "Small room");
}

TEST_F(EditorTest, PresetButtonsFollowTheTitleWidth)
{
    // Without a theme the title is 120 wide.
    for (int w : {640, 800})
    {
        PlugInEditorHeader header;
        // Setting the size runs the layout. The preset row starts at 152 plus the title width, 152
        // + 120 = 272, and the name follows the 24 wide previous button at 296. The name takes the
        // remaining width: 128 at 640 and 288 at 800.
        header.setSize(w, 56);
        EXPECT_EQ(header.previousPresetButton->getBounds(), juce::Rectangle<int>(272, 8, 24, 24));
        EXPECT_EQ(header.currentPresetButton->getBounds(),
                  juce::Rectangle<int>(296, 8, w - 512, 24));
        EXPECT_EQ(header.nextPresetButton->getX(), header.currentPresetButton->getRight());
        // Hangs on the right edge: 32 wide and starting at w - 40, it leaves a margin of 8
        // whatever the width.
        EXPECT_EQ(header.menuButton->getBounds(), juce::Rectangle<int>(w - 40, 8, 32, 24));
    }
    // With a theme, after the title as the theme measures it.
    makeProcessor();
    TestEditor editor(*processor);
    auto& h = editor.header;
    // The fraction is cut off before the offsets are added, so the expected positions are whole
    // pixels.
    const int t = static_cast<int>(editor.getTheme()->getHeaderTitleWidth("TESTPLUG"));
    ASSERT_GT(t, 0);
    // If the measured width happened to be 120, the checks below could not tell the themed layout
    // from the one without a theme.
    ASSERT_NE(t, 120);
    EXPECT_EQ(h.previousPresetButton->getBounds(), juce::Rectangle<int>(152 + t, 8, 24, 24));
    EXPECT_EQ(h.currentPresetButton->getBounds(),
              juce::Rectangle<int>(176 + t, 8, 640 - t - 392, 24));
    EXPECT_EQ(h.nextPresetButton->getX(), h.currentPresetButton->getRight());
    EXPECT_EQ(h.logoButton->getBounds(), juce::Rectangle<int>(8, -1, 83, 42));
    // The pictures keep their proportions: 128 x 96 for undo, 96 x 96 for next.
    EXPECT_EQ(h.undoButton->getIconWidthForHeight(12), 16);
    EXPECT_EQ(h.nextPresetButton->getIconWidthForHeight(12), 12);
}

TEST_F(EditorTest, MainMenuItemsFollowTheFlags)
{
    makeProcessor();
    TestEditor editor(*processor);
    auto& h = editor.header;
    const std::string about = "About Vorn Digital TESTPLUG...#8193";
    EXPECT_EQ(describeMenu(h.getMainMenu()),
              (Lines{"Help...#8194", "---", "Themes>", "  Simplistic dark#8224 (ticked)",
                     "  Brushed steel#8225", about}));

    h.addMenuItem(5, "One");
    // Adding an id that is already there replaces its text, so a single item "Uno" results. Added
    // items stand above the help item, with a separator after them.
    h.addMenuItem(5, "Uno");
    EXPECT_EQ(describeMenu(h.getMainMenu()),
              (Lines{"Uno#5", "---", "Help...#8194", "---", "Themes>",
                     "  Simplistic dark#8224 (ticked)", "  Brushed steel#8225", about}));

    // A second header bound to the same editor, so the flags can be changed without touching the
    // editor's own header.
    PlugInEditorHeader plain;
    plain.setEditorAndProcessor(&editor, processor.get());
    plain.showThemesMenu = false;
    // With help and themes gone, About stands first. Separators belong between groups, so none may
    // be left over at the top.
    plain.hideHelpItem();
    EXPECT_EQ(describeMenu(plain.getMainMenu()), (Lines{about})) << "no leading separator";
}

TEST_F(EditorTest, ChoosingAThemeFromTheMenu)
{
    makeProcessor();
    TestEditor editor(*processor);
    // The static callback is called directly with the id and the header, as a finished menu would
    // do it, so no menu has to be opened.
    PlugInEditorHeader::menuCallback(PlugInEditorHeader::steelThemeItemId, &editor.header);
    EXPECT_NE(dynamic_cast<SteelTheme*>(editor.getTheme()), nullptr);
    // The header must not hold on to the previous theme object after the switch.
    EXPECT_EQ(&editor.header.getLookAndFeel(), editor.getTheme());
    EXPECT_EQ(processor->getSettings().getIntValue("ThemeId", -1), 1);
    // The menu is built again after the choice, so the tick has to move from the dark item to the
    // steel one.
    const auto menu = describeMenu(editor.header.getMainMenu());
    EXPECT_NE(std::find(menu.begin(), menu.end(), "  Brushed steel#8225 (ticked)"), menu.end());
    EXPECT_NE(std::find(menu.begin(), menu.end(), "  Simplistic dark#8224"), menu.end());

    // The way back shows that the switch works in both directions and that 0 is stored again as a
    // real value.
    PlugInEditorHeader::menuCallback(PlugInEditorHeader::darkThemeItemId, &editor.header);
    EXPECT_NE(dynamic_cast<DarkTheme*>(editor.getTheme()), nullptr);
    EXPECT_EQ(processor->getSettings().getIntValue("ThemeId", -1), 0);
}

TEST_F(EditorTest, HelpAndLogoLaunchTheViewer)
{
    makeProcessor();
    // The help file is looked for in the module folder under the product name and a language
    // ending. Its content does not matter, as the launch is recorded and nothing opens it.
    scratch.module().getChildFile("TESTPLUG_en.chm").replaceWithText("help");
    TestEditor editor(*processor);
    // Has to be in place before the help item and the logo are used, otherwise the real launch
    // would run.
    ScopedLaunchRecorder recorder;
    PlugInEditorHeader::menuCallback(PlugInEditorHeader::helpItemId, &editor.header);
    // The click pumps the message loop until the button has fired, so this launch is recorded
    // second, after the help file.
    click(*editor.header.logoButton);
    ASSERT_EQ(recorder.launches.size(), 2);
    EXPECT_EQ(recorder.launches[0],
              "xdg-open " + scratch.module().getChildFile("TESTPLUG_en.chm").getFullPathName());
    EXPECT_EQ(recorder.launches[1], juce::String("xdg-open ") + PlugInEditorHeader::makerWebPage);
}

TEST_F(EditorTest, OtherMenuResultsGoToTheListenersLastAddedFirst)
{
    makeProcessor();
    TestEditor editor(*processor);
    std::vector<std::string> calls;
    // Writes its name and the id into a list shared by the recorders, so the list shows the order
    // of the calls across listeners.
    struct Recorder : PlugInEditorHeader::Listener
    {
        Recorder(std::string n, std::vector<std::string>& c) : name(std::move(n)), calls(c) {}
        void headerMenuItemSelected(int id) override
        {
            calls.push_back(name + std::to_string(id));
            // Runs after the entry is made, so a listener that removes itself here has still
            // recorded its own call.
            if (onCall)
                onCall();
        }
        std::string name;
        std::vector<std::string>& calls;
        std::function<void()> onCall;
    };
    Recorder first("first:", calls), second("second:", calls), third("third:", calls);
    auto& h = editor.header;
    h.addListener(&first);
    h.addListener(&second);
    // Were the second listener registered twice, "second:42" would appear twice below.
    h.addListener(&second); // once only
    h.addListener(&third);
    // The last listener removes itself and the first one during its call.
    third.onCall = [&]
    {
        h.removeListener(&third);
        h.removeListener(&first);
    };
    // Third is called first and removes itself and the first listener while the list is being
    // walked. Second must still be reached, and first, whose turn had not come, must not be called
    // any more.
    PlugInEditorHeader::menuCallback(42, &h);
    EXPECT_EQ(calls, (std::vector<std::string>{"third:42", "second:42"}));
    calls.clear();
    // Unlike a preset menu's 0, this one is passed on, so listeners must expect the id 0.
    PlugInEditorHeader::menuCallback(0, &h); // a dismissed menu
    EXPECT_EQ(calls, (std::vector<std::string>{"second:0"}));
    // A null header must be ignored: the list keeps its one entry.
    PlugInEditorHeader::menuCallback(42, nullptr);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(EditorTest, HeaderPaintsTheThemesBarOrPlainWhite)
{
    PlugInEditorHeader unthemed;
    // The bar is 40 high and the remaining 16 rows hold the shadow. The preset and menu buttons
    // end at y = 32, so y = 36 shows the bare bar.
    unthemed.setSize(200, 56);
    const auto plain = unthemed.createComponentSnapshot(unthemed.getLocalBounds());
    EXPECT_EQ(plain.getPixelAt(150, 36), juce::Colours::white) << "under no button";
    // The shadow below the bar fades from black at alpha 0x32.
    EXPECT_NEAR(plain.getPixelAt(150, 40).getAlpha(), 0x32, 6);
    // By y = 45 the shadow must have dropped below alpha 10, from about 50 at the edge of the bar,
    // and by y = 50 nothing of it may be left.
    EXPECT_LT(plain.getPixelAt(150, 45).getAlpha(), 0x0a);
    EXPECT_EQ(plain.getPixelAt(150, 50).getAlpha(), 0);

    makeProcessor();
    TestEditor editor(*processor);
    editor.setTheme(1);
    const auto steel = editor.header.createComponentSnapshot(editor.header.getLocalBounds());
    writePng(steel, "header-steel.png");
    // Starts out transparent and has the header's size, so the same coordinates can be compared in
    // both pictures.
    juce::Image expected(juce::Image::ARGB, 640, 56, true);
    {
        // The inner block ends the drawing before pixels are read from the image.
        juce::Graphics g(expected);
        editor.getTheme()->drawHeader(g, 640, 40, "TESTPLUG");
    }
    // The logo ends at x = 91, so x = 130 lies to its right, where the theme's own drawing must
    // show through unchanged.
    EXPECT_EQ(steel.getPixelAt(130, 20), expected.getPixelAt(130, 20)) << "the title area";
}

TEST(AboutDialog, TextsLayoutAndItsOwnSteelLook)
{
    // Built without an editor or a processor, so the steel look has to come from the dialog
    // itself.
    AboutDialog about;
    EXPECT_EQ(about.getWidth(), 400);
    EXPECT_EQ(about.getHeight(), 240);
    EXPECT_NE(dynamic_cast<SteelTheme*>(&about.getLookAndFeel()), nullptr);
    EXPECT_NE(dynamic_cast<SteelTheme*>(&about.okButton->getLookAndFeel()), nullptr);
    EXPECT_EQ(about.makerLabel->getText(), "Vorn Digital");
    // The text a dialog starts with; the header puts the product's name in its place when it
    // creates the panel.
    EXPECT_EQ(about.productNameLabel->getText(), "#NAME");
    EXPECT_EQ(about.versionLabel->getText(), "Version 1.0.3");
    EXPECT_TRUE(about.copyrightLabel->getText().contains("2016"));
    EXPECT_EQ(about.copyrightLabel->getText().indexOf("\n"),
              about.copyrightLabel->getText().lastIndexOf("\n"))
        << "two lines";
    EXPECT_EQ(about.okButton->getButtonText(), "OK");
    EXPECT_EQ(about.okButton->findColour(juce::TextButton::buttonColourId),
              juce::Colour(0xffffda73));
    // Ends at 382 by 224, inside the panel of 400 by 240.
    EXPECT_EQ(about.okButton->getBounds(), juce::Rectangle<int>(288, 200, 94, 24));
    EXPECT_EQ(about.productNameLabel->getBounds(), juce::Rectangle<int>(13, 64, 371, 48));
    for (auto* label : {about.makerLabel.get(), about.productNameLabel.get(),
                        about.versionLabel.get(), about.copyrightLabel.get()})
    {
        EXPECT_FALSE(label->isEditable());
        EXPECT_EQ(label->findColour(juce::TextEditor::textColourId), juce::Colours::black);
    }
    EXPECT_EQ(about.makerLabel->getName(), "vornLabel");
    EXPECT_EQ(about.productNameLabel->getName(), "vornLabel");

    const auto snapshot = about.createComponentSnapshot(about.getLocalBounds());
    writePng(snapshot, "about.png");
    EXPECT_EQ(snapshot.getPixelAt(10, 150), juce::Colours::white);
}

// The maker and product names in a real face (the Windows face where the system has it, else the
// embedded Roboto), whose glyphs, descenders included, lie inside the label as it lays them out.
TEST(AboutDialog, NamesAreDrawnInAFaceThatFitsTheirLabels)
{
    AboutDialog about;
    // Which face is expected depends on the machine, so it is found out at run time and the test
    // holds on systems with and without it.
    const bool systemHasFace = juce::Font::findAllTypefaceNames().contains("Segoe UI");
    struct Case
    {
        juce::Label* label;
        const char* style;
        const char* text;
    };
    // The product label gets a text with a g, since its starting text has no letter that reaches
    // as far below the baseline.
    for (const auto& c : {Case{about.makerLabel.get(), "Bold", "Vorn Digital"},
                          Case{about.productNameLabel.get(), "Regular", "Halvane Jg"}})
    {
        SCOPED_TRACE(c.text);
        c.label->setText(c.text, juce::dontSendNotification);
        const auto font = c.label->getFont();
        const auto typeface = font.getTypefacePtr();
        ASSERT_NE(typeface, nullptr);
        EXPECT_EQ(typeface->getName(), juce::String(systemHasFace ? "Segoe UI" : "Roboto"));
        EXPECT_EQ(typeface->getStyle(), juce::String(c.style));

        // The layout of LookAndFeel_V2::drawLabel: the text fitted into the bordered area.
        const auto area = about.getLookAndFeel().getLabelBorderSize(*c.label).subtractedFrom(
            c.label->getLocalBounds());
        juce::GlyphArrangement glyphs;
        // The number of lines is how often the font height fits into the area, cut to a whole
        // number. An area lower than one line would give 0 and is raised to 1.
        glyphs.addFittedText(font, c.label->getText(), (float)area.getX(), (float)area.getY(),
                             (float)area.getWidth(), (float)area.getHeight(),
                             c.label->getJustificationType(),
                             juce::jmax(1, (int)((float)area.getHeight() / font.getHeight())),
                             c.label->getMinimumHorizontalScale());
        // The glyph outlines give the extent of what is really drawn, which may reach further than
        // the font's nominal line height.
        juce::Path ink;
        glyphs.createPath(ink);
        const auto inkBounds = ink.getBounds();
        // An empty outline, as from a face without these glyphs, has nothing that could stick out,
        // so it is ruled out before the bounds are compared.
        EXPECT_FALSE(inkBounds.isEmpty());
        // Measured against the whole label and not the bordered area: ink may enter the border but
        // must not cross the label's edge, where it would be cut off.
        EXPECT_TRUE(c.label->getLocalBounds().toFloat().contains(inkBounds))
            << "ink " << inkBounds.toString() << " in a label of "
            << c.label->getLocalBounds().toString();
    }
}

TEST(AboutDialog, VersionWordIsTranslatedAndOkClosesTheWindow)
{
    // Comes before the dialog is created, because its texts are expected to be translated without
    // any later call.
    ScopedTranslation german("\"Version\" = \"Fassung\"\n\"OK\" = \"Gut\"\n");
    juce::Component window;
    // JUCE components start out invisible, so without this the final check would pass even if OK
    // did nothing.
    window.setVisible(true);
    // Declared after the window and so destroyed first, which takes the dialog out of its parent
    // while that still exists.
    auto about = std::make_unique<AboutDialog>();
    window.addAndMakeVisible(*about);
    // The word alone goes through the translation; the number after it stays the same.
    EXPECT_EQ(about->versionLabel->getText(), "Fassung 1.0.3");
    EXPECT_EQ(about->okButton->getButtonText(), "Gut");
    click(*about->okButton);
    // OK hides the component around the dialog, not merely the dialog itself.
    EXPECT_FALSE(window.isVisible());
}

TEST_F(EditorTest, AboutPanelCarriesTheProductName)
{
    makeProcessor();
    TestEditor editor(*processor);
    // The steel panel also in the dark theme.
    ASSERT_NE(dynamic_cast<DarkTheme*>(editor.getTheme()), nullptr);
    // Creates the panel without showing it, so its contents can be checked with no window open.
    const auto about = editor.header.createAboutDialog();
    EXPECT_EQ(about->productNameLabel->getText(), "TESTPLUG");
    // The panel is made by a header that draws in the dark theme, so this fails if the button took
    // over the header's look.
    EXPECT_NE(dynamic_cast<SteelTheme*>(&about->okButton->getLookAndFeel()), nullptr);
}
