// Framework effect base.
#include "pitch/framework/TnEffect.h"

#include "pitch/framework/TnMemoryReader.h"
#include "pitch/framework/TnParam.h"
#include "pitch/framework/TnTokenizer.h"
#include "pitch/framework/TnUtilities.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{
// The destination needs maxChars + 1 bytes, as the terminator follows up to maxChars copied
// characters. A null source gives an empty string.
void copyLimited(char* dest, const char* src, std::size_t maxChars)
{
    std::size_t i = 0;
    for (; src != nullptr && i < maxChars && src[i] != '\0'; ++i)
        dest[i] = src[i];
    dest[i] = '\0';
}

// Ties a capability text to the channel counts that canDo passes to isIoSupported, so the answer
// follows the product's own rule.
struct Capability
{
    const char* text;
    int inputs;
    int outputs;
};

// The base canDo answers 0 for these, as it does for unknown texts. A product that supports one
// has to override canDo; resume and setBypass call it and then act on the new answer.
constexpr const char* kNoCapabilities[] = {"sendVstEvents",
                                           "sendVstMidiEvent",
                                           "sendVstTimeInfo",
                                           "receiveVstEvents",
                                           "receiveVstMidiEvent",
                                           "receiveVstTimeInfo",
                                           "offline",
                                           "plugAsChannelInsert",
                                           "plugAsSend",
                                           "mixDryWet",
                                           "noRealTime",
                                           "multipass",
                                           "metapass",
                                           "midiProgramNames",
                                           "conformsToWindowRules",
                                           "bypass"};

constexpr Capability kIoCapabilities[] = {
    {"1in1out", 1, 1}, {"1in2out", 1, 2}, {"2in1out", 2, 1}, {"2in2out", 2, 2}, {"2in4out", 2, 4},
    {"4in2out", 4, 2}, {"4in4out", 4, 4}, {"4in8out", 4, 8}, {"8in4out", 8, 4}, {"8in8out", 8, 8}};
} // namespace

TnEffect::TnEffect(audioMasterCallback host, VstInt32 params)
    : AudioEffectX(host, kPrograms, params)
{
    setNumInputs(2);
    setNumOutputs(2);
    allocateArrangement(&inputArrangement, 2);
    allocateArrangement(&outputArrangement, 2);
    // Either pointer may still be null when its allocation failed, so each is checked before it is
    // filled in.
    for (auto* a : {inputArrangement, outputArrangement})
        if (a != nullptr)
        {
            a->numChannels = 2;
            a->type = 0;
        }
    // Reads the current limits, changes three of them and writes the set back, so the remaining
    // limits keep their values.
    VstTextLimits l = textLimits();
    l.paramName = TnParam::kIdLength;
    l.paramLabel = TnParam::kLabelLength;
    l.paramDisplay = kDisplayLength;
    setTextLimits(l);
}

TnEffect::~TnEffect()
{
    deallocateArrangement(&inputArrangement);
    deallocateArrangement(&outputArrangement);
}

// An index out of range gives null, so callers either test the index with validParameter first or
// check the result.
TnParam* TnEffect::parameter(int index) const
{
    return validParameter(index) ? static_cast<TnParam*>(parameters.object(index)) : nullptr;
}

// Takes ownership even on failure: a parameter the list refuses is deleted here, so the caller
// must not touch the pointer after false.
bool TnEffect::addParameter(TnParam* param)
{
    if (param == nullptr)
        return false;
    if (!parameters.add(param))
    {
        delete param;
        return false;
    }
    return true;
}

bool TnEffect::setupProgramBank()
{
    // The bank is laid out from the list as it stands now, so every addParameter call has to come
    // before this one.
    if (curProgram < 0 || curProgram >= kPrograms)
        curProgram = 0;
    return bank.setup(parameters);
}

// getParameterDisplay reads the text stored in the bank, not the value, so each write to a field
// must be followed by this call or the host shows the old text.
void TnEffect::refreshTexts(int index)
{
    if (currentValid() && validParameter(index))
        bank.refreshTexts(curProgram, index, *parameter(index));
}

void TnEffect::refreshAllTexts()
{
    // The inner loop stops at the shorter of the bank's layout and the list, because parameter(j)
    // is dereferenced and would be null past the list's end.
    for (int i = 0; i < bank.programCount(); ++i)
        for (int j = 0; j < bank.parameterCount() && j < parameters.count(); ++j)
            bank.refreshTexts(i, j, *parameter(j));
}

double TnEffect::getParamPlain(int index)
{
    if (!currentValid() || !validParameter(index))
        return 0.0;
    return parameter(index)->storedPlain(bank.field(curProgram, index));
}

