// XML files from outside (preset files, the settings file), read without trusting them.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// JUCE's XML parser recurses once per element level and follows DTD entities, so a hostile
// file can overflow the stack. XmlInput reads regular files only (never a FIFO or a device),
// up to maxBytes, and hands a text to the parser only after an iterative check found it a
// well-formed document of a strict subset of XML (no document type declaration, only the
// predefined and numeric character references) with at most maxDepth element levels. On such
// a text JUCE's parser builds exactly the tree the check walked. Any thread.
class XmlInput
{
public:
    enum class Status
    {
        ok,
        missing,        // no such file
        notRegularFile, // a folder, FIFO, socket or device
        unreadable,
        tooLarge,      // more than maxBytes
        notWellFormed, // not a document of the accepted subset
        tooDeep        // elements nested more than maxDepth levels
    };

    static constexpr juce::int64 maxBytes = 4 * 1024 * 1024;
    static constexpr int maxDepth = 16;

    // Whether the path names a regular file (following symbolic links).
    static bool isRegularFile(const juce::File& file);
    // The file's text, decoded as JUCE decodes XML files (UTF-8, or UTF-16 with a byte order
    // mark); opening never blocks.
    static Status readText(const juce::File& file, juce::String& text);
    // The check of the text that parse applies before JUCE's parser sees it.
    static Status check(const juce::String& text);
    // Reads, checks and parses the file; the document element, or nullptr with status set.
    static std::unique_ptr<juce::XmlElement> parse(const juce::File& file, Status& status);
    // A short English description of a status ("nested too deeply", ...).
    static juce::String describe(Status status);
};
