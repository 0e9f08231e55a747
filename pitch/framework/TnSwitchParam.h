// On/off parameter: 1 at or above 0.5, else 0; texts "On" and "Off".
#pragma once

#include "pitch/framework/TnParam.h"

class TnSwitchParam : public TnParam
{
public:
    const char* getClassName() const override { return "TnSwitchParam"; }

    double toPlain(double x) const override { return x >= 0.5 ? 1.0 : 0.0; }
    double toNormalised(double plain) const override { return plain >= 0.5 ? 1.0 : 0.0; }
    void valueText(const unsigned char* field, char* buffer, std::size_t size) const override;
    // "on" in any case stores 1, anything else 0.
    void storeText(unsigned char* field, const char* text) const override;
};