double TnEffect::getParamQuantised(int index)
{
    if (!currentValid() || !validParameter(index))
        return 0.0;
    return parameter(index)->storedQuantised(bank.field(curProgram, index));
}

void TnEffect::setParamNormalised(int index, double x)
{
    if (!currentValid() || !validParameter(index))
        return;
    // The order matters: the value is stored first, then its text is rebuilt, and only then do the
    // two notifications run, so overrides already see the new value and text.
    parameter(index)->storeNormalised(bank.field(curProgram, index), x);
    refreshTexts(index);
    parameterChanged(index);
    allParametersChanged();
}

void TnEffect::setParamPlain(int index, double plain)
{
    if (!currentValid() || !validParameter(index))
        return;
    // Same sequence as setParamNormalised, but the parameter converts from plain units while
    // storing.
    parameter(index)->storePlain(bank.field(curProgram, index), plain);
    refreshTexts(index);
    parameterChanged(index);
    allParametersChanged();
}

int TnEffect::findParameter(const char* id) const
{
    if (id == nullptr)
        return -1;
    for (int i = 0; i < parameters.count(); ++i)
        if (strcasecmp(parameter(i)->getName(), id) == 0)
            return i;
    return -1;
}

void TnEffect::setParameter(VstInt32 index, float value)
{
    // Host changes take the same path as editor changes, so they also refresh the text and notify
    // the product.
    setParamNormalised(index, static_cast<double>(value));
}

float TnEffect::getParameter(VstInt32 index)
{
    if (!currentValid() || !validParameter(index))
        return 0.0f;
    return static_cast<float>(parameter(index)->storedNormalised(bank.field(curProgram, index)));
}

void TnEffect::getParameterName(VstInt32 index, char* text)
{
    // For an invalid index the buffer is left as it was, unlike getParameterDisplay, which empties
    // it.
    if (validParameter(index))
        copyLimited(text, parameter(index)->getName(), TnParam::kIdLength);
}

void TnEffect::getParameterLabel(VstInt32 index, char* label)
{
    if (validParameter(index))
        copyLimited(label, parameter(index)->getLabel(), TnParam::kLabelLength);
}

void TnEffect::getParameterDisplay(VstInt32 index, char* text)
{
    if (!currentValid() || !validParameter(index))
    {
        text[0] = '\0';
        return;
    }
    const char* value = bank.text(curProgram, index);
    // Texts of 32 characters or more are shortened to 29 plus three dots, 32 in all; a
    // 40-character text keeps its first 29. The caller's buffer therefore needs 33 bytes.
    if (std::strlen(value) >= kDisplayLength)
    {
        copyLimited(text, value, kDisplayLength - 3);
        std::strcat(text, "...");
    }
    else
        copyLimited(text, value, kDisplayLength);
}

bool TnEffect::string2parameter(VstInt32 index, char* text)
{
    TnParam* param = parameter(index);
    if (param == nullptr)
        return false;
    const bool can = param->canSetFromText();
    // A null text makes this a pure query: nothing is stored and the result only tells whether the
    // parameter accepts text.
    if (can && text != nullptr && currentValid())
    {
        param->storeText(bank.field(curProgram, index), text);
        refreshTexts(index);
        parameterChanged(index);
        allParametersChanged();
    }
    return can;
}

void TnEffect::setProgram(VstInt32 program)
{
    // An invalid program number leaves the current one selected, yet allParametersChanged still
    // runs afterwards.
    if (program >= 0 && program < numPrograms && bank.isValid(program))
        curProgram = program;
    allParametersChanged();
}

void TnEffect::getProgramName(char* name)
{
    if (currentValid())
        copyLimited(name, bank.name(curProgram), TnProgramBank::kNameLength);
    else
        name[0] = '\0';
}

bool TnEffect::getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text)
{
    (void)category;
    if (index < 0 || index >= numPrograms || !bank.isValid(index))
        return false;
    copyLimited(text, bank.name(index), TnProgramBank::kNameLength);
    return true;
}

void TnEffect::setProgramName(char* name)
{
    // A null or empty name is ignored, so a program keeps its present name.
    if (currentValid() && name != nullptr && name[0] != '\0')
        bank.setName(curProgram, name);
}

bool TnEffect::copyProgram(int target)
{
    if (!currentValid() || !bank.isValid(target))
        return false;
    // memcpy must not be given overlapping memory, so copying a program onto itself skips this
    // step and only rebuilds the texts.
    if (target != curProgram)
        std::memcpy(bank.record(target), bank.record(curProgram),
                    static_cast<std::size_t>(bank.recordSize()));
    for (int j = 0; j < bank.parameterCount(); ++j)
        bank.refreshTexts(target, j, *parameter(j));
    // No change notification is sent, because the current program's values are the source and stay
    // the same.
    return true;
}

