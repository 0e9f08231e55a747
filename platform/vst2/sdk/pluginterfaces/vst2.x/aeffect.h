// Include path that JUCE's VST 2 wrapper expects; the ABI itself lives in VstAbi.h.
#pragma once
#include "platform/vst2/VstAbi.h"
