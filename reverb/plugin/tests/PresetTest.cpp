// Preset files, the preset tree and programs, settings, translation and help files.
#include "reverb/plugin/HelpLauncher.h"
#include "reverb/plugin/tests/TestProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>

using halvane::test::CountingListener;
using halvane::test::ScratchEnvironment;
using halvane::test::TestEngine;
using halvane::test::TestProcessor;
using halvane::test::writePreset;

namespace
{
// The fixture and its processors share one engine, so a test can set engine values behind the
// processor's back and see what a preset load or an undo did to them.
class PresetTest : public ::testing::Test
{
protected:
    ScratchEnvironment scratch;
    std::shared_ptr<TestEngine> engine = std::make_shared<TestEngine>();

    // Construction reads the settings, scans the preset folders and loads the translation. Tests
    // therefore lay out files and environment first and call this afterwards, or call
    // rebuildPresetTree() for presets added later.
    std::unique_ptr<TestProcessor> make() { return std::make_unique<TestProcessor>(engine); }
};

// Restores an environment variable when the scope ends.
class ScopedEnv
{
public:
    // Only the pointer to the name is kept, so the name must outlive the object; the tests pass
    // string literals. A null value removes the variable for the scope.
    ScopedEnv(const char* n, const char* value) : name(n)
    {
        // The old value is copied into a string because setenv may invalidate the pointer that
        // getenv returned.
        if (const char* old = std::getenv(n))
            previous = old, hadValue = true;
        if (value != nullptr)
            setenv(n, value, 1);
        else
            unsetenv(n);
    }
    ~ScopedEnv()
    {
        if (hadValue)
            setenv(name, previous.c_str(), 1);
        else
            unsetenv(name);
    }

private:
    const char* name;
    std::string previous;
    // Tells a variable that was unset from one that was set but empty, so the destructor restores
    // the right one of the two.
    bool hadValue = false;
};

// Makes processors constructed during its lifetime see the given wrapper type. It must exist
// before make() is called, and its destructor goes back to wrapperType_Undefined, not to whatever
// was set earlier.
class ScopedWrapperType
{
public:
    explicit ScopedWrapperType(juce::AudioProcessor::WrapperType type)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin(type);
    }
    ~ScopedWrapperType()
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    }
};
} // namespace

TEST_F(PresetTest, WriteThenReadRestoresValues)
{
    auto p = make();
    engine->ranges[2].value = 3.1415927f;
    engine->ranges[3].value = 1.0f;
    const auto file = scratch.root.getChildFile("Mine.xml");
    ASSERT_TRUE(p->writePresetFile(file));
    // Writing a preset also makes it the current one, named after the file without its extension.
    EXPECT_EQ(p->getCurrentPresetName(), "Mine");

    const auto xml = juce::XmlDocument::parse(file);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "Preset");
    ASSERT_EQ(xml->getNumChildElements(), 1) << "the base writes no CustomData";
    const auto* settings = xml->getChildElement(0);
    EXPECT_EQ(settings->getTagName(), "ParameterSettings");
    // Only the two bound parameters, 2 and 3, are written, although the engine has more.
    ASSERT_EQ(settings->getNumChildElements(), 2);
    const auto* first = settings->getChildElement(0);
    // The attribute order is part of the written format, so it is checked by position and not just
    // by name.
    EXPECT_EQ(first->getAttributeName(0), "id");
    EXPECT_EQ(first->getAttributeName(1), "unit");
    EXPECT_EQ(first->getAttributeName(2), "value");
    EXPECT_EQ(first->getAttributeName(3), "name");
    EXPECT_EQ(first->getStringAttribute("id"), "2");
    EXPECT_EQ(first->getStringAttribute("unit"), "s");
    // 3.1415927f is stored as the nearest float, and 20 significant digits spell out that float's
    // value, so reading the text back gives the same number.
    EXPECT_EQ(first->getStringAttribute("value"), "3.1415927410125732422") << "20 digits";
    EXPECT_EQ(first->getStringAttribute("name"), "Decay");
    EXPECT_TRUE(file.loadFileAsString().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    // Moved away from the saved values, so the read has to bring them back itself.
    engine->ranges[2].value = 1.0f;
    engine->ranges[3].value = 0.0f;
    EXPECT_TRUE(p->readPresetFile(file));
    EXPECT_FLOAT_EQ(engine->ranges[2].value, 3.1415927f);
    EXPECT_FLOAT_EQ(engine->ranges[3].value, 1.0f);
}

