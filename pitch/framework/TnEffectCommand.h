// Named command of an effect, run by index.
#pragma once

#include "pitch/framework/TnObject.h"

class TnEffectCommand : public TnObject
{
public:
    explicit TnEffectCommand(const char* text) { setName(text); }
    const char* getClassName() const override { return "TnEffectCommand"; }
};
