// The registry store: values round-trip, names ignore case, corrupt files read as missing,
// concurrent writers from several processes lose nothing.
#include "platform/registry/Registry.h"
#include "platform/registry/tests/ScopedStore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <vector>

namespace
{
// The round-trip test opens this key in another letter case, and the corrupt-line and random-file
// tests write it as a literal section header, so a change here has to be made in those literals
// too.
constexpr const char* keyPath = "SOFTWARE\\Maker\\Product";

// Returns an open handle that the caller must close. The check is EXPECT_EQ because ASSERT_EQ
// cannot be used in a function that returns a value, so after a failure the test runs on with
// whatever handle the call left.
HKEY createKey(const char* path = keyPath, REGSAM access = KEY_ALL_ACCESS)
{
    HKEY key = nullptr;
    EXPECT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, access, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    return key;
}

// Asks twice: first with null data to learn the size, then with a buffer of that size. Callers
// must look at *result before they use the bytes. For an empty value data.data() may be null,
// which makes the second call another size query; it still succeeds and the vector stays empty.
std::vector<BYTE> query(HKEY key, const char* name, DWORD* type, LONG* result)
{
    DWORD size = 0;
    *result = RegQueryValueExA(key, name, nullptr, type, nullptr, &size);
    std::vector<BYTE> data(size);
    if (*result == ERROR_SUCCESS)
        *result = RegQueryValueExA(key, name, nullptr, type, data.data(), &size);
    return data;
}

void writeFile(const std::string& path, const std::string& text)
{
    // ScopedStore creates only the root folder, and ofstream creates no folders, so the path down
    // to the hive file must be made first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the registry reads the file.
    std::ofstream(path, std::ios::binary) << text;
}

// Gives a distinct name for each process and index, such as P2V7 for process 2, value 7. The child
// writes under this name and the parent builds it again to check.
std::string valueName(int p, int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "P%dV%d", p, i);
    return name;
}

// A file that cannot be opened gives an empty string, so the searches made on the result then
// fail.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

struct ValueCase
{
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
};

TEST(RegistryTest, ValuesRoundTripThroughTheFile)
{
    ScopedStore store;
    // Each case stresses another part of the text format: a quote, backslash and newline inside a
    // text, the default value (empty name), a quoted name, no data at all, a REG_DWORD of two
    // bytes instead of four, and a REG_SZ with a NUL in the middle. Type and exact bytes must come
    // back, so nothing may be padded or cut at the first NUL.
    const std::vector<ValueCase> cases = {
        {"Dword", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
        {"Text", REG_SZ, {'a', '"', '\\', '\n', 'b', 0}},
        {"", REG_SZ, {'/', 'x', '.', 's', 'o', 0}},
        {"Odd \"name\"", REG_BINARY, {1, 2, 3}},
        {"Empty", REG_BINARY, {}},
        {"ShortDword", REG_DWORD, {1, 2}},
        {"TextWithNul", REG_SZ, {'a', 0, 'b', 0}},
    };
    HKEY key = createKey();
    for (const auto& c : cases)
        ASSERT_EQ(RegSetValueExA(key, c.name, 0, c.type, c.data.data(),
                                 static_cast<DWORD>(c.data.size())),
                  ERROR_SUCCESS)
            << c.name;
    RegCloseKey(key);

    // a new handle, opened with other letter case, reads what the file holds
    HKEY again = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\MAKER\\product", 0, KEY_READ, &again),
              ERROR_SUCCESS);
    for (const auto& c : cases)
    {
        // 99 is none of the types in the table, so a query that leaves the type unset fails the
        // comparison below.
        DWORD type = 99;
        LONG r = 0;
        // Asks for "Dword" as "DWORD" and so on, to prove that value names ignore case. The cast
        // to unsigned char is needed because toupper is undefined for negative char values.
        std::string upper = c.name;
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        const auto data = query(again, upper.c_str(), &type, &r);
        EXPECT_EQ(r, ERROR_SUCCESS) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(data, c.data) << c.name;
    }
    RegCloseKey(again);
}

