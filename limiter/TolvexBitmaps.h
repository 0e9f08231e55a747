// The editor's PNG pictures compiled into the plug-in: background 128, credits 129, fader
// handle 130, Fader Link switch 131, ISP switch 132.
#pragma once

#include "platform/vstgui/CBitmap.h"

#include <cstddef>

extern const CBitmapResource tolvexBitmaps[];
extern const std::size_t tolvexBitmapCount;