TEST_F(PresetTest, ReaderAppliesWhatItCanAndSkipsTheRest)
{
    auto p = make();
    const auto file = scratch.root.getChildFile("Odd.xml");
    // Parameter 3 is bound but missing (back to its default), 4 is unbound but present,
    // 99 is unknown to the engine, "nan" and a negative id are skipped, a missing value is 0.
    writePreset(file, {{"4", "440"}, {"99", "1"}, {"2", "nan"}, {"-1", "3"}, {"1", "x"}},
                "<customdata a=\"1\"/>");
    // Removes the value attribute from parameter 1. The "x" was only there to give the replacement
    // something to find.
    juce::String xml = file.loadFileAsString().replace("<Parameter id=\"1\" unit=\"\" value=\"x\"",
                                                       "<Parameter id=\"1\" unit=\"\"");
    file.replaceWithText(xml);
    // A second processor on the same engine, overriding the hook for custom data so the test can
    // see which element the reader hands over.
    struct CustomReader : TestProcessor
    {
        using TestProcessor::TestProcessor;
        void readCustomPresetData(const juce::XmlElement& e) override
        {
            seen = e.getIntAttribute("a");
        }
        int seen = 0;
    } reader(engine);
    // Start values that differ from the expected results: 5 must become the default 2, 1 must
    // become 0 and -3 must become 0. A value left untouched would show.
    engine->ranges[2].value = 5.0f;
    engine->ranges[3].value = 1.0f;
    engine->ranges[1].value = -3.0f;
    CountingListener listener;
    reader.addListener(&listener);
    EXPECT_TRUE(reader.readPresetFile(file));
    reader.removeListener(&listener);
    EXPECT_FLOAT_EQ(engine->ranges[4].value, 440.0f);
    EXPECT_FLOAT_EQ(engine->ranges[3].value, 0.0f) << "missing bound parameter: its default";
    EXPECT_FLOAT_EQ(engine->ranges[2].value, 2.0f) << "nan skipped after the default";
    EXPECT_FLOAT_EQ(engine->ranges[1].value, 0.0f) << "no value attribute reads as 0";
    EXPECT_EQ(reader.seen, 1) << "CustomData found ignoring case";
    // One callback for the whole file, not one for each parameter.
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(reader.getCurrentPresetName(), "Odd");
}

TEST_F(PresetTest, BrokenFilesChangeNothing)
{
    auto p = make();
    p->setCurrentPresetName("kept");
    const auto notXml = scratch.root.getChildFile("a.xml");
    notXml.replaceWithText("this is not xml <");
    const auto noSettings = scratch.root.getChildFile("b.xml");
    noSettings.replaceWithText("<Preset><Other/></Preset>");
    // 7 differs from the default 2, so a reader that reset the parameters before finding the file
    // unusable would be caught.
    engine->ranges[2].value = 7.0f;
    for (const auto& f : {notXml, noSettings, scratch.root.getChildFile("missing.xml")})
        EXPECT_FALSE(p->readPresetFile(f)) << f.getFileName();
    EXPECT_FLOAT_EQ(engine->ranges[2].value, 7.0f);
    EXPECT_EQ(p->getCurrentPresetName(), "kept");
    // The parent folder does not exist, so writing fails, and a failed write must not rename the
    // current preset.
    EXPECT_FALSE(p->writePresetFile(scratch.root.getChildFile("no/such/dir/x.xml")));
    EXPECT_EQ(p->getCurrentPresetName(), "kept");
}

