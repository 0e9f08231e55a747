// Text-file registry store: parsing, atomic rewrite and the Reg* calls.
#include "platform/registry/Registry.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

struct RegistryKeyHandle
{
    int hive;
    std::string path; // canonical: no leading/trailing backslash, single separators
    bool writable;
};

namespace
{
constexpr const char* hiveNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                     "HKEY_LOCAL_MACHINE"};

// Serialises this process's writers; flock serialises processes.
std::mutex writeMutex;

struct Value
{
    std::string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct Line
{
    bool valid = false;
    Value value;
    std::string raw; // kept verbatim when the line does not parse
};

struct Section
{
    bool valid = false;
    std::string path;
    std::string raw; // header text of an invalid section
    std::vector<Line> lines;
};

struct Hive
{
    std::vector<Line> preamble;
    std::vector<Section> sections;
};

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

// true when path lies strictly below parent
bool isBelow(const std::string& path, const std::string& parent)
{
    if (parent.empty())
        return !path.empty();
    return path.size() > parent.size() + 1 && path[parent.size()] == '\\' &&
           sameName(path.substr(0, parent.size()), parent);
}

// Joins and normalises a key path; false when it holds an empty component or a bracket.
bool joinPath(const std::string& base, const char* sub, std::string* out)
{
    std::string joined = base;
    if (sub != nullptr && *sub != '\0')
    {
        if (!joined.empty())
            joined += '\\';
        joined += sub;
    }
    std::string result;
    std::size_t start = 0;
    while (start <= joined.size())
    {
        std::size_t end = joined.find('\\', start);
        if (end == std::string::npos)
            end = joined.size();
        const std::string part = joined.substr(start, end - start);
        if (part.empty())
        {
            // a trailing separator is tolerated, an empty middle component is not
            if (end != joined.size() && !(start == 0 && end == 0))
                return false;
        }
        else
        {
            if (part.find_first_of("[]\n\r") != std::string::npos)
                return false;
            if (!result.empty())
                result += '\\';
            result += part;
        }
        start = end + 1;
    }
    *out = result;
    return true;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = lower(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string quote(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out + "\"";
}

// Reads a quoted text at pos; advances pos past the closing quote.
bool unquote(const std::string& line, std::size_t& pos, std::string* out)
{
    if (pos >= line.size() || line[pos] != '"')
        return false;
    ++pos;
    out->clear();
    while (pos < line.size())
    {
        char c = line[pos++];
        if (c == '"')
            return true;
        if (c == '\\')
        {
            if (pos >= line.size())
                return false;
            c = line[pos++];
            if (c == 'n')
                c = '\n';
            else if (c != '"' && c != '\\')
                return false;
        }
        *out += c;
    }
    return false;
}

bool parseValue(const std::string& line, Value* value)
{
    std::size_t pos = 0;
    if (line.compare(0, 2, "@=") == 0)
    {
        value->name.clear();
        pos = 1;
    }
    else if (!unquote(line, pos, &value->name))
        return false;
    if (pos >= line.size() || line[pos] != '=')
        return false;
    ++pos;
    const std::string rest = line.substr(pos);
    value->data.clear();
    if (rest.compare(0, 6, "dword:") == 0)
    {
        const std::string digits = rest.substr(6);
        if (digits.size() != 8)
            return false;
        DWORD v = 0;
        for (char c : digits)
        {
            const int h = hexValue(c);
            if (h < 0)
                return false;
            v = v * 16 + static_cast<DWORD>(h);
        }
        value->type = REG_DWORD;
        for (int i = 0; i < 4; ++i)
            value->data.push_back(static_cast<BYTE>(v >> (8 * i)));
        return true;
    }
    if (!rest.empty() && rest[0] == '"')
    {
        std::size_t p = 0;
        std::string text;
        if (!unquote(rest, p, &text) || p != rest.size())
            return false;
        value->type = REG_SZ;
        value->data.assign(text.begin(), text.end());
        value->data.push_back(0);
        return true;
    }
    // hex(T):bytes — any other type or size
    if (rest.compare(0, 4, "hex(") != 0)
        return false;
    const std::size_t close = rest.find("):");
    if (close == std::string::npos || close == 4 || close > 14)
        return false;
    DWORD type = 0;
    for (std::size_t i = 4; i < close; ++i)
    {
        const int h = hexValue(rest[i]);
        if (h < 0)
            return false;
        type = type * 16 + static_cast<DWORD>(h);
    }
    const std::string bytes = rest.substr(close + 2);
    std::size_t i = 0;
    while (i < bytes.size())
    {
        if (i + 2 > bytes.size())
            return false;
        const int hi = hexValue(bytes[i]);
        const int lo = hexValue(bytes[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        value->data.push_back(static_cast<BYTE>(hi * 16 + lo));
        i += 2;
        if (i < bytes.size())
        {
            if (bytes[i] != ',')
                return false;
            ++i;
            if (i == bytes.size())
                return false;
        }
    }
    value->type = type;
    return true;
}

std::string formatValue(const Value& v)
{
    std::string out = v.name.empty() ? "@" : quote(v.name);
    out += '=';
    char buf[16];
    if (v.type == REG_DWORD && v.data.size() == 4)
    {
        const DWORD d = DWORD{v.data[0]} | (DWORD{v.data[1]} << 8) | (DWORD{v.data[2]} << 16) |
                        (DWORD{v.data[3]} << 24);
        std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(d));
        return out + "dword:" + buf;
    }
    if (v.type == REG_SZ && !v.data.empty() && v.data.back() == 0 &&
        std::find(v.data.begin(), v.data.end() - 1, BYTE{0}) == v.data.end() - 1 &&
        std::find(v.data.begin(), v.data.end(), BYTE{'\r'}) == v.data.end())
        return out + quote(std::string(v.data.begin(), v.data.end() - 1));
    std::snprintf(buf, sizeof buf, "hex(%X):", static_cast<unsigned>(v.type));
    out += buf;
    for (std::size_t i = 0; i < v.data.size(); ++i)
    {
        std::snprintf(buf, sizeof buf, i == 0 ? "%02X" : ",%02X", v.data[i]);
        out += buf;
    }
    return out;
}

std::string hiveFile(int hive)
{
    return registryStoreDirectory() + "/" + hiveNames[hive] + ".reg";
}

Hive loadHive(int hive)
{
    Hive h;
    std::ifstream in(hiveFile(hive), std::ios::binary);
    std::string line;
    Section* current = nullptr;
    while (in && std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[')
        {
            Section s;
            s.raw = line;
            std::string path;
            if (line.back() == ']' && joinPath("", line.substr(1, line.size() - 2).c_str(), &path))
            {
                s.valid = true;
                s.path = path;
            }
            h.sections.push_back(std::move(s));
            current = &h.sections.back();
            continue;
        }
        Line l;
        l.raw = line;
        l.valid = current != nullptr && current->valid && parseValue(line, &l.value);
        (current != nullptr ? current->lines : h.preamble).push_back(std::move(l));
    }
    return h;
}

bool ensureDirectory(const std::string& dir)
{
    std::string partial;
    std::size_t pos = 0;
    while (pos != std::string::npos)
    {
        pos = dir.find('/', pos + 1);
        partial = dir.substr(0, pos);
        if (!partial.empty() && ::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool storeHive(int hive, const Hive& h)
{
    std::ostringstream out;
    for (const Line& l : h.preamble)
        out << l.raw << '\n';
    for (const Section& s : h.sections)
    {
        out << (s.valid ? "[" + s.path + "]" : s.raw) << '\n';
        for (const Line& l : s.lines)
            out << (l.valid ? formatValue(l.value) : l.raw) << '\n';
    }
    const std::string file = hiveFile(hive);
    const std::string temp = file + ".tmp." + std::to_string(::getpid());
    const std::string text = out.str();
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < text.size())
    {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    const bool ok = done == text.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(temp.c_str(), file.c_str()) != 0)
    {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

Section* findSection(Hive& h, const std::string& path)
{
    for (Section& s : h.sections)
        if (s.valid && sameName(s.path, path))
            return &s;
    return nullptr;
}

bool keyExists(Hive& h, const std::string& path)
{
    return path.empty() || findSection(h, path) != nullptr;
}

// Loads the hive under the exclusive lock, lets change edit it, and stores it when change
// returns ERROR_SUCCESS.
template <typename Change> LONG modifyHive(int hive, Change change)
{
    std::lock_guard<std::mutex> guard(writeMutex);
    const std::string dir = registryStoreDirectory();
    if (!ensureDirectory(dir))
        return ERROR_CANTWRITE;
    const std::string lockName = dir + "/" + hiveNames[hive] + ".lock";
    const int lockFd = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0)
        return ERROR_CANTWRITE;
    while (::flock(lockFd, LOCK_EX) != 0 && errno == EINTR)
    {
    }
    Hive h = loadHive(hive);
    LONG result = change(h);
    if (result == ERROR_SUCCESS && !storeHive(hive, h))
        result = ERROR_CANTWRITE;
    ::flock(lockFd, LOCK_UN);
    ::close(lockFd);
    return result;
}

// Resolves a handle plus subkey to (hive, canonical path).
bool resolve(HKEY key, const char* subKey, int* hive, std::string* path, bool* writable)
{
    const auto bits = reinterpret_cast<std::uintptr_t>(key);
    if (bits >= 0x80000000u && bits <= 0x80000002u)
    {
        *hive = static_cast<int>(bits - 0x80000000u);
        *writable = true;
        return joinPath("", subKey, path);
    }
    if (key == nullptr)
        return false;
    *hive = key->hive;
    *writable = key->writable;
    return joinPath(key->path, subKey, path);
}

bool wantsWrite(REGSAM access)
{
    return (access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) != 0;
}

HKEY makeHandle(int hive, const std::string& path, REGSAM access)
{
    return new (std::nothrow) RegistryKeyHandle{hive, path, wantsWrite(access)};
}

Value* findValue(Section& s, const std::string& name)
{
    for (Line& l : s.lines)
        if (l.valid && sameName(l.value.name, name))
            return &l.value;
    return nullptr;
}
} // namespace

std::string registryStoreDirectory()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (xdg != nullptr && xdg[0] == '/')
        base = xdg;
    else
    {
        const char* home = std::getenv("HOME");
        base = std::string(home != nullptr ? home : "") + "/.config";
    }
    return base + "/vorn/registry";
}

LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD, REGSAM access, HKEY* result)
{
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    int hive = 0;
    std::string path;
    bool writable = false;
    if (!resolve(key, subKey, &hive, &path, &writable))
        return key == nullptr ? ERROR_INVALID_HANDLE : ERROR_FILE_NOT_FOUND;
    Hive h = loadHive(hive);
    if (!keyExists(h, path))
        return ERROR_FILE_NOT_FOUND;
    *result = makeHandle(hive, path, access);
    return *result != nullptr ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD, char*, DWORD, REGSAM access, void*,
                     HKEY* result, DWORD* disposition)
{
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    int hive = 0;
    std::string path;
    bool writable = false;
    if (!resolve(key, subKey, &hive, &path, &writable))
        return key == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER;
    bool created = false;
    const LONG r = modifyHive(
        hive,
        [&](Hive& h)
        {
            if (keyExists(h, path))
                return ERROR_FILE_NOT_FOUND; // nothing to store; reported as opened below
            // every missing ancestor becomes a section so that it can be opened too
            std::size_t pos = 0;
            while (true)
            {
                pos = path.find('\\', pos);
                const std::string prefix = path.substr(0, pos);
                if (!keyExists(h, prefix))
                {
                    Section s;
                    s.valid = true;
                    s.path = prefix;
                    h.sections.push_back(std::move(s));
                }
                if (pos == std::string::npos)
                    break;
                ++pos;
            }
            created = true;
            return ERROR_SUCCESS;
        });
    if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND)
        return r;
    if (disposition != nullptr)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = makeHandle(hive, path, access);
    return *result != nullptr ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG RegQueryValueExA(HKEY key, const char* name, DWORD*, DWORD* type, BYTE* data, DWORD* size)
{
    int hive = 0;
    std::string path;
    bool writable = false;
    if (!resolve(key, nullptr, &hive, &path, &writable))
        return ERROR_INVALID_HANDLE;
    if (data != nullptr && size == nullptr)
        return ERROR_INVALID_PARAMETER;
    Hive h = loadHive(hive);
    Section* s = findSection(h, path);
    Value* v = s != nullptr ? findValue(*s, name != nullptr ? name : "") : nullptr;
    if (v == nullptr)
        return ERROR_FILE_NOT_FOUND;
    if (type != nullptr)
        *type = v->type;
    const auto needed = static_cast<DWORD>(v->data.size());
    if (data != nullptr)
    {
        if (*size < needed)
        {
            *size = needed;
            return ERROR_MORE_DATA;
        }
        std::copy(v->data.begin(), v->data.end(), data);
    }
    if (size != nullptr)
        *size = needed;
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, const char* name, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    int hive = 0;
    std::string path;
    bool writable = false;
    if (!resolve(key, nullptr, &hive, &path, &writable))
        return ERROR_INVALID_HANDLE;
    if (!writable)
        return ERROR_ACCESS_DENIED;
    if (data == nullptr && size != 0)
        return ERROR_INVALID_PARAMETER;
    const std::string valueName = name != nullptr ? name : "";
    if (valueName.find_first_of("\r") != std::string::npos)
        return ERROR_INVALID_PARAMETER;
    return modifyHive(hive,
                      [&](Hive& h)
                      {
                          Section* s = findSection(h, path);
                          if (s == nullptr)
                          {
                              if (!path.empty())
                                  return ERROR_FILE_NOT_FOUND; // the key was deleted meanwhile
                              Section root;
                              root.valid = true;
                              h.sections.push_back(std::move(root));
                              s = &h.sections.back();
                          }
                          Value* v = findValue(*s, valueName);
                          if (v == nullptr)
                          {
                              Line l;
                              l.valid = true;
                              l.value.name = valueName;
                              s->lines.push_back(std::move(l));
                              v = &s->lines.back().value;
                          }
                          v->type = type;
                          v->data.assign(data, data + size);
                          return ERROR_SUCCESS;
                      });
}

LONG RegDeleteValueA(HKEY key, const char* name)
{
    int hive = 0;
    std::string path;
    bool writable = false;
    if (!resolve(key, nullptr, &hive, &path, &writable))
        return ERROR_INVALID_HANDLE;
    if (!writable)
        return ERROR_ACCESS_DENIED;
    const std::string valueName = name != nullptr ? name : "";
    return modifyHive(hive,
                      [&](Hive& h)
                      {
                          Section* s = findSection(h, path);
                          if (s == nullptr)
                              return ERROR_FILE_NOT_FOUND;
                          const auto it =
                              std::find_if(s->lines.begin(), s->lines.end(),
                                           [&](const Line& l) {
                                               return l.valid && sameName(l.value.name, valueName);
                                           });
                          if (it == s->lines.end())
                              return ERROR_FILE_NOT_FOUND;
                          s->lines.erase(it);
                          return ERROR_SUCCESS;
                      });
}

namespace
{
LONG deleteKey(HKEY key, const char* subKey, bool tree)
{
    int hive = 0;
    std::string path;
    bool writable = false;
    if (!resolve(key, subKey, &hive, &path, &writable))
        return key == nullptr ? ERROR_INVALID_HANDLE : ERROR_FILE_NOT_FOUND;
    if (path.empty())
        return ERROR_ACCESS_DENIED; // a hive root is never deleted
    return modifyHive(
        hive,
        [&](Hive& h)
        {
            if (findSection(h, path) == nullptr)
                return ERROR_FILE_NOT_FOUND;
            const bool hasChildren =
                std::any_of(h.sections.begin(), h.sections.end(),
                            [&](const Section& s) { return s.valid && isBelow(s.path, path); });
            if (hasChildren && !tree)
                return ERROR_KEY_HAS_CHILDREN;
            std::erase_if(h.sections, [&](const Section& s)
                          { return s.valid && (sameName(s.path, path) || isBelow(s.path, path)); });
            return ERROR_SUCCESS;
        });
}
} // namespace

LONG RegDeleteKeyA(HKEY key, const char* subKey)
{
    return deleteKey(key, subKey, false);
}

LONG RegDeleteTreeA(HKEY key, const char* subKey)
{
    return deleteKey(key, subKey, true);
}

LONG RegCloseKey(HKEY key)
{
    const auto bits = reinterpret_cast<std::uintptr_t>(key);
    if (bits >= 0x80000000u && bits <= 0x80000002u)
        return ERROR_SUCCESS;
    if (key == nullptr)
        return ERROR_INVALID_HANDLE;
    delete key;
    return ERROR_SUCCESS;
}
