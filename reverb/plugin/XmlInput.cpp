// Reading and checking XML files from outside before JUCE's recursive parser sees them.
#include "reverb/plugin/XmlInput.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// The strict subset of XML that XmlInput accepts, walked without recursion. The rules are
// those of XML 1.0 where they decide the tree's shape; everything after the document element
// is left alone, as JUCE's parser never reads it.
class Checker
{
public:
    // Keeps only the pointer: the text must end with a zero and outlive the Checker.
    explicit Checker(const char* text) : p(text) {}

    // Walks the text once, with a vector of open element names in place of recursion, and returns
    // ok as soon as the document element is closed.
    XmlInput::Status run()
    {
        if (!skipMisc())
            return fail();
        if (*p != '<' || !isNameStart(p[1]))
            return fail();
        // The views point into the checked text, so no name is copied; the size of the vector is
        // the current nesting depth.
        std::vector<std::string_view> open;
        ++p;
        // Returns status and not fail(), since startTag may have set tooDeep, which fail() would
        // overwrite.
        if (!startTag(open))
            return status;
        while (!open.empty())
        {
            if (*p == 0)
                return fail();
            if (*p != '<')
            {
                if (!text())
                    return fail();
                continue;
            }
            if (startsWith("</"))
            {
                p += 2;
                const auto name = readName();
                skipSpace();
                // An end tag must name the element opened last: in "<a><b></a>" the name a meets b
                // and the document is refused. Attributes in an end tag are refused too.
                if (name != open.back() || *p != '>')
                    return fail();
                ++p;
                open.pop_back();
            }
            else if (startsWith("<!--"))
            {
                // Searching starts after the four opening characters, so that "<!-->" is not taken
                // for a complete comment.
                if (!skipPast(4, "-->"))
                    return fail();
            }
            else if (startsWith("<![CDATA["))
            {
                if (!skipPast(9, "]]>"))
                    return fail();
            }
            else if (startsWith("<?"))
            {
                if (!skipPast(2, "?>"))
                    return fail();
            }
            else if (isNameStart(p[1]))
            {
                ++p;
                if (!startTag(open))
                    return status;
            }
            else
            {
                // Reached for other "<!" constructs, for a '<' before a space or digit, and for a
                // '<' at the end of the text.
                return fail();
            }
        }
        return XmlInput::Status::ok;
    }

private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    // Accepts ASCII letters only, so a name with other letters is refused here even though XML
    // itself allows it.
    static bool isNameStart(char c)
    {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
    }
    static bool isNameChar(char c)
    {
        return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }
    static bool isHex(char c)
    {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    XmlInput::Status fail()
    {
        status = XmlInput::Status::notWellFormed;
        return status;
    }
    // The comparison stops at the terminating zero, so it does not read past the end of a short
    // remainder.
    bool startsWith(const char* s) const { return std::strncmp(p, s, std::strlen(s)) == 0; }
    void skipSpace()
    {
        while (isSpace(*p))
            ++p;
    }
    // Moves past the first `end` after skipping `from` characters; false when there is none.
    bool skipPast(std::size_t from, const char* end)
    {
        // Callers have already matched the `from` characters, so p + from is still inside the
        // text.
        const char* found = std::strstr(p + from, end);
        if (found == nullptr)
            return false;
        p = found + std::strlen(end);
        return true;
    }
    std::string_view readName()
    {
        const char* start = p;
        if (!isNameStart(*p))
            return {};
        while (isNameChar(*p))
            ++p;
        return {start, static_cast<std::size_t>(p - start)};
    }

    // Comments, processing instructions (the XML declaration among them) and white space
    // before the document element; a document type declaration is refused.
    bool skipMisc()
    {
        for (;;)
        {
            skipSpace();
            if (startsWith("<?"))
            {
                if (!skipPast(2, "?>"))
                    return false;
            }
            else if (startsWith("<!--"))
            {
                if (!skipPast(4, "-->"))
                    return false;
            }
            else
            {
                // The end of the text and stray characters give false as well. Refusing document
                // type declarations means no entities can be declared, which is why reference()
                // needs just the five predefined names.
                return *p == '<' && p[1] != '!';
            }
        }
    }

    // "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" or a numeric reference to a character.
    bool reference()
    {
        ++p;
        for (const char* name : {"amp;", "lt;", "gt;", "quot;", "apos;"})
        {
            if (startsWith(name))
            {
                p += std::strlen(name);
                return true;
            }
        }
        // The increment may step past the terminating zero, so callers must give up on false
        // without reading on. The same holds for the increments that check '=' and the opening
        // quote in startTag.
        if (*p++ != '#')
            return false;
        const bool hex = *p == 'x';
        if (hex)
            ++p;
        long code = 0;
        int digits = 0;
        for (; hex ? isHex(*p) : (*p >= '0' && *p <= '9'); ++p)
        {
            // Seven digits are enough for the largest character, 1114111, and keep code far from
            // overflow. Leading zeros count, so "&#00000065;" is refused.
            if (++digits > 7)
                return false;
            // In ASCII the digits come before the letters, and setting bit 0x20 turns upper case
            // into lower case: 'F' becomes 'f' and gives 15. "&#x41;" is thus 4 * 16 + 1 = 65.
            const int digit = *p <= '9' ? *p - '0' : (*p | 0x20) - 'a' + 10;
            code = code * (hex ? 16 : 10) + digit;
        }
        if (digits == 0 || *p++ != ';')
            return false;
        return code >= 1 && code <= 0x10ffff;
    }

    // Character data up to the next '<'.
    bool text()
    {
        // Stops at the terminating zero as well; run() then finds elements still open and refuses
        // the text.
        while (*p != 0 && *p != '<')
        {
            if (*p == '&')
            {
                if (!reference())
                    return false;
            }
            else
            {
                ++p;
            }
        }
        return true;
    }

    // After "<": the name, the attributes and "/>" or ">"; an open element is pushed.
    bool startTag(std::vector<std::string_view>& open)
    {
        const auto name = readName();
        if (name.empty())
            return fail(), false;
        for (;;)
        {
            // Remembered before the space is skipped, because an attribute must be separated from
            // what precedes it: a="1"b="2" is refused, while "/>" and ">" need no space.
            const bool spaced = isSpace(*p);
            skipSpace();
            if (startsWith("/>"))
            {
                // An empty element is complete here, so it is not pushed and no end tag is
                // expected.
                p += 2;
                return true;
            }
            if (*p == '>')
            {
                ++p;
                // Tested before the push, so open never holds more than maxDepth names.
                if (static_cast<int>(open.size()) >= XmlInput::maxDepth)
                {
                    status = XmlInput::Status::tooDeep;
                    return false;
                }
                open.push_back(name);
                return true;
            }
            if (!spaced || readName().empty())
                return fail(), false;
            skipSpace();
            if (*p++ != '=')
                return fail(), false;
            skipSpace();
            const char quote = *p++;
            if (quote != '"' && quote != '\'')
                return fail(), false;
            // Only the quote that opened the value closes it, so the other kind may appear inside.
            // A '<' must be written as a reference.
            while (*p != quote)
            {
                if (*p == 0 || *p == '<')
                    return fail(), false;
                if (*p == '&')
                {
                    if (!reference())
                        return fail(), false;
                }
                else
                {
                    ++p;
                }
            }
            ++p;
        }
    }

    const char* p;
    XmlInput::Status status = XmlInput::Status::notWellFormed;
};
} // namespace

