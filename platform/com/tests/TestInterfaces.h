// The interface and class ids of the COM layer's test module.
#pragma once

#include "platform/com/ComTypes.h"

inline constexpr IID IID_ICounter{0x1B2C3D4E, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 1}};
inline constexpr CLSID CLSID_TestCounter{0x1B2C3D4E, 0x0002, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 2}};
inline constexpr CLSID CLSID_TestBroken{0x1B2C3D4E, 0x0003, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 3}};

class ICounter : public IUnknown
{
public:
    // Returns 1, 2, 3, ... on successive calls.
    virtual int Next() = 0;

protected:
    ~ICounter() = default;
};
