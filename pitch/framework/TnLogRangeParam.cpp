// Logarithmic parameter.
#include "pitch/framework/TnLogRangeParam.h"

#include <cmath>
#include <cstdint>

double TnLogRangeParam::roundToDecimals(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const double s = std::pow(10.0, decimals);
    const double v = s * value;
    const double r = v >= 0.0 ? v + 0.5 : v - 0.5;
    // A 32-bit truncation of a larger value is undefined; such values need no rounding.
    if (!std::isfinite(s) || s == 0.0 || !(std::fabs(r) < 2147483647.0))
        return value;
    return static_cast<std::int32_t>(r) / s;
}

double TnLogRangeParam::toPlain(double x) const
{
    return roundToDecimals(min * std::pow(max / min, x), getDecimals());
}

double TnLogRangeParam::toNormalised(double plain) const
{
    const double x = std::log10(plain / min) / std::log10(max / min);
    if (!(x > 0.0))
        return 0.0; // also NaN
    return x > 1.0 ? 1.0 : x;
}
