// Include path that JUCE's VST 2 wrapper expects; the extended ABI lives in VstAbiExtended.h.
#pragma once
#include "platform/vst2/VstAbiExtended.h"
