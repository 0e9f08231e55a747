// Linear parameter.
#include "pitch/framework/TnRangeParam.h"

#include <cmath>

double TnRangeParam::toPlain(double x) const
{
    if (steps > 0)
        x = std::floor(steps * x + 0.5) / steps;
    return min + (max - min) * x;
}

double TnRangeParam::toNormalised(double plain) const
{
    if (max == min)
        return 0.0;
    const double x = (plain - min) / (max - min);
    if (!(x > 0.0))
        return 0.0; // also NaN
    return x > 1.0 ? 1.0 : x;
}
