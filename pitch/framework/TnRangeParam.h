// Linear parameter over min..max, optionally in steps.
#pragma once

#include "pitch/framework/TnParam.h"

class TnRangeParam : public TnParam
{
public:
    const char* getClassName() const override { return "TnRangeParam"; }

    // min + (max - min) x, with x rounded to 1/steps when steps > 0.
    double toPlain(double x) const override;
    double toNormalised(double plain) const override;

    double min = 0.0;
    double max = 1.0;
    int steps = 0; // 0: continuous
};
