// Preset folders, the preset tree, preset files and the host's program calls.
#include "reverb/plugin/BasePlugInProcessor.h"

#include "reverb/plugin/TextFormat.h"
#include "reverb/plugin/XmlInput.h"

#include <cmath>
#include <iostream>

namespace
{
// Scans the factory and user preset folders into a tree for display and a flat list of programs
// for the host, both numbered by one running counter, and loads and saves presets as XML. A host
// program change looks up the path in that list and goes through the same reader as a direct file
// load. The folder scan needs the settings to exist already, because they can redirect the user
// folder. Tree, list and current name are guarded by stateLock, while preset files are read and
// written without holding it.
const juce::String companyFolder = "Vorn Digital";

// Listings are sorted by name, ignoring case, so program numbers do not depend on the order in
// which a file system happens to list a folder.
juce::Array<juce::File> sortedChildren(const juce::File& folder, int whatToFind,
                                       const juce::String& pattern)
{
    auto files = folder.findChildFiles(whatToFind, false, pattern);
    // A FIFO or a device named like a preset would block the reader: files must be regular.
    if (whatToFind == juce::File::findFiles)
        files.removeIf([](const juce::File& f) { return !XmlInput::isRegularFile(f); });
    std::sort(files.begin(), files.end(),
              [](const juce::File& a, const juce::File& b)
              {
                  // Names that differ only in case, such as "Hall.xml" and "hall.xml", tie in the
                  // first comparison. The case-sensitive one then decides, since std::sort would
                  // leave equal elements in no fixed order.
                  const int c = a.getFileName().compareIgnoreCase(b.getFileName());
                  return c != 0 ? c < 0 : a.getFileName() < b.getFileName();
              });
    return files;
}
} // namespace

void BasePlugInProcessor::initialisePresetFolders()
{
    if (wrapperType == wrapperType_AAX)
    {
        factoryPresetDirectory = getModuleFolder()
                                     .getParentDirectory()
                                     .getChildFile("Resources")
                                     .getChildFile("Presets");
    }
    else
    {
        factoryPresetDirectory =
            juce::File::getSpecialLocation(juce::File::commonApplicationDataDirectory)
                .getChildFile(companyFolder)
                .getChildFile(productName)
                .getChildFile("Presets");
        // The folder beside the module is used only when the shared one does not exist. If neither
        // exists, the scan finds nothing and the factory branch stays empty.
        if (!factoryPresetDirectory.isDirectory())
            factoryPresetDirectory = getModuleFolder().getChildFile("Presets");
    }

    userPresetDirectory = getUserConfigurationFolder()
                              .getChildFile(companyFolder)
                              .getChildFile(productName)
                              .getChildFile("Presets");
    // A configured folder counts only as an absolute path and is not created here. Any other value
    // keeps the default folder, which is created if it is missing.
    const auto configured = settings->getValue("UserPresetDirectory", {});
    if (configured.isNotEmpty() && juce::File::isAbsolutePath(configured))
        userPresetDirectory = juce::File(configured);
    else if (!userPresetDirectory.isDirectory())
        userPresetDirectory.createDirectory();

    // rebuildPresetTree takes the same lock again, which works because juce::CriticalSection is
    // re-entrant. Holding it throughout lets other threads see tree, program and name change
    // together.
    const juce::ScopedLock lock(stateLock);
    presetTree = juce::ValueTree("Root");
    rebuildPresetTree();
    // Selects the "Reset" preset by number and name without reading its file. With no such preset
    // found the index is still 0, the first program.
    currentProgram = resetProgramIndex;
    if (currentProgram < programs.size())
        currentPresetName = programs[currentProgram].name;
}

void BasePlugInProcessor::rebuildPresetTree()
{
    const juce::ScopedLock lock(stateLock);
    presetTree.removeAllChildren(nullptr);
    programs.clear();
    juce::ValueTree factory("PresetFolder");
    factory.setProperty("Name", "Factory presets", nullptr);
    juce::ValueTree user("PresetFolder");
    user.setProperty("Name", "User presets", nullptr);
    presetTree.addChild(factory, 0, nullptr);
    presetTree.addChild(user, 1, nullptr);
    // One counter runs through both branches, so user presets continue where the factory ones end:
    // five factory presets take 0 to 4 and the first user preset becomes 5.
    int counter = 0;
    addPresetFolder(factory, factoryPresetDirectory, counter);
    addPresetFolder(user, userPresetDirectory, counter);
}