bool XmlInput::isRegularFile(const juce::File& file)
{
    struct stat info
    {
    };
    // stat follows symbolic links, so a link to a regular file counts; a failing call gives false.
    return ::stat(file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG(info.st_mode);
}

XmlInput::Status XmlInput::readText(const juce::File& file, juce::String& text)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd =
        ::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // ENOTDIR means that a parent in the path is not a directory, so the file cannot exist and
    // counts as missing.
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? Status::missing : Status::unreadable;
    struct stat info
    {
    };
    Status result = Status::ok;
    std::vector<char> data;
    // Asks about the open descriptor and not the path, so the answers hold for the very file being
    // read even if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0)
        result = Status::unreadable;
    else if (!S_ISREG(info.st_mode))
        result = Status::notRegularFile;
    else if (info.st_size > maxBytes)
        result = Status::tooLarge;
    else
    {
        // The file may grow while it is read: never take more than maxBytes.
        data.resize(static_cast<std::size_t>(maxBytes) + 1);
        std::size_t have = 0;
        while (have < data.size())
        {
            const auto n = ::read(fd, data.data() + have, data.size() - have);
            // A read interrupted by a signal is simply repeated; short reads add up in have until
            // the end of the file or a full buffer.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
            {
                result = Status::unreadable;
                break;
            }
            if (n == 0)
                break;
            have += static_cast<std::size_t>(n);
        }
        // The buffer has one byte more than the limit: a file of exactly maxBytes leaves that byte
        // unused and passes, while a longer one fills it and is refused.
        if (have > static_cast<std::size_t>(maxBytes))
            result = Status::tooLarge;
        data.resize(have);
    }
    ::close(fd);
    // text is assigned only on success; on failure the caller's string keeps its value.
    if (result == Status::ok)
        text = juce::String::createStringFromData(data.data(), static_cast<int>(data.size()));
    return result;
}

XmlInput::Status XmlInput::check(const juce::String& text)
{
    return Checker(text.toRawUTF8()).run();
}

std::unique_ptr<juce::XmlElement> XmlInput::parse(const juce::File& file, Status& status)
{
    juce::String text;
    status = readText(file, text);
    if (status == Status::ok)
        status = check(text);
    if (status != Status::ok)
        return nullptr;
    // Parses the same string that was checked and does not read the file again, so a change on
    // disk in between has no effect.
    auto element = juce::XmlDocument(text).getDocumentElement();
    // JUCE's parser has the last word: if it refuses text that passed the check, the caller still
    // gets a null element together with a status other than ok.
    if (element == nullptr)
        status = Status::notWellFormed;
    return element;
}

// Gives a phrase to be placed in a message. The limits are taken from the constants, so the
// wording follows when they change.
juce::String XmlInput::describe(Status status)
{
    switch (status)
    {
    case Status::ok:
        return "read";
    case Status::missing:
        return "no such file";
    case Status::notRegularFile:
        return "not a regular file";
    case Status::unreadable:
        return "cannot be read";
    case Status::tooLarge:
        return "larger than " + juce::String(maxBytes / (1024 * 1024)) + " MB";
    case Status::notWellFormed:
        return "not a well-formed XML document";
    case Status::tooDeep:
        return "elements nested more than " + juce::String(maxDepth) + " levels deep";
    }
    // Reached only for a value outside the enumeration.
    return {};
}
