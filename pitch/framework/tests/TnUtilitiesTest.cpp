// Number texts, whole-file reads, the module directory and named module data.
#include "pitch/framework/TnUtilities.h"
#include "pitch/framework/TnDataBlock.h"
#include "pitch/framework/TnMemoryReader.h"
#include "pitch/framework/TnResources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <unistd.h>

namespace
{
// Covers the number helpers, file reads, the module directory and the lookup of data built into
// the module. The sample files and resources are registered by namespace-scope objects before the
// tests run, so the lookup and memory reader tests need no setup of their own. Both of these tests
// use the same registered samples and leave them unchanged.
constexpr double kInf = std::numeric_limits<double>::infinity();

// size is what formatValue is told and must not exceed the 64 bytes of the buffer; a smaller one
// forces a cut.
std::string format(double v, int decimals, std::size_t size = 64)
{
    char buffer[64];
    formatValue(buffer, size, v, decimals);
    return buffer;
}
} // namespace

TEST(TnUtilitiesTest, FormatValueTable)
{
    struct Case
    {
        double value;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {1.23456, 2, "1.23"},    {1.0, 25, "1.00000000000000000000"}, {2.7, -3, "3"},
        {-kInf, 2, "-Inf"},      {std::nan(""), 2, "-Inf"},           {kInf, 0, "Inf"},
        {48000.0, 1, "48000.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
    EXPECT_EQ(format(123456.0, 0, 4), "123"); // cut, terminated
}

TEST(TnUtilitiesTest, ParseValueTable)
{
    EXPECT_EQ(parseValue("-Inf"), -kInf);
    EXPECT_EQ(parseValue("-INF"), -kInf);
    EXPECT_EQ(parseValue("inf"), kInf);
    EXPECT_EQ(parseValue("80.0"), 80.0);
    // atof stops at the first character that cannot continue the number, so "12abc" gives 12 and
    // "abc" gives 0.
    EXPECT_EQ(parseValue("12abc"), 12.0);
    EXPECT_EQ(parseValue("abc"), 0.0);
    EXPECT_EQ(parseValue(nullptr), 0.0);
}

TEST(TnUtilitiesTest, SanitiseNormalisedClampsAndDropsNaN)
{
    EXPECT_EQ(sanitiseNormalised(std::nan("")), 0.0);
    EXPECT_EQ(sanitiseNormalised(-0.5), 0.0);
    EXPECT_EQ(sanitiseNormalised(7.0), 1.0);
    // Infinity passes the test against 0 and is then cut by the upper limit.
    EXPECT_EQ(sanitiseNormalised(kInf), 1.0);
    EXPECT_EQ(sanitiseNormalised(0.25), 0.25);
}

TEST(TnUtilitiesTest, ReadWholeFileReadsOrGivesNothing)
{
    // The process id in the folder name keeps test runs at the same time apart.
    const auto dir =
        std::filesystem::temp_directory_path() / ("tn_read_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto full = (dir / "full.txt").string();
    const auto empty = (dir / "empty.txt").string();
    std::FILE* f = std::fopen(full.c_str(), "wb");
    // fputs stops at the zero byte, so the file holds just the three bytes "abc".
    std::fputs("abc\0def", f);
    std::fclose(f);
    // Opening for writing and closing at once leaves a file of 0 bytes.
    std::fclose(std::fopen(empty.c_str(), "wb"));

    // A start value other than 0 would show through if readWholeFile left size alone.
    std::size_t size = 99;
    unsigned char* data = readWholeFile(full.c_str(), size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "abc");
    delete[] data;
    EXPECT_EQ(readWholeFile(empty.c_str(), size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(readWholeFile((dir / "missing").string().c_str(), size), nullptr);
    // A folder must give null whether it is the opening or the reading that fails.
    EXPECT_EQ(readWholeFile(dir.string().c_str(), size), nullptr); // a folder
    std::filesystem::remove_all(dir);
}

TEST(TnUtilitiesTest, ModuleDirectoryIsTheFolderOfTheRunningModule)
{
    char buffer[512];
    getModuleDirectory(buffer, sizeof buffer);
    // The helper is linked into the test program, so its module is the running executable, which
    // Linux names in /proc/self/exe. canonical resolves links just as realpath does in the helper.
    const auto exe = std::filesystem::canonical("/proc/self/exe");
    EXPECT_EQ(std::string(buffer), exe.parent_path().string() + "/");

    // The buffer starts with text so that leaving it untouched would be noticed. Only a path of at
    // most 2 characters would fit into 4 bytes.
    char tiny[4] = "xyz";
    getModuleDirectory(tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "");

    char path[] = "/x/y.so";
    cutToDirectory(path);
    EXPECT_STREQ(path, "/x/");
    char bare[] = "y.so";
    cutToDirectory(bare);
    EXPECT_STREQ(bare, "");
}

namespace
{
const unsigned char kSkin[] = "Init 10 10 1\r\n";
const unsigned char kFont[] = {1, 2, 3};
// Leaving out the literal's terminator makes the data 14 bytes long.
const TnEmbeddedFile kSkinFile = {"TestSkin.txt", sizeof kSkin - 1, kSkin};
// The pointer is valid but the size is 0, which lookups must treat as not found.
const TnEmbeddedFile kEmptyFile = {"Empty.bin", 0, kSkin};
const TnModuleResource kFontResource = {"USER_RES", "MY_FONT", sizeof kFont, kFont};
// The name matches a search for "other.bin", so only the type can keep this entry from being
// found.
const TnModuleResource kOtherType = {"RCDATA", "OTHER_BIN", sizeof kFont, kFont};
// The entries are constants with static storage, so the addresses passed here stay valid for the
// whole run.
const TnEmbeddedFileRegistration kSkinRegistration(&kSkinFile);
const TnEmbeddedFileRegistration kEmptyRegistration(&kEmptyFile);
// Initialising a constant makes both calls run at start-up; the lookup test asserts the result
// first, since its other checks depend on it.
const bool kResourcesRegistered =
    registerModuleResource(&kFontResource) && registerModuleResource(&kOtherType);
} // namespace

TEST(TnUtilitiesTest, NamedDataComesFromEmbeddedFilesThenModuleResources)
{
    ASSERT_TRUE(kResourcesRegistered);
    TnDataBlock block;
    ASSERT_TRUE(loadResourceData("testskin.TXT", block));
    // Equal pointers show that the block refers to the registered bytes themselves instead of a
    // copy, which is why it does not own them.
    EXPECT_EQ(block.data(), kSkin);
    EXPECT_EQ(block.size(), sizeof kSkin - 1);
    EXPECT_FALSE(block.owns());

    // The lookup turns the name into MY_FONT, with capitals and an underscore for the dot. Reusing
    // the block also checks that the new data replaces the old.
    ASSERT_TRUE(loadResourceData("my.font", block));
    EXPECT_EQ(block.data(), kFont);
    EXPECT_FALSE(loadResourceData("other.bin", block)); // wrong type
    EXPECT_FALSE(loadResourceData("Empty.bin", block));
    EXPECT_FALSE(loadResourceData("missing.txt", block));
    EXPECT_FALSE(loadResourceData(nullptr, block));
    // The block still held the font before the failed loads, so a failure has to empty it.
    EXPECT_EQ(block.data(), nullptr);

    char name[64];
    // The 64-byte buffer takes 63 of the 80 letters and the terminator.
    resourceNameFor(std::string(80, 'a').c_str(), name);
    EXPECT_EQ(std::string(name), std::string(63, 'A'));
}

TEST(TnUtilitiesTest, MemoryReaderReadsNamedDataInPieces)
{
    TnMemoryReader reader("TESTSKIN.txt");
    ASSERT_TRUE(reader.isOpen());
    char buffer[8];
    // The 14 bytes arrive as 5, 8 and 1, after which reads give 0.
    EXPECT_EQ(reader.read(buffer, 5), 5u);
    EXPECT_EQ(std::string(buffer, 5), "Init ");
    EXPECT_EQ(reader.read(buffer, 8), 8u);
    EXPECT_EQ(reader.read(buffer, 8), 1u);
    EXPECT_EQ(reader.read(buffer, 8), 0u);

    TnMemoryReader missing("nothing.txt");
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(missing.read(buffer, 8), 0u);
    // A registered file without bytes counts as not open, just like an unknown name.
    TnMemoryReader empty("Empty.bin");
    EXPECT_FALSE(empty.isOpen());
}