// Hands out a pointer into the bank itself, not a copy. The bank keeps ownership, and later edits
// change the bytes behind the pointer. The result is the byte count, or 0 with data untouched when
// no program is valid.
VstInt32 TnEffect::getChunk(void** data, bool isPreset)
{
    if (!currentValid())
        return 0;
    if (isPreset)
    {
        *data = bank.record(curProgram);
        return bank.recordSize();
    }
    *data = bank.bank();
    return bank.bankSize();
}

VstInt32 TnEffect::setChunk(void* data, VstInt32 byteSize, bool isPreset)
{
    if (data == nullptr || !currentValid())
        return 0;
    const int size = isPreset ? bank.recordSize() : bank.bankSize();
    if (byteSize < size)
        return 0; // a short chunk would leave a record half old, half new
    // A preset chunk replaces just the current record; a bank chunk is copied from record 0
    // onwards across all kPrograms records, which relies on them lying back to back.
    const int first = isPreset ? curProgram : 0;
    const int count = isPreset ? 1 : kPrograms;
    std::memcpy(bank.record(first), data, static_cast<std::size_t>(size));
    for (int i = first; i < first + count; ++i)
    {
        char* name = bank.name(i);
        // Chunk bytes may hold no terminator, so one is forced into the last position before
        // strlen scans the name.
        name[TnProgramBank::kNameLength] = '\0';
        // Bytes after the terminator are cleared so that the name field stays clean.
        const std::size_t used = std::strlen(name);
        std::memset(name + used, 0, TnProgramBank::kNameSize - used);
        for (int j = 0; j < bank.parameterCount(); ++j)
        {
            // Each value is read back from the copied bytes, limited and rewritten before any text
            // is built or the product is notified.
            unsigned char* field = bank.field(i, j);
            TnParam::writeDouble(field, sanitiseNormalised(TnParam::readDouble(field)));
        }
    }
    refreshAllTexts();
    allParametersChanged();
    return size;
}

bool TnEffect::getEffectName(char* name)
{
    // Without a product text the result is false and the host's buffer stays untouched; the vendor
    // and product requests work alike.
    const char* text = effectName();
    if (text == nullptr)
        return false;
    copyLimited(name, text, kVstMaxEffectNameLen);
    return true;
}

bool TnEffect::getVendorString(char* text)
{
    const char* vendor = vendorName();
    if (vendor == nullptr)
        return false;
    copyLimited(text, vendor, kVstMaxVendorStrLen);
    return true;
}

bool TnEffect::getProductString(char* text)
{
    const char* product = productName();
    if (product == nullptr)
        return false;
    copyLimited(text, product, kVstMaxProductStrLen);
    return true;
}

AEffect* TnEffect::getAeffect()
{
    // Set on each request rather than in the constructor, where a virtual call would not reach the
    // derived product's override.
    cEffect.version = getVendorVersion();
    return AudioEffectX::getAeffect();
}

void TnEffect::suspend()
{
    resetState();
}

void TnEffect::resume()
{
    resetState();
    // A synth asks for events unconditionally; other effects do so only if canDo answers 1, which
    // the base version does not for this text. The query is a local array because canDo takes a
    // non-const pointer.
    if ((cEffect.flags & effFlagsIsSynth) == 0)
    {
        char query[] = "receiveVstMidiEvent";
        if (canDo(query) != 1)
            return;
    }
    wantEvents();
}

bool TnEffect::setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output)
{
    if (input == nullptr || output == nullptr ||
        !isIoSupported(input->numChannels, output->numChannels))
        return false;
    if (!matchArrangement(&inputArrangement, input) ||
        !matchArrangement(&outputArrangement, output))
        return false;
    // The counts are published only after both arrangements matched. They are two separate relaxed
    // atomics, so a reader on another thread may briefly see one new and one old count.
    inChannels.store(inputArrangement->numChannels, std::memory_order_relaxed);
    outChannels.store(outputArrangement->numChannels, std::memory_order_relaxed);
    return true;
}

// The host receives pointers to the effect's own arrangements, which the destructor releases.
bool TnEffect::getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output)
{
    *input = inputArrangement;
    *output = outputArrangement;
    return true;
}

bool TnEffect::setBypass(bool state)
{
    char query[] = "bypass";
    // Bypass is refused, and the flag left alone, unless a product's canDo answers 1 for this
    // text.
    if (canDo(query) != 1)
        return false;
    bypass = state;
    return true;
}

