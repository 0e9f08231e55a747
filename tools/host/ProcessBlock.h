// The one function through which the harness hands every audio block to a plug-in.
#pragma once

#include "platform/vst2/VstAbi.h"

namespace vorn::host
{

// Calls the effect's processReplacing once. Kept out of line so a profiler can switch its
// collection on exactly for the plug-in's processing (callgrind --toggle-collect).
void processBlock(AEffect* effect, float** inputs, float** outputs, VstInt32 frames);

// The same for processDoubleReplacing.
void processBlockDouble(AEffect* effect, double** inputs, double** outputs, VstInt32 frames);

} // namespace vorn::host
