// Logarithmic parameter over min..max (both positive), rounded to its decimals.
#pragma once

#include "pitch/framework/TnParam.h"

class TnLogRangeParam : public TnParam
{
public:
    const char* getClassName() const override { return "TnLogRangeParam"; }

    // min (max / min)^x rounded to the decimals.
    double toPlain(double x) const override;
    double toNormalised(double plain) const override;

    // Rounds half away from zero to the decimals; non-finite values and values too large
    // for the rounding are returned unchanged.
    static double roundToDecimals(double value, int decimals);

    double min = 1.0;
    double max = 2.0;
};
