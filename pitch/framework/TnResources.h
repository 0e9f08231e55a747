// Files compiled into the module, module resources and the loader that finds named data.
#pragma once

#include <cstddef>

class TnDataBlock;
class TnList;

// A file compiled into the module; records live as long as the module.
struct TnEmbeddedFile
{
    const char* name;
    std::size_t size;
    const unsigned char* data;
};

// A named resource of the module (type and name as the loader spells them).
struct TnModuleResource
{
    const char* type;
    const char* name;
    std::size_t size;
    const unsigned char* data;
};

// The process-wide registry of embedded files (growth 16), made on first use.
TnList& embeddedFiles();

// Adds a record; called by static registrations when the module loads.
bool registerEmbeddedFile(const TnEmbeddedFile* file);

// First record whose name equals the text ignoring case; NULL when none.
const TnEmbeddedFile* findEmbeddedFile(const char* name);

// Adds a module resource; called by static registrations when the module loads.
bool registerModuleResource(const TnModuleResource* resource);

// The resource name for a file name: cut to 63 characters, '.' becomes '_', all else upper
// case ("my.font" -> "MY_FONT"). The output holds at least 64 bytes.
void resourceNameFor(const char* name, char* output);

// Named data: an embedded file, else the module resource of type "USER_RES" under the
// mangled name. The block never owns the bytes (they are the module's). False when the
// name is missing or the data is empty.
bool loadResourceData(const char* name, TnDataBlock& block);

// Registers one embedded file for the lifetime of the module.
class TnEmbeddedFileRegistration
{
public:
    explicit TnEmbeddedFileRegistration(const TnEmbeddedFile* file) { registerEmbeddedFile(file); }
};
