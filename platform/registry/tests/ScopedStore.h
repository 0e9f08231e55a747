// Test helper: points the registry store at a fresh folder for the life of the object.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// Saves XDG_CONFIG_HOME and sets it to a new mkdtemp folder, then on destruction restores or
// unsets it and deletes that folder.
class ScopedStore
{
public:
    ScopedStore()
    {
        std::string tmpl = (std::filesystem::current_path() / "store-XXXXXX").string();
        root = ::mkdtemp(tmpl.data());
        // The old value is copied before setenv, which may invalidate the pointer; hadOld tells an
        // unset variable from an empty one.
        const char* old = std::getenv("XDG_CONFIG_HOME");
        hadOld = old != nullptr;
        if (hadOld)
            oldValue = old;
        ::setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    }
    ~ScopedStore()
    {
        if (hadOld)
            ::setenv("XDG_CONFIG_HOME", oldValue.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    ScopedStore(const ScopedStore&) = delete;
    ScopedStore& operator=(const ScopedStore&) = delete;

    std::string hiveFile(const char* hive) const
    {
        return root + "/vorn/registry/" + hive + ".reg";
    }

    std::string root;

private:
    bool hadOld = false;
    std::string oldValue;
};
