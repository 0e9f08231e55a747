// Result codes and time units of the filter layer.
#pragma once

#include "platform/com/ComTypes.h"

// Media times in 100-ns units.
using REFERENCE_TIME = LONGLONG;
inline constexpr REFERENCE_TIME UNITS = 10000000;

inline constexpr HRESULT VFW_S_NO_MORE_ITEMS = 0x00040103;
inline constexpr HRESULT VFW_S_NO_STOP_TIME = 0x00040270;
inline constexpr HRESULT VFW_E_INVALIDMEDIATYPE = hresult(0x80040200u);
inline constexpr HRESULT VFW_E_NO_TYPES = hresult(0x80040203u);
inline constexpr HRESULT VFW_E_ALREADY_CONNECTED = hresult(0x80040204u);
inline constexpr HRESULT VFW_E_NO_ACCEPTABLE_TYPES = hresult(0x80040207u);
inline constexpr HRESULT VFW_E_NOT_CONNECTED = hresult(0x80040209u);
inline constexpr HRESULT VFW_E_NO_ALLOCATOR = hresult(0x8004020Au);
inline constexpr HRESULT VFW_E_NOT_COMMITTED = hresult(0x80040211u);
inline constexpr HRESULT VFW_E_SIZENOTSET = hresult(0x80040212u);
inline constexpr HRESULT VFW_E_BUFFER_OVERFLOW = hresult(0x8004020Du);
inline constexpr HRESULT VFW_E_NOT_STOPPED = hresult(0x80040224u);
inline constexpr HRESULT VFW_E_TYPE_NOT_ACCEPTED = hresult(0x8004022Au);
inline constexpr HRESULT VFW_E_WRONG_STATE = hresult(0x80040227u);
inline constexpr HRESULT VFW_E_SAMPLE_TIME_NOT_SET = hresult(0x80040249u);
inline constexpr HRESULT VFW_E_MEDIA_TIME_NOT_SET = hresult(0x80040251u);
inline constexpr HRESULT VFW_E_NOT_FOUND = hresult(0x80040216u);
inline constexpr HRESULT VFW_E_SAMPLE_REJECTED_EOS = hresult(0x8004022Bu);
