// The settings program: shows the decoder filter's property pages in a modal sheet.
#pragma once

#include "platform/mfc/Afx.h"

class CAmbisetApp final : public CWinApp
{
public:
    // Makes the filter object, shows its pages and lets everything go when the sheet closes
    // (the filter then writes its settings). FALSE: the program ends afterwards.
    vorn::win32::BOOL InitInstance() override;

    static constexpr const char* kCaption = "Surround Filter Configuration";
};