VstInt32 TnEffect::canDo(char* text)
{
    if (text == nullptr)
        return 0;
    for (const char* no : kNoCapabilities)
        if (std::strcmp(text, no) == 0)
            return 0;
    // Channel texts get 1 or -1, a definite yes or no: "2in4out" asks isIoSupported(2, 4). Other
    // texts end in 0.
    for (const auto& io : kIoCapabilities)
        if (std::strcmp(text, io.text) == 0)
            return isIoSupported(io.inputs, io.outputs) ? 1 : -1;
    return 0;
}

void TnEffect::loadPresets(const char* name)
{
    TnMemoryReader reader(name);
    if (!reader.isOpen())
        return;
    TnTokenizer lines(&reader);
    // Stays -1 until the first PRESET line, so the isValid checks drop any SETSTR that comes
    // before it.
    int program = -1;
    while (lines.nextLine())
    {
        if (lines.count() >= 2 && lines.itemIs(0, "PRESET"))
        {
            // Stops counting at kPrograms, one past the last record, so surplus PRESET sections
            // are skipped instead of overwriting the last program.
            if (program < kPrograms)
                ++program;
            if (bank.isValid(program) && lines.item(1)[0] != '\0')
                bank.setName(program, lines.item(1));
        }
        else if (lines.count() >= 3 && lines.itemIs(0, "SETSTR"))
        {
            const int index = findParameter(lines.item(1));
            if (index < 0 || !bank.isValid(program))
                continue;
            // Only the bank and its texts change here; neither parameterChanged nor
            // allParametersChanged is called.
            parameter(index)->storeText(bank.field(program, index), lines.item(2));
            bank.refreshTexts(program, index, *parameter(index));
        }
    }
}

void TnEffect::expandText(char* output, std::size_t size, const char* text)
{
    if (output == nullptr || size == 0)
        return;
    std::size_t used = 0;
    // One byte is held back for the terminator, so long results are cut rather than overrun.
    const std::size_t room = size - 1;
    for (const char* p = text; p != nullptr && *p != '\0' && used < room;)
    {
        // A lone $ is copied as it is. In "${SRate} Hz" the scan collects "SRate", steps past the
        // brace, inserts the value and goes on with " Hz". Without a closing brace the rest of the
        // text counts as the name.
        if (p[0] == '$' && p[1] == '{')
        {
            p += 2;
            char name[64];
            std::size_t n = 0;
            while (*p != '\0' && *p != '}')
            {
                // Names are cut to 63 characters, but the scan still runs on to the brace so the
                // excess does not leak into the output.
                if (n < sizeof name - 1)
                    name[n++] = *p;
                ++p;
            }
            name[n] = '\0';
            if (*p == '}')
                ++p;
            // Zeroed so that an override of textVariable that writes nothing yields an empty
            // value.
            char value[128] = {};
            textVariable(value, sizeof value, name);
            for (const char* v = value; *v != '\0' && used < room; ++v)
                output[used++] = *v;
        }
        else
            output[used++] = *p++;
    }
    output[used] = '\0';
}

void TnEffect::textVariable(char* output, std::size_t size, const char* name)
{
    if (output == nullptr || size == 0)
        return;
    output[0] = '\0';
    if (name == nullptr)
        return;
    // Accepts null, so a product text that was not overridden gives an empty value.
    const auto put = [&](const char* text) { copyLimited(output, text, size - 1); };
    if (std::strcmp(name, "HostVend") == 0 || std::strcmp(name, "HostName") == 0)
    {
        char host[kVstMaxVendorStrLen + 1] = {};
        // The fifth character tells the two names apart: V in HostVend, N in HostName.
        const bool vendor = name[4] == 'V';
        if (!(vendor ? getHostVendorString(host) : getHostProductString(host)) || host[0] == '\0')
            put("Unknown");
        else
            put(host);
    }
    else if (std::strcmp(name, "PlugVer") == 0)
        put(versionText());
    else if (std::strcmp(name, "PlugBuild") == 0)
        put(buildText());
    else if (std::strcmp(name, "Platform") == 0)
        put(platformText());
    else if (std::strcmp(name, "BuildDate") == 0)
        put(buildDateText());
    else if (std::strcmp(name, "SRate") == 0)
        formatValue(output, size, static_cast<double>(getSampleRate()), 1);
    else if (std::strcmp(name, "Inputs") == 0)
        std::snprintf(output, size, "%d", inputChannels());
    else if (std::strcmp(name, "Outputs") == 0)
        std::snprintf(output, size, "%d", outputChannels());
}