TEST(RegistryTest, QueryFollowsTheSizeProtocol)
{
    ScopedStore store;
    HKEY key = createKey();
    const char text[] = "hello";
    RegSetValueExA(key, "V", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);

    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    // Six bytes: five letters and the terminator, which is stored as part of the value.
    EXPECT_EQ(size, sizeof text);
    // The 7s are a marker: if the call copied even part of the text into this three-byte buffer,
    // small[0] would become 'h'.
    BYTE small[3] = {7, 7, 7};
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExA(key, "V", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof text);
    EXPECT_EQ(small[0], 7); // nothing copied
    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExA(key, "V", nullptr, nullptr, small, nullptr),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(key);

    // Starts out non-null so that the check below proves the failed open itself cleared the
    // handle.
    HKEY missing = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Nobody", 0, KEY_READ, &missing),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(missing, nullptr);
}

TEST(RegistryTest, ReadOnlyHandlesCannotWrite)
{
    ScopedStore store;
    // Opening never creates a key, so it is created and closed first, then reopened with read
    // access only.
    RegCloseKey(createKey());
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key), ERROR_SUCCESS);
    const DWORD v = 1;
    EXPECT_EQ(RegSetValueExA(key, "V", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4),
              ERROR_ACCESS_DENIED);
    // V was never stored, yet the expected answer is ERROR_ACCESS_DENIED and not
    // ERROR_FILE_NOT_FOUND: access is judged before the value is looked up.
    EXPECT_EQ(RegDeleteValueA(key, "V"), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
}

TEST(RegistryTest, KeysAreDeletedOnlyWithoutChildrenUnlessAsTree)
{
    ScopedStore store;
    // One call creates A, A\B and A\B\C, as missing parents are made on the way.
    RegCloseKey(createKey("A\\B\\C"));
    HKEY other = createKey("AB"); // shares a prefix, is no child of A
    RegCloseKey(other);

    // The order matters: A\B is refused while C exists, then C goes, and the tree deletion still
    // finds A with its child B to remove.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "A\\B"), ERROR_KEY_HAS_CHILDREN);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "a\\b\\c"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "A"), ERROR_SUCCESS);
    HKEY key = nullptr;
    for (const char* gone : {"A", "A\\B", "A\\B\\C"})
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, gone, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND)
            << gone;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "AB", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "A"), ERROR_FILE_NOT_FOUND);
}

TEST(RegistryTest, CorruptLinesReadAsMissingAndSurviveRewrites)
{
    ScopedStore store;
    const std::string file = store.hiveFile("HKEY_CURRENT_USER");
    // Only the "Good" line is well formed. The others have too few digits, no closing quote, a
    // non-hex digit, raw bytes or an unclosed header. "InBroken" follows that broken header and
    // must not be credited to the key before it.
    writeFile(file, "junk before any key\n"
                    "[SOFTWARE\\Maker\\Product]\n"
                    "\"Good\"=dword:0000002a\n"
                    "\"Short\"=dword:2a\n"
                    "\"Unterminated=dword:00000001\n"
                    "\"BadHex\"=hex(3):0g\n"
                    "\x01\x02\xff\n"
                    "[broken\n"
                    "\"InBroken\"=dword:00000001\n");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    DWORD type = 0;
    LONG r = 0;
    // 0x2a is 42, and the value comes back as four bytes with the lowest first.
    EXPECT_EQ(query(key, "Good", &type, &r), (std::vector<BYTE>{42, 0, 0, 0}));
    for (const char* name : {"Short", "Unterminated", "BadHex", "InBroken"})
    {
        query(key, name, &type, &r);
        EXPECT_EQ(r, ERROR_FILE_NOT_FOUND) << name;
    }
    const DWORD v = 7;
    // Storing a value forces the whole hive file to be rewritten, which is what could drop the
    // unreadable lines.
    ASSERT_EQ(RegSetValueExA(key, "New", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4),
              ERROR_SUCCESS);
    RegCloseKey(key);
    const std::string after = readFile(file);
    for (const char* kept : {"junk before any key", "\"Short\"=dword:2a", "[broken",
                             "\"InBroken\"=dword:00000001", "\"New\"=dword:00000007"})
        EXPECT_NE(after.find(kept), std::string::npos) << kept;
}

