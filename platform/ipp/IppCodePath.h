// Choice of the kit's code path: plain loops or AVX2 with FMA. ippInit picks the fastest one
// the processor supports; tests and benchmarks switch paths to compare them.
#pragma once

namespace vorn::ipp
{

enum class CodePath
{
    Reference, // plain loops, baseline x86-64
    Avx2Fma,   // AVX2 and FMA kernels
};

// The fastest path this processor supports.
CodePath bestCodePath();

// The path in use (after ippInit: bestCodePath()).
CodePath codePath();

// Selects a path; a path the processor does not support selects Reference. Not for use while
// another thread runs kit functions.
void setCodePath(CodePath path);

} // namespace vorn::ipp