TEST_F(PresetTest, HostilePresetFilesAreRefusedWithOneMessage)
{
    // 30,000 nested elements (about 210 kB) overflow the stack of JUCE's recursive parser.
    juce::String deep = "<Preset><ParameterSettings>";
    for (int i = 0; i < 30000; ++i)
        deep << "<a>";
    // Stored in the user folder so that it is also listed as program 0 and can be reached through
    // setCurrentProgram().
    const auto deepFile = scratch.user().getChildFile("Deep.xml");
    scratch.user().createDirectory();
    ASSERT_TRUE(deepFile.replaceWithText(deep));
    const auto notXml = scratch.root.getChildFile("a.xml");
    notXml.replaceWithText("this is not xml <");
    const auto noSettings = scratch.root.getChildFile("b.xml");
    noSettings.replaceWithText("<Preset><Other/></Preset>");

    auto p = make();
    p->setCurrentPresetName("kept");
    engine->ranges[2].value = 7.0f;
    // Parameter 4 is not bound, so it shows whether a refused file still reached parameters that
    // the host does not see.
    engine->ranges[4].value = 123.0f;
    testing::internal::CaptureStderr();
    for (const auto& f : {deepFile, notXml, noSettings})
        EXPECT_FALSE(p->readPresetFile(f)) << f.getFileName();
    ASSERT_EQ(p->getProgramName(0), "Deep");
    // A program change returns no result, so the refusal shows only in the message and in the
    // unchanged values and name.
    p->setCurrentProgram(0);
    const auto messages = juce::String(testing::internal::GetCapturedStderr());
    EXPECT_FLOAT_EQ(engine->ranges[2].value, 7.0f);
    EXPECT_FLOAT_EQ(engine->ranges[4].value, 123.0f);
    EXPECT_EQ(p->getCurrentPresetName(), "kept");
    for (const auto& f : {deepFile, notXml, noSettings})
        EXPECT_TRUE(messages.contains("Preset file refused: " + f.getFullPathName() + ": "))
            << messages;
    // The tags are also never closed, so the text must name the nesting depth to show that this
    // check refused the file and not a later parse error.
    EXPECT_TRUE(messages.contains("nested more than")) << messages;
    // First and last position differ only if the path occurs at least twice: once from the direct
    // read and once from the program change.
    EXPECT_NE(messages.indexOf(deepFile.getFullPathName()),
              messages.lastIndexOf(deepFile.getFullPathName()))
        << "the program change refuses it as well";
}

// A name ending in .xml is not enough to be listed. Opening a FIFO for reading waits until someone
// opens it for writing, so the file type has to be checked before the file is opened, both in the
// scan and in a direct read.
TEST_F(PresetTest, OnlyRegularFilesAreListed)
{
    writePreset(scratch.user().getChildFile("Real.xml"), {{"2", "3"}});
    // A FIFO named like a preset blocked setProgram forever.
    ASSERT_EQ(mkfifo(scratch.user().getChildFile("Pipe.xml").getFullPathName().toRawUTF8(), 0600),
              0);
    ASSERT_TRUE(scratch.user().getChildFile("Folder.xml").createDirectory());
    auto p = make();
    ASSERT_EQ(p->getNumPrograms(), 1);
    EXPECT_EQ(p->getProgramName(0), "Real");
    p->setCurrentProgram(0);
    EXPECT_FLOAT_EQ(engine->ranges[2].value, 3.0f);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(p->readPresetFile(scratch.user().getChildFile("Pipe.xml")));
    EXPECT_TRUE(
        juce::String(testing::internal::GetCapturedStderr()).contains("not a regular file"));
}

