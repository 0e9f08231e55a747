// Embedded-file registry and named-data loader.
#include "pitch/framework/TnResources.h"

#include "pitch/framework/TnDataBlock.h"
#include "pitch/framework/TnList.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace
{
TnList& moduleResources()
{
    static TnList list(16);
    return list;
}
} // namespace

TnList& embeddedFiles()
{
    static TnList list(16);
    return list;
}

bool registerEmbeddedFile(const TnEmbeddedFile* file)
{
    return file != nullptr && file->name != nullptr &&
           embeddedFiles().add(const_cast<TnEmbeddedFile*>(file));
}

const TnEmbeddedFile* findEmbeddedFile(const char* name)
{
    if (name == nullptr)
        return nullptr;
    TnList& files = embeddedFiles();
    for (int i = 0; i < files.count(); ++i)
    {
        const auto* file = static_cast<const TnEmbeddedFile*>(files.get(i));
        if (strcasecmp(file->name, name) == 0)
            return file;
    }
    return nullptr;
}

bool registerModuleResource(const TnModuleResource* resource)
{
    return resource != nullptr && resource->name != nullptr && resource->type != nullptr &&
           moduleResources().add(const_cast<TnModuleResource*>(resource));
}

void resourceNameFor(const char* name, char* output)
{
    int n = 0;
    if (name != nullptr)
    {
        for (; n < 63 && name[n] != '\0'; ++n)
        {
            const auto c = static_cast<unsigned char>(name[n]);
            output[n] = c == '.' ? '_' : static_cast<char>(std::toupper(c));
        }
    }
    output[n] = '\0';
}

bool loadResourceData(const char* name, TnDataBlock& block)
{
    block.release();
    if (name == nullptr)
        return false;
    if (const TnEmbeddedFile* file = findEmbeddedFile(name))
    {
        if (file->size == 0 || file->data == nullptr)
            return false;
        block.set(file->data, file->size, false);
        return true;
    }
    char resourceName[64];
    resourceNameFor(name, resourceName);
    TnList& resources = moduleResources();
    for (int i = 0; i < resources.count(); ++i)
    {
        const auto* r = static_cast<const TnModuleResource*>(resources.get(i));
        if (std::strcmp(r->type, "USER_RES") == 0 && std::strcmp(r->name, resourceName) == 0)
        {
            if (r->size == 0 || r->data == nullptr)
                return false;
            block.set(r->data, r->size, false);
            return true;
        }
    }
    return false;
}
