// Framework helpers.
#include "pitch/framework/TnUtilities.h"

#include "pitch/framework/TnFileReader.h"
#include "pitch/framework/TnList.h"
#include "pitch/framework/TnRoot.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <limits>
#include <new>
#include <strings.h>

// Helpers for files, paths, object lists and number texts that keep no state between calls.
// formatValue and parseValue agree on the texts for the infinities, so these survive a round trip.
// getModuleDirectory finds the full path and leaves the cutting to cutToDirectory.
unsigned char* readWholeFile(const char* path, std::size_t& size)
{
    size = 0;
    TnFileReader file(path);
    if (!file.isOpen() || file.fileSize() <= 0)
        return nullptr;
    const auto total = static_cast<std::size_t>(file.fileSize());
    auto* buffer = new (std::nothrow) unsigned char[total];
    if (buffer == nullptr)
        return nullptr;
    std::size_t got = 0;
    // A read may return fewer bytes than asked for, so reading goes on until the expected size is
    // reached or a read gives nothing.
    while (got < total)
    {
        const std::size_t n = file.read(buffer + got, total - got);
        if (n == 0)
            break;
        got += n;
    }
    if (got < total)
    {
        delete[] buffer;
        return nullptr;
    }
    size = total;
    return buffer;
}

void cutToDirectory(char* path)
{
    if (path == nullptr)
        return;
    char* slash = std::strrchr(path, '/');
    if (slash == nullptr)
        path[0] = '\0';
    else
        slash[1] = '\0';
}

void getModuleDirectory(char* buffer, std::size_t size)
{
    if (buffer == nullptr || size == 0)
        return;
    buffer[0] = '\0';
    Dl_info info = {};
    // dladdr looks up which loaded module contains this function's own address.
    if (dladdr(reinterpret_cast<void*>(&getModuleDirectory), &info) == 0 ||
        info.dli_fname == nullptr)
        return;
    // With a null buffer realpath allocates the result, which must go back through free. If it
    // fails, the loader's name for the module is used and free ignores the null.
    char* full = realpath(info.dli_fname, nullptr);
    const char* path = full != nullptr ? full : info.dli_fname;
    const std::size_t length = std::strlen(path);
    // The whole path is copied before it is cut, so the file name has to fit too, not just the
    // directory.
    if (length + 1 < size)
    {
        std::memcpy(buffer, path, length + 1);
        cutToDirectory(buffer);
    }
    std::free(full);
}

TnRoot* findNamedObject(const TnList* list, const char* name)
{
    if (list == nullptr || name == nullptr)
        return nullptr;
    for (int i = 0; i < list->count(); ++i)
    {
        // The list hands out untyped pointers, so items must have been added as TnRoot pointers
        // for this cast to be valid.
        auto* object = static_cast<TnRoot*>(list->get(i));
        if (object != nullptr && object->nameIs(name))
            return object;
    }
    return nullptr;
}

void formatValue(char* buffer, std::size_t size, double value, int decimals)
{
    if (buffer == nullptr || size == 0)
        return;
    if (std::isnan(value) || value == -std::numeric_limits<double>::infinity())
    {
        std::snprintf(buffer, size, "-Inf");
        return;
    }
    if (value == std::numeric_limits<double>::infinity())
    {
        std::snprintf(buffer, size, "Inf");
        return;
    }
    // The clamp also bounds the format text built below: 2 decimals give "%.2f", and the longest
    // is "%.20f".
    const int n = decimals < 0 ? 0 : (decimals > 20 ? 20 : decimals);
    char format[16];
    std::snprintf(format, sizeof format, "%%.%df", n);
    std::snprintf(buffer, size, format, value);
}

double parseValue(const char* text)
{
    if (text == nullptr)
        return 0.0;
    if (strcasecmp(text, "-Inf") == 0)
        return -std::numeric_limits<double>::infinity();
    if (strcasecmp(text, "Inf") == 0)
        return std::numeric_limits<double>::infinity();
    return std::atof(text);
}

double sanitiseNormalised(double x)
{
    // Comparisons with NaN are false, so the negated test catches it where x <= 0.0 would let it
    // through.
    if (!(x > 0.0))
        return 0.0; // also NaN
    return x > 1.0 ? 1.0 : x;
}