TEST(RegistryTest, RandomFilesNeverCrash)
{
    ScopedStore store;
    // The fixed seed yields the same 200 files on every run, so a failing round can be repeated.
    std::mt19937 rng(1234);
    const std::string file = store.hiveFile("HKEY_CURRENT_USER");
    // These are characters the format itself uses, so the random text often comes close to valid
    // syntax; about one character in four is an arbitrary byte instead.
    const std::string alphabet = "[]\"\\=:,@dwordhex()0123456789abcdefSOFTWARE\n\r ";
    for (int round = 0; round < 200; ++round)
    {
        std::string text = "[SOFTWARE\\Maker\\Product]\n";
        const int len = static_cast<int>(rng() % 300);
        for (int i = 0; i < len; ++i)
            text += (rng() % 4 == 0) ? static_cast<char>(rng() % 256)
                                     : alphabet[rng() % alphabet.size()];
        writeFile(file, text);
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
            continue;
        DWORD type = 0;
        LONG r = 0;
        // The result is not checked, since the random text decides it; the call only has to
        // return.
        query(key, "dword", &type, &r);
        const DWORD v = static_cast<DWORD>(round);
        EXPECT_EQ(RegSetValueExA(key, "Round", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4),
                  ERROR_SUCCESS);
        DWORD back = 0, size = 4;
        EXPECT_EQ(
            RegQueryValueExA(key, "Round", nullptr, nullptr, reinterpret_cast<BYTE*>(&back), &size),
            ERROR_SUCCESS);
        EXPECT_EQ(back, v);
        RegCloseKey(key);
    }
}

TEST(RegistryTest, ConcurrentProcessesLoseNoWrite)
{
    ScopedStore store;
    // The key must exist before the fork, because the children open it and do not create it.
    RegCloseKey(createKey());
    constexpr int processes = 4;
    constexpr int valuesEach = 20;
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p)
    {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child leaves through _exit on every path. A normal return would run the ScopedStore
        // destructor and delete the folder that the other processes still use. Exit code 2 means
        // the open failed, 1 that at least one write failed.
        if (pid == 0)
        {
            HKEY key = nullptr;
            int failures = 0;
            if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_ALL_ACCESS, &key) != 0)
                ::_exit(2);
            for (int i = 0; i < valuesEach; ++i)
            {
                const std::string name = valueName(p, i);
                // Unique per writer as long as valuesEach stays at 100 or less: process 2, value 7
                // stores 207.
                const DWORD v = static_cast<DWORD>(p * 100 + i);
                failures += RegSetValueExA(key, name.c_str(), 0, REG_DWORD,
                                           reinterpret_cast<const BYTE*>(&v), 4) != 0;
            }
            RegCloseKey(key);
            ::_exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    // All children must have ended before the values are read. WIFEXITED also catches a child
    // killed by a signal.
    for (pid_t pid : children)
    {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key), ERROR_SUCCESS);
    // All 4 x 20 = 80 values must be there; a writer that rewrote the file from an outdated copy
    // would have wiped out some of them.
    for (int p = 0; p < processes; ++p)
        for (int i = 0; i < valuesEach; ++i)
        {
            const std::string name = valueName(p, i);
            DWORD v = 0, size = 4;
            ASSERT_EQ(RegQueryValueExA(key, name.c_str(), nullptr, nullptr,
                                       reinterpret_cast<BYTE*>(&v), &size),
                      ERROR_SUCCESS)
                << name;
            EXPECT_EQ(v, static_cast<DWORD>(p * 100 + i));
        }
    RegCloseKey(key);
}

TEST(RegistryTest, StoreFollowsTheEnvironment)
{
    ScopedStore store;
    EXPECT_EQ(registryStoreDirectory(), store.root + "/vorn/registry");
    const std::string saved = store.root;
    ::unsetenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // Without XDG_CONFIG_HOME the path is built from HOME, and an unset HOME counts as empty text.
    EXPECT_EQ(registryStoreDirectory(), std::string(home ? home : "") + "/.config/vorn/registry");
    ::setenv("XDG_CONFIG_HOME", "relative/dir", 1); // not absolute: ignored
    EXPECT_EQ(registryStoreDirectory(), std::string(home ? home : "") + "/.config/vorn/registry");
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}
