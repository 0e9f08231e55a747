// Extended dispatcher and host calls of the VST 2 effect base.
#include "platform/vst2/AudioEffectX.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

// Turns the host's extended opcodes into calls of virtual operations, and wraps the effect's own
// requests to the host in callHost. For texts, dispatcher gives the operations a local scratch
// buffer instead of the host's pointer and copies results back with a length limit. Opcodes
// without a case go on to AudioEffect::dispatcher. The arrangement helpers share a private layout
// with the capacity stored in front of the pointer they hand out, so they work only on pointers
// made by allocateArrangement.
AudioEffectX::AudioEffectX(audioMasterCallback host, VstInt32 programs, VstInt32 params)
    : AudioEffect(host, programs, params)
{
}

AudioEffectX::~AudioEffectX() = default;

VstPlugCategory AudioEffectX::getPlugCategory()
{
    // Reads the flag that isSynth sets, so isSynth has to run before the host asks for the
    // category.
    return (cEffect.flags & effFlagsIsSynth) != 0 ? kPlugCategSynth : kPlugCategUnknown;
}

void AudioEffectX::isSynth(bool state)
{
    setFlag(effFlagsIsSynth, state);
}

void AudioEffectX::canMono(bool state)
{
    setFlag(effFlagsCanMono, state);
}

void AudioEffectX::noTail(bool state)
{
    setFlag(effFlagsNoSoundInStop, state);
}

void AudioEffectX::wantEvents(VstInt32 filter)
{
    callHost(audioMasterWantMidi, 0, filter);
}

double AudioEffectX::updateSampleRate()
{
    const VstIntPtr rate = callHost(audioMasterGetSampleRate);
    // A host without this call answers 0, which keeps the stored rate. The answer is an integer,
    // so a fractional rate cannot arrive this way.
    if (rate > 0)
    {
        sampleRate = static_cast<float>(rate);
    }
    return sampleRate;
}

VstInt32 AudioEffectX::updateBlockSize()
{
    const VstIntPtr size = callHost(audioMasterGetBlockSize);
    // VstIntPtr is 64 bits wide on x86-64, so the upper bound keeps the cast from changing the
    // value: 0x100000200 would otherwise become a block size of 512.
    if (size > 0 && size <= 0x7fffffff)
    {
        blockSize = static_cast<VstInt32>(size);
    }
    return blockSize;
}

bool AudioEffectX::updateDisplay()
{
    return callHost(audioMasterUpdateDisplay) != 0;
}

bool AudioEffectX::ioChanged()
{
    return callHost(audioMasterIOChanged) != 0;
}

