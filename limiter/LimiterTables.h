// Constants shared by the limiter engine's block path and its per-frame reference path.
#pragma once

namespace vorn::limiter::detail
{

// Full scale in internal units, as the peak detector scales it.
inline constexpr float toInternal = 31.999996f;

// Interpolation filter of the peak detector: coef[t][p], tap t = 0 newest .. 11 oldest.
// Phase p estimates the signal 5.2 + 0.2 p samples back.
// clang-format off
inline constexpr float interpolatorTaps[12][4] = {
    {-0.0220665932f, -0.0321273804f, -0.0291595459f, -0.0165920258f},
    { 0.0420572758f,  0.0604727268f,  0.0530773401f,  0.0285004377f},
    {-0.0722944736f, -0.10719502f,   -0.0968155861f, -0.0532443523f},
    { 0.109519362f,   0.165168524f,   0.152565241f,   0.0861662626f},
    {-0.178005934f,  -0.256623149f,  -0.23108232f,   -0.129134774f},
    { 0.953251123f,   0.787033796f,   0.534685373f,   0.251843691f},
    { 0.251843691f,   0.534685373f,   0.787033796f,   0.953251123f},
    {-0.129134774f,  -0.23108232f,   -0.256623149f,  -0.178005934f},
    { 0.0861662626f,  0.152565241f,   0.165168524f,   0.109519362f},
    {-0.0532443523f, -0.0968155861f, -0.10719502f,   -0.0722944736f},
    { 0.0285004377f,  0.0530773401f,  0.0604727268f,  0.0420572758f},
    {-0.0165920258f, -0.0291595459f, -0.0321273804f, -0.0220665932f},
};
// clang-format on

// Guard limit: a peak above it (or not a number) is replaced by silence.
inline constexpr float guardLimit = 1e37f;

} // namespace vorn::limiter::detail
