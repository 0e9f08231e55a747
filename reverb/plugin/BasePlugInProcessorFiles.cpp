// Settings file, translation file and help file of the framework's processor.
#include "reverb/plugin/BasePlugInProcessor.h"

#include "reverb/plugin/HelpLauncher.h"
#include "reverb/plugin/XmlInput.h"

#include <cstdlib>
#include <iostream>

namespace
{
juce::File& moduleFolderOverride()
{
    static juce::File folder;
    return folder;
}

juce::String withoutSpaces(const juce::String& s)
{
    return s.removeCharacters(" ");
}

juce::String languageOf(const juce::String& displayLanguage)
{
    return displayLanguage.upToFirstOccurrenceOf("-", false, false);
}
} // namespace

juce::File BasePlugInProcessor::getModuleFolder()
{
    if (moduleFolderOverride() != juce::File())
        return moduleFolderOverride();
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile).getParentDirectory();
}

juce::File BasePlugInProcessor::getUserConfigurationFolder()
{
    if (const char* config = std::getenv("XDG_CONFIG_HOME"))
        if (juce::File::isAbsolutePath(config))
            return juce::File(config);
    return juce::File("~/.config");
}

void BasePlugInProcessor::setModuleFolderForTesting(const juce::File& folder)
{
    moduleFolderOverride() = folder;
}

juce::String BasePlugInProcessor::getDisplayLanguage()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == 0)
            continue;
        auto locale = juce::String::fromUTF8(value)
                          .upToFirstOccurrenceOf(".", false, false)
                          .upToFirstOccurrenceOf("@", false, false);
        if (locale == "C" || locale == "POSIX")
            return {};
        return locale.replaceCharacter('_', '-');
    }
    return {};
}

juce::File BasePlugInProcessor::resourceFolder() const
{
    auto folder = getModuleFolder();
    if (wrapperType == wrapperType_AAX)
        folder = folder.getParentDirectory().getChildFile("Resources");
    return folder;
}

std::unique_ptr<juce::PropertiesFile> BasePlugInProcessor::createSettingsFile()
{
    juce::PropertiesFile::Options options;
    options.applicationName =
        withoutSpaces(resourceName + versionString.upToFirstOccurrenceOf(".", false, false));
    options.filenameSuffix = "prop";
    options.folderName = "Vorn Digital";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = true;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;

    // A settings file beside the module wins while the module folder is writable. The shared
    // location lives in the user's configuration folder: a folder for all users (JUCE would
    // pick /var) is not writable for them here.
    const auto module = getModuleFolder();
    const auto besideModule = module.getChildFile(options.applicationName + ".prop");
    const auto file = (!module.exists() || module.hasWriteAccess()) && besideModule.existsAsFile()
                          ? besideModule
                          : getUserConfigurationFolder()
                                .getChildFile(options.folderName)
                                .getChildFile(options.applicationName + ".prop");

    // JUCE's reader would block on a FIFO and recurse through any nesting: a file that fails
    // the check counts as missing and is left as it is (nothing is saved over it).
    juce::String text;
    auto status = XmlInput::readText(file, text);
    if (status == XmlInput::Status::ok)
        status = XmlInput::check(text);
    if (status != XmlInput::Status::ok && status != XmlInput::Status::missing)
    {
        std::cerr << "Settings file ignored: " << file.getFullPathName() << ": "
                  << XmlInput::describe(status) << std::endl;
        options.doNotSave = true;
        return std::make_unique<juce::PropertiesFile>(juce::File(), options);
    }
    return std::make_unique<juce::PropertiesFile>(file, options);
}

juce::PropertiesFile& BasePlugInProcessor::getSettings()
{
    return *settings;
}

void BasePlugInProcessor::loadTranslation()
{
    const auto language = languageOf(getDisplayLanguage());
    const auto file =
        resourceFolder().getChildFile(withoutSpaces(resourceName) + "_" + language + ".loc");
    if (!file.existsAsFile())
        return;
    juce::LocalisedStrings::setCurrentMappings(
        new juce::LocalisedStrings(file.loadFileAsString(), false));
}

juce::String BasePlugInProcessor::getHelpFileUrl(const juce::String& language)
{
    const auto stem = withoutSpaces(resourceName);
    const auto folder = resourceFolder();
    auto path = folder.getChildFile(stem + "_" + language + ".chm");
    if (!path.existsAsFile())
        path = folder.getChildFile(stem + "_en.chm");
    return path.getFullPathName() + "::/" + withoutSpaces(productName) + ".html";
}

void BasePlugInProcessor::showHelp()
{
    const auto url = getHelpFileUrl(languageOf(getDisplayLanguage()));
    // The desktop's viewer opens the help file itself; the topic suffix is for help viewers
    // that understand it.
    halvane::launch("xdg-open", {url.upToFirstOccurrenceOf("::/", false, false)});
}