bool AudioEffectX::sizeWindow(VstInt32 width, VstInt32 height)
{
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

bool AudioEffectX::beginEdit(VstInt32 index)
{
    return callHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(VstInt32 index)
{
    return callHost(audioMasterEndEdit, index) != 0;
}

bool AudioEffectX::sendVstEventsToHost(VstEvents* events)
{
    // Only an answer of exactly 1 counts as success here, whereas the calls above accept any
    // non-zero answer.
    return events != nullptr && callHost(audioMasterProcessEvents, 0, 0, events) == 1;
}

bool AudioEffectX::getHostVendorString(char* text)
{
    // The host writes here and not into text, so text stays untouched even if the host writes
    // something and then answers 0. The zero fill terminates a short text that arrives without its
    // terminator.
    char scratch[kTextScratch] = {};
    if (text == nullptr || callHost(audioMasterGetVendorString, 0, 0, scratch) == 0)
    {
        return false;
    }
    // Cuts the text at 64 characters when the host wrote more than the declared maximum.
    scratch[kVstMaxVendorStrLen] = '\0';
    copyText(text, scratch, kVstMaxVendorStrLen);
    return true;
}

bool AudioEffectX::getHostProductString(char* text)
{
    char scratch[kTextScratch] = {};
    if (text == nullptr || callHost(audioMasterGetProductString, 0, 0, scratch) == 0)
    {
        return false;
    }
    scratch[kVstMaxProductStrLen] = '\0';
    copyText(text, scratch, kVstMaxProductStrLen);
    return true;
}

VstInt32 AudioEffectX::getHostVendorVersion()
{
    return static_cast<VstInt32>(callHost(audioMasterGetVendorVersion));
}

VstInt32 AudioEffectX::canHostDo(const char* text)
{
    // Without a text the host is not asked, and the result is 0, the same as "unknown".
    if (text == nullptr)
    {
        return 0;
    }
    return static_cast<VstInt32>(callHost(audioMasterCanDo, 0, 0, const_cast<char*>(text)));
}

namespace
{
// Bounds the size of one arrangement: 256 speakers of 112 bytes plus the 8-byte header make 28680
// bytes.
constexpr VstInt32 kMaxArrangementChannels = 256;

// Size of the header plus at least eight speakers. On x86-64, 2 channels give 8 + 8 * 112 = 904
// bytes, the full declared struct, and 10 channels give 1128.
size_t arrangementBytes(VstInt32 channels)
{
    const size_t speakers = static_cast<size_t>(std::max<VstInt32>(channels, 8));
    return offsetof(VstSpeakerArrangement, speakers) + speakers * sizeof(VstSpeakerProperties);
}

// Capacity in speakers of an arrangement made by allocateArrangement, stored in front of it.
struct ArrangementBlock
{
    size_t capacity;
    // Marks where the arrangement starts; the allocation runs far past this one declared byte.
    alignas(VstSpeakerArrangement) unsigned char data[1];
};
} // namespace

// *arrangement must be null or come from an earlier call, because the old block is released first.
// A channel count out of range leaves the old block in place, but a failed allocation leaves
// *arrangement null.
bool AudioEffectX::allocateArrangement(VstSpeakerArrangement** arrangement, VstInt32 channels)
{
    if (arrangement == nullptr || channels < 0 || channels > kMaxArrangementChannels)
    {
        return false;
    }
    deallocateArrangement(arrangement);
    const size_t bytes = offsetof(ArrangementBlock, data) + arrangementBytes(channels);
    auto* raw = static_cast<unsigned char*>(::operator new(bytes, std::nothrow));
    if (raw == nullptr)
    {
        return false;
    }
    // Zeroing also sets the type to 0, which is kSpeakerArrMono whatever the channel count, until
    // the caller stores another type.
    std::memset(raw, 0, bytes);
    auto* block = reinterpret_cast<ArrangementBlock*>(raw);
    // Must use the same minimum of eight as arrangementBytes, since matchArrangement relies on
    // this number when it decides to reuse the block.
    block->capacity = static_cast<size_t>(std::max<VstInt32>(channels, 8));
    auto* result = reinterpret_cast<VstSpeakerArrangement*>(raw + offsetof(ArrangementBlock, data));
    result->numChannels = channels;
    *arrangement = result;
    return true;
}

// An already null *arrangement still counts as success, and the pointer is cleared after the
// release, so a repeated call does nothing.
bool AudioEffectX::deallocateArrangement(VstSpeakerArrangement** arrangement)
{
    if (arrangement == nullptr)
    {
        return false;
    }
    if (*arrangement != nullptr)
    {
        // Steps back over the capacity to the address that operator new returned, the only one
        // operator delete may be given.
        auto* raw =
            reinterpret_cast<unsigned char*>(*arrangement) - offsetof(ArrangementBlock, data);
        ::operator delete(raw);
        *arrangement = nullptr;
    }
    return true;
}

bool AudioEffectX::matchArrangement(VstSpeakerArrangement** to, const VstSpeakerArrangement* from)
{
    if (to == nullptr || from == nullptr || from->numChannels < 0 ||
        from->numChannels > kMaxArrangementChannels)
    {
        return false;
    }
    size_t capacity = 0;
    if (*to != nullptr)
    {
        auto* raw = reinterpret_cast<unsigned char*>(*to) - offsetof(ArrangementBlock, data);
        capacity = reinterpret_cast<ArrangementBlock*>(raw)->capacity;
    }
    // Compares with the capacity, not the current channel count. A block made for 2 channels has
    // room for 8, so a source with 6 is copied in place, while one with 10 causes a new block.
    if (*to == nullptr || capacity < static_cast<size_t>(from->numChannels))
    {
        if (!allocateArrangement(to, from->numChannels))
        {
            return false;
        }
    }
    (*to)->type = from->type;
    (*to)->numChannels = from->numChannels;
    // Copies numChannels entries, which may exceed the eight declared, so the source must really
    // hold that many. In a reused block, speakers past the new count keep their old contents.
    std::memcpy((*to)->speakers, from->speakers,
                static_cast<size_t>(from->numChannels) * sizeof(VstSpeakerProperties));
    return true;
}

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt)
{
    // Left uninitialised; each case that passes it on calls fillScratch first.
    char scratch[kTextScratch];
    switch (opcode)
    {
    case effProcessEvents:
        return ptr != nullptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    case effCanBeAutomated:
        return canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter:
        // A null text is a question in itself, so it is passed on as null and not as an empty
        // string.
        if (ptr == nullptr)
        {
            return string2parameter(index, nullptr) ? 1 : 0;
        }
        fillScratch(scratch, ptr, kTextScratch - 1, true);
        return string2parameter(index, scratch) ? 1 : 0;
    case effGetProgramNameIndexed:
        if (ptr != nullptr)
        {
            fillScratch(scratch, ptr, limits.programName, false);
            // The opcode carries the program in index and the category in value, while the method
            // takes the category first.
            const bool ok = getProgramNameIndexed(static_cast<VstInt32>(value), index, scratch);
            scratchToHost(ptr, scratch, limits.programName);
            return ok ? 1 : 0;
        }
        return 0;
    case effGetPlugCategory:
        return getPlugCategory();
    case effSetSpeakerArrangement:
        return setSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement*>(value),
                                     static_cast<VstSpeakerArrangement*>(ptr))
                   ? 1
                   : 0;
    case effGetSpeakerArrangement:
    {
        auto** input = reinterpret_cast<VstSpeakerArrangement**>(value);
        auto** output = static_cast<VstSpeakerArrangement**>(ptr);
        // The default getSpeakerArrangement writes through both pointers unchecked, so a null one
        // is stopped here.
        if (input == nullptr || output == nullptr)
        {
            return 0;
        }
        return getSpeakerArrangement(input, output) ? 1 : 0;
    }
    case effSetBypass:
        return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName:
    case effGetVendorString:
    case effGetProductString:
    {
        if (ptr == nullptr)
        {
            return 0;
        }
        const int maxChars = opcode == effGetEffectName     ? limits.effectName
                             : opcode == effGetVendorString ? limits.vendor
                                                            : limits.product;
        fillScratch(scratch, ptr, maxChars, false);
        const bool ok = opcode == effGetEffectName     ? getEffectName(scratch)
                        : opcode == effGetVendorString ? getVendorString(scratch)
                                                       : getProductString(scratch);
        if (!ok)
        {
            // Drops anything the operation wrote before refusing, so the host receives an empty
            // text.
            scratch[0] = '\0';
        }
        scratchToHost(ptr, scratch, maxChars);
        return ok ? 1 : 0;
    }
    case effGetVendorVersion:
        return getVendorVersion();
    case effCanDo:
        if (ptr == nullptr)
        {
            return 0;
        }
        fillScratch(scratch, ptr, kTextScratch - 1, true);
        // Returned as it is, because -1 for "no" must stay distinct from 0 for "unknown".
        return canDo(scratch);
    case effGetTailSize:
        return getGetTailSize();
    case effGetVstVersion:
        return getVstVersion();
    case effEditKeyDown:
    case effEditKeyUp:
        if (editor != nullptr)
        {
            VstKeyCode key{};
            key.character = index;
            key.virt = static_cast<unsigned char>(value);
            // Modifier bits arrive as a float; anything outside a byte is dropped.
            key.modifier = (std::isfinite(opt) && opt >= 0.0f && opt <= 255.0f)
                               ? static_cast<unsigned char>(opt)
                               : 0;
            return (opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key)) ? 1
                                                                                              : 0;
        }
        return 0;
    case effSetEditKnobMode:
        return (editor != nullptr && editor->setKnobMode(static_cast<VstInt32>(value))) ? 1 : 0;
    case effStartProcess:
        return startProcess();
    case effStopProcess:
        return stopProcess();
    case effSetProcessPrecision:
        return setProcessPrecision(static_cast<VstInt32>(value)) ? 1 : 0;
    case effGetNumMidiInputChannels:
        return getNumMidiInputChannels();
    case effGetNumMidiOutputChannels:
        return getNumMidiOutputChannels();
    default:
        // effClose takes this path and ends the effect's life, so no member may be touched once
        // the base call returns.
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}