// An unusable settings file gives defaults for the session and is never written over, so the
// user's file survives even when settings are changed and saved.
TEST_F(PresetTest, HostileSettingsFileCountsAsMissingAndStays)
{
    const auto settingsFile =
        scratch.config().getChildFile("Vorn Digital").getChildFile("TESTPLUG1.prop");
    const auto custom = scratch.root.getChildFile("custom presets");
    writePreset(custom.getChildFile("Mine.xml"), {{"2", "3"}});
    // 50,000 nested elements made every creation of the plug-in crash.
    juce::String deep =
        "<PROPERTIES><VALUE name=\"UserPresetDirectory\" val=\"" + custom.getFullPathName() + "\">";
    for (int i = 0; i < 50000; ++i)
        deep << "<a>";
    ASSERT_TRUE(settingsFile.getParentDirectory().createDirectory());
    ASSERT_TRUE(settingsFile.replaceWithText(deep));
    {
        // Settings are read during construction, so the capture has to start before make().
        testing::internal::CaptureStderr();
        auto p = make();
        EXPECT_TRUE(juce::String(testing::internal::GetCapturedStderr())
                        .contains("Settings file ignored: " + settingsFile.getFullPathName()));
        EXPECT_EQ(p->getUserPresetDirectory(), scratch.user()) << "defaults";
        EXPECT_EQ(p->getSettings().getIntValue("ThemeId", -1), -1);
        // Setting and saving must work without error but leave the disk alone; the file is
        // compared once the processor is gone.
        p->getSettings().setValue("ThemeId", 1);
        p->getSettings().saveIfNeeded();
        // The rest keeps working.
        writePreset(scratch.user().getChildFile("Other.xml"), {{"2", "5"}});
        // Other.xml was written after the constructor's scan, so it becomes program 0 only after a
        // rebuild.
        p->rebuildPresetTree();
        p->setCurrentProgram(0);
        EXPECT_FLOAT_EQ(engine->ranges[2].value, 5.0f);
    }
    EXPECT_EQ(settingsFile.loadFileAsString(), deep) << "left in place, nothing saved over it";

    // A FIFO in its place neither blocks nor is replaced.
    ASSERT_TRUE(settingsFile.deleteFile());
    ASSERT_EQ(mkfifo(settingsFile.getFullPathName().toRawUTF8(), 0600), 0);
    testing::internal::CaptureStderr();
    auto p = make();
    EXPECT_TRUE(
        juce::String(testing::internal::GetCapturedStderr()).contains("not a regular file"));
    // Destroyed before the check, so that a save on destruction would also be noticed.
    p.reset();
    struct stat info
    {
    };
    ASSERT_EQ(::stat(settingsFile.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// Programs are a flat list, and the tree is a second view of the same presets whose "Index" values
// point into that list. The two are ordered differently, so a tree position is not a program
// number.
TEST_F(PresetTest, ProgramsAndTree)
{
    writePreset(scratch.factory().getChildFile("b hall.xml"), {{"2", "3"}});
    writePreset(scratch.factory().getChildFile("A room.xml"), {{"2", "1"}});
    writePreset(scratch.factory().getChildFile("Default hall.xml"), {{"2", "4"}});
    writePreset(scratch.factory().getChildFile("Zeta").getChildFile("z1.xml"), {{"2", "5"}});
    writePreset(scratch.factory().getChildFile("Alpha").getChildFile("a1.xml"), {{"2", "6"}});
    writePreset(scratch.factory().getChildFile("Alpha").getChildFile("Deep").getChildFile("d.xml"),
                {{"2", "7"}});
    writePreset(scratch.user().getChildFile("Default hall.xml"), {{"2", "8"}});
    scratch.factory().getChildFile("notes.txt").replaceWithText("ignored");

    auto p = make();
    // Factory files at the top level come first, sorted without regard to case, then the files of
    // each folder in folder order, then the user presets. d.xml lies two folders deep and
    // notes.txt is no preset, so neither appears.
    const juce::StringArray expected{"A room", "b hall", "Default hall",
                                     "a1",     "z1",     "Default hall"};
    ASSERT_EQ(p->getNumPrograms(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(p->getProgramName(i), expected[i]) << i;
    // -1 and 6 lie just outside the valid range of 0 to 5 and give an empty name.
    EXPECT_EQ(p->getProgramName(-1), "");
    EXPECT_EQ(p->getProgramName(6), "");

    const auto tree = p->getPresetTree();
    EXPECT_EQ(tree.getType().toString(), "Root");
    ASSERT_EQ(tree.getNumChildren(), 2);
    const auto factory = tree.getChild(0);
    EXPECT_EQ(factory["Name"].toString(), "Factory presets");
    // Two folders and three files; in the tree the folders come first.
    ASSERT_EQ(factory.getNumChildren(), 5);
    EXPECT_EQ(factory.getChild(0).getType().toString(), "PresetFolder");
    EXPECT_EQ(factory.getChild(0)["Name"].toString(), "Alpha");
    EXPECT_EQ(factory.getChild(0).getNumChildren(), 1) << "deeper folders are not scanned";
    // Alpha is the first child, but its preset is program 3, after the three top-level files.
    EXPECT_EQ(static_cast<int>(factory.getChild(0).getChild(0)["Index"]), 3);
    EXPECT_EQ(factory.getChild(1)["Name"].toString(), "Zeta");
    EXPECT_EQ(factory.getChild(2)["Name"].toString(), "A room");
    EXPECT_EQ(static_cast<int>(factory.getChild(2)["Index"]), 0);
    const auto user = tree.getChild(1);
    EXPECT_EQ(user["Name"].toString(), "User presets");
    ASSERT_EQ(user.getNumChildren(), 1);
    EXPECT_EQ(static_cast<int>(user.getChild(0)["Index"]), 5);

    // Two presets are called "Default hall". The value 8 shows that the index picked the user's
    // one; the factory file holds 4.
    p->setCurrentProgram(5);
    EXPECT_EQ(p->getCurrentProgram(), 5);
    EXPECT_FLOAT_EQ(engine->ranges[2].value, 8.0f);
    EXPECT_EQ(p->getCurrentPresetName(), "Default hall");

    // Renaming changes only the list in memory. An index outside the list is ignored, and a
    // rebuild takes the names from the files again.
    p->changeProgramName(0, "Renamed");
    EXPECT_EQ(p->getProgramName(0), "Renamed");
    p->changeProgramName(99, "ignored");
    p->rebuildPresetTree();
    EXPECT_EQ(p->getProgramName(0), "A room");
}

TEST_F(PresetTest, ResetPresetIsCurrentAtStartButNotLoaded)
{
    writePreset(scratch.factory().getChildFile("Bright.xml"), {{"2", "3"}});
    writePreset(scratch.factory().getChildFile("RESET.xml"), {{"2", "9"}});
    auto p = make();
    // Bright sorts first as program 0, so 1 shows that the reset preset is chosen by its name,
    // here in capitals.
    EXPECT_EQ(p->getCurrentProgram(), 1);
    EXPECT_EQ(p->getCurrentPresetName(), "RESET");
    // The file says 9, but the engine keeps its default of 2: the preset is marked as current
    // without being applied.
    EXPECT_FLOAT_EQ(engine->ranges[2].value, 2.0f);
}

// No presets exist, so 42 has nothing to load. The number is still stored, one undo state is
// pushed and the listener is called once, while the engine receives no parameter change.
TEST_F(PresetTest, ProgramBeyondListStillPushesUndoAndNotifies)
{
    auto p = make();
    CountingListener listener;
    p->addListener(&listener);
    p->setCurrentProgram(42);
    p->removeListener(&listener);
    EXPECT_EQ(p->getCurrentProgram(), 42);
    EXPECT_EQ(p->getNumUndoStates(), 1);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(engine->setCount, 0);
}

TEST_F(PresetTest, UndoAcrossPresetLoad)
{
    writePreset(scratch.factory().getChildFile("Big.xml"), {{"2", "9"}, {"4", "300"}});
    auto p = make();
    // The name is part of an undo state, so undo must bring back "Start" together with the values.
    p->setCurrentPresetName("Start");
    p->setCurrentProgram(0);
    EXPECT_FLOAT_EQ(engine->ranges[2].value, 9.0f);
    p->undo();
    EXPECT_FLOAT_EQ(engine->ranges[2].value, 2.0f);
    EXPECT_EQ(p->getCurrentPresetName(), "Start");
    // Undo states hold the bound parameters only; parameter 4 was changed by the preset and stays
    // at 300.
    EXPECT_FLOAT_EQ(engine->ranges[4].value, 300.0f)
        << "unbound parameters keep the preset's value";
}

TEST_F(PresetTest, SettingsFileKeysAndLocations)
{
    {
        // The scope ends the first processor before its file is inspected and before a second one
        // is made.
        auto p = make();
        p->getSettings().setValue("ThemeId", 2);
        p->getSettings().saveIfNeeded();
    }
    const auto shared =
        scratch.config().getChildFile("Vorn Digital").getChildFile("TESTPLUG1.prop");
    ASSERT_TRUE(shared.existsAsFile())
        << "user configuration folder, named from resource and major version";
    EXPECT_TRUE(shared.loadFileAsString().contains("ThemeId"));

    // A settings file beside the module wins; it names the user preset folder.
    const auto custom = scratch.root.getChildFile("my presets");
    writePreset(custom.getChildFile("Mine.xml"), {{"2", "3"}});
    // Must be saved before make(), as the constructor decides which settings file to use. The
    // first file still holds ThemeId 2, so reading -1 later shows that the two are not merged.
    juce::PropertiesFile beside(scratch.module().getChildFile("TESTPLUG1.prop"),
                                juce::PropertiesFile::Options());
    beside.setValue("UserPresetDirectory", custom.getFullPathName());
    beside.saveIfNeeded();
    auto p = make();
    EXPECT_EQ(p->getUserPresetDirectory(), custom);
    ASSERT_EQ(p->getNumPrograms(), 1);
    EXPECT_EQ(p->getProgramName(0), "Mine");
    EXPECT_EQ(p->getSettings().getIntValue("ThemeId", -1), -1) << "the other file is not read";
}

TEST_F(PresetTest, DefaultUserFolderIsCreated)
{
    auto p = make();
    EXPECT_TRUE(scratch.user().isDirectory());
    EXPECT_EQ(p->getUserPresetDirectory(), scratch.user());
}

// The precedence is LC_ALL, then LC_MESSAGES, then LANG, so the first two are cleared here;
// otherwise the locale of whoever runs the tests would win.
TEST_F(PresetTest, DisplayLanguageFromEnvironment)
{
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv messages("LC_MESSAGES", nullptr);
    {
        ScopedEnv lang("LANG", "pt_BR.UTF-8");
        // The encoding after the dot is dropped and the underscore becomes a hyphen.
        EXPECT_EQ(BasePlugInProcessor::getDisplayLanguage(), "pt-BR");
    }
    {
        ScopedEnv lang("LANG", "C");
        // The "C" locale names no language, so the result is empty.
        EXPECT_EQ(BasePlugInProcessor::getDisplayLanguage(), "");
    }
    {
        ScopedEnv lang("LANG", "en_US.UTF-8");
        // Takes precedence over LANG, and its "@euro" modifier is dropped: de_DE@euro gives de-DE.
        ScopedEnv m("LC_MESSAGES", "de_DE@euro");
        EXPECT_EQ(BasePlugInProcessor::getDisplayLanguage(), "de-DE");
    }
}

TEST_F(PresetTest, TranslationFileIsLoaded)
{
    // The region is not needed for a match: de_AT finds the file for plain "de".
    ScopedEnv all("LC_ALL", "de_AT.UTF-8");
    scratch.module()
        .getChildFile("TESTPLUG_de.loc")
        .replaceWithText("language: Deutsch\n\n\"Undo\" = \"Rueckgaengig\"\n");
    auto p = make();
    EXPECT_EQ(juce::translate("Undo"), "Rueckgaengig");
    EXPECT_EQ(juce::translate("undo"), "undo") << "keys are matched case-sensitively";
    // JUCE keeps the mappings for the whole process, so they are removed to keep later tests from
    // getting German text.
    juce::LocalisedStrings::setCurrentMappings(nullptr);
}

TEST_F(PresetTest, HelpFileAddressAndLauncher)
{
    ScopedEnv all("LC_ALL", "pt_BR.UTF-8");
    auto p = make();
    const auto en = scratch.module().getChildFile("TESTPLUG_en.chm");
    en.replaceWithText("help");
    // No Portuguese file exists yet, so the English one is used. Once the Portuguese file is
    // written, the same processor finds it, which means the lookup happens on each call.
    EXPECT_EQ(p->getHelpFileUrl("pt"), en.getFullPathName() + "::/TESTPLUG.html");
    const auto pt = scratch.module().getChildFile("TESTPLUG_pt.chm");
    pt.replaceWithText("ajuda");
    EXPECT_EQ(p->getHelpFileUrl("pt"), pt.getFullPathName() + "::/TESTPLUG.html");

    juce::String program;
    juce::StringArray arguments;
    // Replaces the real launch so that no viewer starts. The lambda holds references to the two
    // locals above, so it must be cleared again before they go out of scope.
    halvane::setLaunchFunction(
        [&](const juce::String& prog, const juce::StringArray& args)
        {
            program = prog;
            arguments = args;
        });
    // Takes no language argument; "pt" comes from the pt_BR set in the environment above.
    p->showHelp();
    halvane::setLaunchFunction({});
    EXPECT_EQ(program, "xdg-open");
    ASSERT_EQ(arguments.size(), 1);
    // The launcher gets the plain file path, without the "::/TESTPLUG.html" page suffix of the
    // help address.
    EXPECT_EQ(arguments[0], pt.getFullPathName());
}

// Under AAX the factory presets and the help file come from the Resources folder, not from the
// places the other tests use. The wrapper type must be set before make(), since the constructor
// already scans the presets.
TEST_F(PresetTest, AaxWrapperLooksInResources)
{
    const auto resources = scratch.root.getChildFile("Resources");
    writePreset(resources.getChildFile("Presets").getChildFile("Aax.xml"), {{"2", "3"}});
    resources.getChildFile("TESTPLUG_en.chm").replaceWithText("help");
    ScopedEnv all("LC_ALL", "en_GB.UTF-8");
    ScopedWrapperType aax(juce::AudioProcessor::wrapperType_AAX);
    auto p = make();
    EXPECT_EQ(p->getFactoryPresetDirectory(), resources.getChildFile("Presets"));
    ASSERT_EQ(p->getNumPrograms(), 1);
    EXPECT_EQ(p->getProgramName(0), "Aax");
    EXPECT_EQ(p->getHelpFileUrl("en"),
              resources.getChildFile("TESTPLUG_en.chm").getFullPathName() + "::/TESTPLUG.html");
}
