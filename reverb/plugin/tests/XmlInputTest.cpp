// The check that stands before JUCE's XML parser, and reading files that are not what they
// seem (FIFOs, folders, huge or deeply nested files).
#include "reverb/plugin/XmlInput.h"
#include "reverb/plugin/tests/XmlTreeDepth.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Status = XmlInput::Status;

// Builds a chain of levels elements around inner: nested(2, "x") gives "<a><a>x</a></a>". The
// tests use it to sit exactly on the accepted depth, one above it and far beyond it, and to hide
// deep markup behind malformed tags.
juce::String nested(int levels, const juce::String& inner = {})
{
    juce::String open, close;
    for (int i = 0; i < levels; ++i)
    {
        open << "<a>";
        close << "</a>";
    }
    return open + inner + close;
}

// GoogleTest makes a new fixture object for each test, so each one gets its own folder. The
// process id in the name keeps test programs running in parallel apart.
class XmlInputFiles : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    const juce::File folder =
        juce::File::getSpecialLocation(juce::File::tempDirectory)
            .getNonexistentChildFile("xml-input-" + juce::String(getpid()), "", false);
};
} // namespace

// Compares two independent readings of one text: XmlInput::check must accept it, and the tree JUCE
// then builds must have the depth written in the table. A difference would mean that the check and
// the parser disagree about what counts as an element.
TEST(XmlInputTest, AcceptsWellFormedDocumentsAndJuceBuildsTheSameTree)
{
    struct Case
    {
        const char* what;
        juce::String text;
        int depth;
    };
    // Depth counts elements only. In the third case r is level 1 and c is level 2, while the tags
    // inside the comments, the CDATA section and the instruction add nothing.
    const Case cases[] = {
        {"a preset as the product writes it",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<Preset>\n  <ParameterSettings>\n    "
         "<Parameter id=\"2\" unit=\"%\" value=\"2.3999999999999999112\" name=\"ReverbCharacter\"/>"
         "\n  </ParameterSettings>\n</Preset>\n",
         3},
        {"settings as JUCE writes them",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"ThemeId\" "
         "val=\"1\"/>\n</PROPERTIES>\n",
         2},
        {"comments, instructions, CDATA and references",
         "<!-- a -->\n<?pi x?><r a='1 &amp; 2' b=\"&#x3C;&#60;&quot;\">t&lt;&gt;&apos;<!-- <x> -->"
         "<![CDATA[<a><a><a>]]><?p <a>?><c/></r> trailing text is never read",
         2},
        {"self-closing root", "<root/>", 1},
        {"the deepest nesting accepted", nested(XmlInput::maxDepth), XmlInput::maxDepth},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Fatal on failure, so a text that the check refuses is not handed to JUCE's recursive
        // parser.
        ASSERT_EQ(XmlInput::check(c.text), Status::ok);
        const auto xml = juce::XmlDocument(c.text).getDocumentElement();
        ASSERT_NE(xml, nullptr);
        EXPECT_EQ(vorn::testing::depthOf(*xml), c.depth);
    }
}

