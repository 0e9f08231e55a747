// Base of the skin's named resources: names of at most 25 characters.
#pragma once

#include "pitch/framework/TnObject.h"

class TnResource : public TnObject
{
public:
    static constexpr int kResourceNameLength = 25;

    void setName(const char* text) override;
    // True when the first 25 characters equal the given name (case-sensitive).
    bool nameIs(const char* text) const override;
};
