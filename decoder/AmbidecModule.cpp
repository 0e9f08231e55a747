// The Ambidec module: its class table, the filter's setup data and the registration entries.
#include "decoder/Ambidec.h"
#include "decoder/DTSProperties.h"
#include "platform/com/ClassFactory.h"
#include "platform/dshow/Registration.h"

namespace
{
// clang-format off
const AMOVIESETUP_MEDIATYPE kInputPinTypes[] = {
    {&MEDIATYPE_DVD_ENCRYPTED_PACK, &MEDIASUBTYPE_DOLBY_AC3},
    {&MEDIATYPE_MPEG2_PACK, &MEDIASUBTYPE_DOLBY_AC3},
    {&MEDIATYPE_MPEG2_PES, &MEDIASUBTYPE_DOLBY_AC3},
    {&MEDIATYPE_Audio, &MEDIASUBTYPE_DOLBY_AC3},
    {&MEDIATYPE_Audio, &MEDIASUBTYPE_WAVE_AC3},
    {&MEDIATYPE_DVD_ENCRYPTED_PACK, &MEDIASUBTYPE_DTS},
    {&MEDIATYPE_MPEG2_PACK, &MEDIASUBTYPE_DTS},
    {&MEDIATYPE_MPEG2_PES, &MEDIASUBTYPE_DTS},
    {&MEDIATYPE_Audio, &MEDIASUBTYPE_DTS},
    {&MEDIATYPE_Audio, &MEDIASUBTYPE_WAVE_DTS},
};
// Bursts are announced as PCM too, because BuildOutputFormat gives both the same subtype.
const AMOVIESETUP_MEDIATYPE kOutputPinTypes[] = {{&MEDIATYPE_Audio, &MEDIASUBTYPE_PCM}};

// The numbers 10 and 1 are the lengths of the two type arrays and must change with them. The
// second flag marks the output pin.
const AMOVIESETUP_PIN kPins[] = {
    {"Input", FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, "Output", 10, kInputPinTypes},
    {"Output", FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, "Input", 1, kOutputPinTypes},
};
// clang-format on

const AMOVIESETUP_FILTER kFilter = {&CLSID_Ambidec, "Varnok's SurroundFilter", 0x40000001, 2,
                                    kPins};
} // namespace

// The class factory finds both classes here. The property page has no filter data, so it is
// registered as a plain COM class; its CLSID is the one CAmbidec::GetPages returns.
const CFactoryTemplate g_Templates[] = {
    {"Varnok's SurroundFilter", &CLSID_Ambidec, CAmbidec::CreateInstance, nullptr, &kFilter},
    {"Varnok's Surround Property", &CLSID_DTSProperties, CDTSProperties::CreateInstance, nullptr,
     nullptr},
};
// Computed from the table, so a new entry needs no second edit.
const int g_cTemplates = sizeof g_Templates / sizeof g_Templates[0];

// TRUE registers what g_Templates lists, and FALSE below removes it again.
HRESULT DllRegisterServer()
{
    return AMovieDllRegisterServer2(TRUE);
}

HRESULT DllUnregisterServer()
{
    return AMovieDllRegisterServer2(FALSE);
}