TEST(XmlInputTest, RefusesWhatCouldNestDeeperThanItSees)
{
    struct Case
    {
        const char* what;
        juce::String text;
        Status expected;
    };
    // Only the first two cases are well-formed and refused for their depth alone. Several others
    // place their nesting where a simple tag counter would miss it: in an entity's replacement
    // text, or behind a quote that would seem to open an attribute value.
    const Case cases[] = {
        {"one level too deep", nested(XmlInput::maxDepth + 1), Status::tooDeep},
        {"30,000 levels", nested(30000), Status::tooDeep},
        {"entities of a document type declaration",
         "<!DOCTYPE r [<!ENTITY e \"<a><a><a></a></a></a>\">]><r>&e;</r>", Status::notWellFormed},
        {"unknown entity (JUCE parses its name as markup)", "<r>&<a><a><a>;</r>",
         Status::notWellFormed},
        {"stray quote in a tag, then nesting", "<r><a \" >" + nested(100) + "</a></r>",
         Status::notWellFormed},
        {"comment inside a tag", "<r><a <!-- \" --> >" + nested(100) + "</a></r>",
         Status::notWellFormed},
        {"'<' in an attribute value", "<r a=\"<b>\"/>", Status::notWellFormed},
        {"attribute without quotes", "<r a=1/>", Status::notWellFormed},
        {"attributes not separated", "<r a=\"1\"b=\"2\"/>", Status::notWellFormed},
        {"character zero", "<r>&#0;</r>", Status::notWellFormed},
        {"character reference out of range", "<r>&#x110000;</r>", Status::notWellFormed},
        {"mismatched end tag", "<r><a></b></r>", Status::notWellFormed},
        {"unclosed element", "<r><a>", Status::notWellFormed},
        {"unterminated comment", "<r><!-- </r>", Status::notWellFormed},
        {"unterminated CDATA", "<r><![CDATA[ </r>", Status::notWellFormed},
        {"text before the root", "x<r/>", Status::notWellFormed},
        {"space after '<'", "< r/>", Status::notWellFormed},
        {"empty", "", Status::notWellFormed},
        {"not XML", "this is not xml <", Status::notWellFormed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XmlInput::check(c.text), c.expected) << c.what;
}

TEST_F(XmlInputFiles, ReadsOnlyRegularFilesOfBoundedSize)
{
    const auto regular = folder.getChildFile("p.xml");
    ASSERT_TRUE(regular.replaceWithText("<Preset><ParameterSettings/></Preset>"));
    const auto fifo = folder.getChildFile("fifo.xml");
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here. The
    // reader therefore has to find out the file type without such an open.
    ASSERT_EQ(mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto link = folder.getChildFile("link.xml");
    ASSERT_TRUE(fifo.createSymbolicLink(link, true));
    const auto big = folder.getChildFile("big.xml");
    {
        juce::FileOutputStream out(big);
        ASSERT_TRUE(out.openedOk());
        // maxBytes spaces plus the four bytes of "<a/>" put the file four bytes over the limit.
        // The content would otherwise be acceptable, so size is the reason for refusal.
        out.writeRepeatedByte(' ', static_cast<size_t>(XmlInput::maxBytes));
        out.writeText("<a/>", false, false, nullptr);
    }

    struct Case
    {
        juce::File file;
        Status expected;
    };
    const Case cases[] = {
        {regular, Status::ok},          {fifo, Status::notRegularFile},
        {link, Status::notRegularFile}, {folder, Status::notRegularFile},
        {big, Status::tooLarge},        {folder.getChildFile("missing.xml"), Status::missing},
    };
    const auto start = std::chrono::steady_clock::now();
    for (const auto& c : cases)
    {
        juce::String text;
        EXPECT_EQ(XmlInput::readText(c.file, text), c.expected) << c.file.getFileName();
        // isRegularFile judges the type and not the size, so the oversized file still counts as
        // regular while readText refuses it.
        EXPECT_EQ(XmlInput::isRegularFile(c.file), c.expected == Status::ok || c.file == big)
            << c.file.getFileName();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10))
        << "no file blocks the reader";

    Status status = Status::ok;
    const auto xml = XmlInput::parse(regular, status);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(status, Status::ok);
    EXPECT_EQ(xml->getTagName(), "Preset");
}

TEST_F(XmlInputFiles, DecodesUtf16AsJuceDoes)
{
    const auto file = folder.getChildFile("utf16.xml");
    {
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk());
        // The two true arguments ask for UTF-16 and a leading byte order mark, which tells the
        // reader the encoding. The source literal itself is UTF-8.
        out.writeText(juce::String::fromUTF8("<Preset name=\"\xc3\xa9t\xc3\xa9\"/>"), true, true,
                      nullptr);
    }
    Status status = Status::ok;
    const auto xml = XmlInput::parse(file, status);
    ASSERT_NE(xml, nullptr) << XmlInput::describe(status);
    // The accented letters take two bytes in UTF-8 and one 16-bit unit in UTF-16, so a wrong
    // decoding would show here.
    EXPECT_EQ(xml->getStringAttribute("name"), juce::String::fromUTF8("\xc3\xa9t\xc3\xa9"));
}