// Goes one folder level deep: subfolders get their files listed, but folders inside them are not
// visited. Presets lying directly in the folder are numbered before those in subfolders.
void BasePlugInProcessor::addPresetFolder(juce::ValueTree& parent, const juce::File& folder,
                                          int& nextIndex)
{
    const auto subFolders = sortedChildren(folder, juce::File::findDirectories, "*");
    addPresetFiles(parent, folder, nextIndex);
    for (int i = 0; i < subFolders.size(); ++i)
    {
        juce::ValueTree node("PresetFolder");
        addPresetFiles(node, subFolders[i], nextIndex);
        node.setProperty("Name", subFolders[i].getFileNameWithoutExtension(), nullptr);
        // Inserting at i puts the subfolders ahead of the presets already added. With a.xml, b.xml
        // and a subfolder X holding c.xml, the numbers are a 0, b 1, c 2, but the children read X,
        // a, b.
        parent.addChild(node, i, nullptr);
    }
}

// The caller must hold stateLock.
void BasePlugInProcessor::addPresetFiles(juce::ValueTree& parent, const juce::File& folder,
                                         int& nextIndex)
{
    const auto files = sortedChildren(folder, juce::File::findFiles, "*.xml");
    for (int i = 0; i < files.size(); ++i)
    {
        const auto name = files[i].getFileNameWithoutExtension();
        juce::ValueTree node("Preset");
        node.setProperty("Name", name, nullptr);
        node.setProperty("Index", nextIndex, nullptr);
        parent.addChild(node, i, nullptr);
        // Any case matches, and the last match wins, so a "Reset" in the user folder takes
        // precedence over a factory one.
        if (name.equalsIgnoreCase("Reset"))
            resetProgramIndex = nextIndex;
        // The list was cleared and the counter began at 0, so nextIndex equals the list's size and
        // set() appends. A node's "Index" is therefore its position in programs.
        programs.set(nextIndex, {name, files[i].getFullPathName()});
        ++nextIndex;
    }
}

bool BasePlugInProcessor::writePresetFile(const juce::File& file)
{
    bool written = false;
    guarded(
        [&]
        {
            juce::XmlElement preset("Preset");
            auto* parameters = preset.createNewChildElement("ParameterSettings");
            for (const auto* d : parameterDescriptions)
            {
                auto* p = parameters->createNewChildElement("Parameter");
                // The id is the engine's parameter index, not the host's, and the value is the
                // engine's own; readPresetFile passes both straight back to the engine.
                p->setAttribute("id", d->engineParameterIndex);
                p->setAttribute("unit", d->unit);
                p->setAttribute("value", halvane::formatSignificant20(
                                             engine->getParameter(d->engineParameterIndex)));
                p->setAttribute("name", d->name);
            }
            auto custom = std::make_unique<juce::XmlElement>("CustomData");
            // Ownership passes to the preset only if the hook returns true; otherwise the element
            // is freed and the file has no CustomData.
            if (writeCustomPresetData(*custom))
                preset.addChildElement(custom.release());
            juce::XmlElement::TextFormat format;
            format.dtd = {};
            written = preset.writeTo(file, format);
        });
    if (written)
    {
        const juce::ScopedLock lock(stateLock);
        currentPresetName = file.getFileNameWithoutExtension();
    }
    return written;
}

