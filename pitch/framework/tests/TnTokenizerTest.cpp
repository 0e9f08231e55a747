// Line reader and tokenizer over memory data, read whole or in small pieces.
#include "pitch/framework/TnTokenizer.h"
#include "pitch/framework/TnMemoryReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Hands out at most `piece` bytes per read, so every buffer refill path runs.
class PieceReader : public TnReader
{
public:
    // The piece size must be at least 1, because a read of 0 bytes means the end of the data.
    PieceReader(std::string data, std::size_t size) : text(std::move(data)), piece(size) {}
    bool isOpen() const override { return true; }
    std::size_t read(void* buffer, std::size_t size) override
    {
        // The limit is the smallest of the request, the piece and what is left, so n drops to 0
        // once the text is used up.
        const std::size_t n = std::min({size, piece, text.size() - at});
        std::memcpy(buffer, text.data() + at, n);
        at += n;
        return n;
    }

private:
    std::string text;
    std::size_t piece;
    std::size_t at = 0;
};

// Collects the lines of a text until readLine reports the end. The default length equals the
// tokenizer's line buffer, so lines are split here just as they are for scripts.
std::vector<std::string> linesOf(const std::string& text, std::size_t piece,
                                 std::size_t length = 256)
{
    PieceReader reader(text, piece);
    TnLineReader lines(&reader);
    // start has to come before the first readLine; the tokenizer does the same in its constructor.
    lines.start();
    std::vector<std::string> out;
    std::vector<char> buffer(length);
    while (lines.readLine(buffer.data(), buffer.size()))
        out.emplace_back(buffer.data());
    return out;
}

using Lines = std::vector<std::string>;
struct LineCase
{
    const char* what;
    std::string text;
    Lines expected;
};
} // namespace

TEST(TnTokenizerTest, LineReaderSplitsLinesWhateverTheReadSize)
{
    // A 256-byte buffer yields at most 254 characters at a time, so 300 come back as 254 and 46.
    const std::string longLine(300, 'q');
    // After 2047 characters the CR is the last byte of a 2048-byte buffer and the LF the first
    // byte of the next fill, yet the pair must count as one break. The line itself comes back as 8
    // * 254 = 2032 characters and a rest of 15.
    const std::string pastBuffer = std::string(2047, 'a') + "\r\nnext";
    const LineCase cases[] = {
        {"CR LF ends", "one\r\ntwo\r\n", {"one", "two"}},
        {"no final break", "one\ntwo", {"one", "two"}},
        {"leading break gives one empty line", "\r\nfirst\n\n\r\nsecond", {"", "first", "second"}},
        {"blank lines later are skipped", "a\n\n\n\nb\n\n", {"a", "b"}},
        {"long line comes back in pieces", longLine, {std::string(254, 'q'), std::string(46, 'q')}},
        {"line across the 2048-byte buffer",
         pastBuffer,
         {std::string(254, 'a'), std::string(254, 'a'), std::string(254, 'a'),
          std::string(254, 'a'), std::string(254, 'a'), std::string(254, 'a'),
          std::string(254, 'a'), std::string(254, 'a'), std::string(15, 'a'), "next"}},
        {"empty data", "", {}},
    };
    // Pieces of 1 byte separate every CR from its LF. 5000 is longer than any text here, so the
    // size asked for is then the only limit.
    for (const auto& c : cases)
        for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{5000}})
            EXPECT_EQ(linesOf(c.text, piece), c.expected) << c.what << ", piece " << piece;
}

TEST(TnTokenizerTest, LineReaderWithoutOpenReaderGivesNothing)
{
    TnMemoryReader closed;
    TnLineReader lines(&closed);
    lines.start();
    char buffer[16];
    EXPECT_FALSE(lines.readLine(buffer, sizeof buffer));
    // A null reader must act like a closed one in both start and readLine.
    TnLineReader none(nullptr);
    none.start();
    EXPECT_FALSE(none.readLine(buffer, sizeof buffer));
}

TEST(TnTokenizerTest, SplitsItemsOnATableOfLines)
{
    struct Case
    {
        const char* line;
        Lines items;
    };
    // The words w0 to w39 with their blanks take 10 * 3 + 30 * 4 = 150 characters. That fits one
    // line, so it is the item limit, and not the line length, that drops w32 and later.
    std::string many;
    Lines first32;
    for (int i = 0; i < 40; ++i)
    {
        std::string word = std::to_string(i);
        word.insert(word.begin(), 'w');
        many.append(word).push_back(' ');
        if (i < 32)
            first32.push_back(word);
    }
    // A closing quote ends its item even without a blank after it, so "x"y gives two items. An
    // empty pair of quotes counts as an item, whereas blanks alone give none.
    const Case cases[] = {
        {"word  second\t\"quoted text\" # comment", {"word", "second", "quoted text"}},
        {"\"\"", {""}},
        {"# only a comment", {}},
        {"   \t  ", {}},
        {"a \"unterminated quote", {"a", "unterminated quote"}},
        {"\"x\"y z", {"x", "y", "z"}},
        {"SETSTR Note00 \"On\"", {"SETSTR", "Note00", "On"}},
        {"\"has # inside\"", {"has "}},
        {many.c_str(), first32},
    };
    for (const auto& c : cases)
    {
        TnMemoryReader reader;
        reader.openBytes(c.line, std::strlen(c.line));
        // The data is opened first, because the tokenizer's constructor already starts the line
        // reader on it.
        TnTokenizer t(&reader);
        // A line with only blanks or a comment still counts as read: the result is true and the
        // item count 0.
        ASSERT_TRUE(t.nextLine()) << c.line;
        Lines got;
        for (int i = 0; i < t.count(); ++i)
            got.emplace_back(t.item(i));
        EXPECT_EQ(got, c.items) << c.line;
        // Each text is a single line, so dropped items must not turn up as another one.
        EXPECT_FALSE(t.nextLine());
    }
}

TEST(TnTokenizerTest, ItemAccessorsAndCursor)
{
    const char text[] = "PRESET 12 -Inf 2.5 junk\r\nnext";
    TnMemoryReader reader;
    // The size leaves out the literal's terminator, which would otherwise become part of the last
    // line.
    reader.openBytes(text, sizeof text - 1);
    TnTokenizer t(&reader);
    ASSERT_TRUE(t.nextLine());
    EXPECT_TRUE(t.itemIs(0, "preset"));
    EXPECT_FALSE(t.itemIs(0, nullptr));
    EXPECT_FALSE(t.itemIs(9, "preset"));
    EXPECT_EQ(t.itemInt(1), 12);
    // itemNumber goes through parseValue, which is why "-Inf" arrives as an infinity.
    EXPECT_EQ(t.itemNumber(2), -std::numeric_limits<double>::infinity());
    EXPECT_STREQ(t.item(9), "");
    EXPECT_EQ(t.itemInt(-1), 0);
    // The indexed reads above did not move the cursor. Starting at 1 skips the command word, and
    // the next four calls take items 1 to 4.
    t.setCursor(1);
    EXPECT_EQ(t.nextNumber(), 12.0);
    EXPECT_EQ(t.nextNumber(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(t.nextNumber(), 2.5);
    EXPECT_STREQ(t.nextItem(), "junk");
    EXPECT_EQ(t.nextNumber(), 0.0); // past the end
    // The cursor stood at 5, past the last item; a new line brings it back to 0.
    ASSERT_TRUE(t.nextLine());
    EXPECT_EQ(t.cursor(), 0);
    EXPECT_STREQ(t.item(0), "next");
}
