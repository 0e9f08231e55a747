// The harness's block call, out of line for profilers.
#include "tools/host/ProcessBlock.h"

namespace vorn::host
{

__attribute__((noinline)) void processBlock(AEffect* effect, float** inputs, float** outputs,
                                            VstInt32 frames)
{
    effect->processReplacing(effect, inputs, outputs, frames);
}

__attribute__((noinline)) void processBlockDouble(AEffect* effect, double** inputs,
                                                  double** outputs, VstInt32 frames)
{
    effect->processDoubleReplacing(effect, inputs, outputs, frames);
}

} // namespace vorn::host