// Returns true only if the whole load completed. Exceptions end in guarded, and a refused document
// is reported on standard error.
bool BasePlugInProcessor::readPresetFile(const juce::File& file)
{
    bool read = false;
    juce::String refusal;
    guarded(
        [&]
        {
            XmlInput::Status status = XmlInput::Status::ok;
            auto document = XmlInput::parse(file, status);
            if (document == nullptr)
            {
                refusal = XmlInput::describe(status);
                return;
            }
            const auto* parameters = document->getChildByName("ParameterSettings");
            if (parameters == nullptr)
            {
                refusal = "no ParameterSettings element";
                return;
            }
            // The preset's sound must not depend on what was loaded before.
            applyEngineDefaults();
            applyParameterDefaults();
            // Elements apply in file order, so if an id occurs twice the later value stands.
            for (const auto* p : parameters->getChildIterator())
            {
                if (!p->hasAttribute("id"))
                    continue;
                const int id = halvane::parseLeadingInt(p->getStringAttribute("id"));
                if (id < 0)
                    continue;
                const double value = halvane::parseDouble(p->getStringAttribute("value"));
                if (!std::isfinite(value))
                    continue;
                // An id the engine rejects skips that element; the rest of the file loads.
                if (!guarded([&] { engine->setParameter(id, static_cast<float>(value), false); }))
                    continue;
                notifyHostOfEngineParameter(id);
            }
            // Must follow the loop: the file holds only the bound parameters, and the others they
            // drive are derived from the values just loaded.
            reapplyParameterMappings();
            engine->update();
            for (const auto* child : document->getChildIterator())
            {
                // Only the first CustomData element is read, after the parameters are in place.
                if (child->getTagName().equalsIgnoreCase("CustomData"))
                {
                    readCustomPresetData(*child);
                    break;
                }
            }
            notifyListeners();
            const juce::ScopedLock lock(stateLock);
            currentPresetName = file.getFileNameWithoutExtension();
            read = true;
        });
    if (refusal.isNotEmpty())
        std::cerr << "Preset file refused: " << file.getFullPathName() << ": " << refusal
                  << std::endl;
    return read;
}

juce::String BasePlugInProcessor::getCurrentPresetName() const
{
    const juce::ScopedLock lock(stateLock);
    return currentPresetName;
}

void BasePlugInProcessor::setCurrentPresetName(const juce::String& name)
{
    const juce::ScopedLock lock(stateLock);
    currentPresetName = name;
}

juce::ValueTree BasePlugInProcessor::getPresetTree() const
{
    const juce::ScopedLock lock(stateLock);
    // A ValueTree is a handle to shared nodes, so callers get the live tree and a later rebuild
    // shows through it.
    return presetTree;
}

juce::File BasePlugInProcessor::getUserPresetDirectory() const
{
    return userPresetDirectory;
}

juce::File BasePlugInProcessor::getFactoryPresetDirectory() const
{
    return factoryPresetDirectory;
}

// --- host programs -----------------------------------------------------------------------------

int BasePlugInProcessor::getNumPrograms()
{
    const juce::ScopedLock lock(stateLock);
    return programs.size();
}

int BasePlugInProcessor::getCurrentProgram()
{
    const juce::ScopedLock lock(stateLock);
    return currentProgram;
}

const juce::String BasePlugInProcessor::getProgramName(int index)
{
    const juce::ScopedLock lock(stateLock);
    return juce::isPositiveAndBelow(index, programs.size()) ? programs[index].name : juce::String();
}

void BasePlugInProcessor::changeProgramName(int index, const juce::String& newName)
{
    const juce::ScopedLock lock(stateLock);
    // Renames the list entry in memory; the file and the tree node keep their name, and the next
    // rebuild brings the file's name back.
    if (juce::isPositiveAndBelow(index, programs.size()))
        programs.getReference(index).name = newName;
}

void BasePlugInProcessor::setCurrentProgram(int index)
{
    juce::String path;
    {
        const juce::ScopedLock lock(stateLock);
        // Without this a program call right after a restore would replace the restored parameters
        // with a preset. The unsigned difference survives counter wrap: 0x10 minus 0xFFFFFFF0 is
        // 32 ms, still held off. The flag is needed because a restore time of 0 also means none
        // has happened.
        if (stateEverRestored &&
            juce::Time::getMillisecondCounter() - lastStateRestoreTime < programChangeHoldOffMs)
            return;
    }
    // Comes before the program changes, so that undo returns to the settings in use until now.
    pushUndoState();
    {
        const juce::ScopedLock lock(stateLock);
        currentProgram = index;
        // The path is copied under the lock, so the file can be read after releasing it even if
        // the list is rebuilt meanwhile. An index outside the list leaves it empty and nothing is
        // loaded.
        if (juce::isPositiveAndBelow(index, programs.size()))
            path = programs[index].path;
    }
    if (path.isNotEmpty())
        readPresetFile(juce::File(path));
    // A successful load has already notified once, before it stored the new preset name; at this
    // call listeners can read that name.
    notifyListeners();
}
