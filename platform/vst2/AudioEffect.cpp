// Dispatcher of the VST 2 effect base and the C thunks stored in the AEffect.
#include "platform/vst2/AudioEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The C entry points the host calls. Each finds the effect through AEffect.object and keeps
// every exception inside the library.
struct AudioEffectThunks
{
    // The constructor stores its AudioEffect pointer in object, so the cast back yields the same
    // type whatever the subclass. A null effect or object makes the thunks do nothing or answer 0.
    static AudioEffect* self(AEffect* e)
    {
        return e != nullptr ? static_cast<AudioEffect*>(e->object) : nullptr;
    }

    static VstIntPtr dispatch(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                              void* ptr, float opt)
    {
        AudioEffect* fx = self(e);
        if (fx == nullptr)
        {
            return 0;
        }
        // Closing goes through the dispatcher first, so a subclass's close() runs while the object
        // is still whole; from the base destructor the override would no longer be reached.
        if (opcode == effClose)
        {
            // The effect is deleted even when its close throws; the host drops the pointer.
            try
            {
                fx->dispatcher(opcode, index, value, ptr, opt);
            }
            catch (...)
            {
            }
            // The AEffect is a member of the effect, so e dangles from here on and must not be
            // touched again.
            delete fx;
            return 1;
        }
        try
        {
            return fx->dispatcher(opcode, index, value, ptr, opt);
        }
        catch (...)
        {
            // The host sees the same 0 that an unknown opcode gives.
            return 0;
        }
    }

    // Called only after self(e) found an effect, so e is not null here. The channel count comes
    // from numOutputs, so the host's array must hold that many pointers; null channels are
    // skipped.
    static void silence(AEffect* e, float** outputs, VstInt32 frames)
    {
        if (outputs == nullptr || frames <= 0)
        {
            return;
        }
        for (VstInt32 c = 0; c < e->numOutputs; ++c)
        {
            if (outputs[c] != nullptr)
            {
                std::fill(outputs[c], outputs[c] + frames, 0.0f);
            }
        }
    }

    static void processReplacing(AEffect* e, float** inputs, float** outputs, VstInt32 frames)
    {
        AudioEffect* fx = self(e);
        if (fx == nullptr)
        {
            return;
        }
        try
        {
            fx->processReplacing(inputs, outputs, frames);
        }
        catch (...)
        {
            // The effect may have thrown halfway through the block, so every output is overwritten
            // in full and no half-written audio is left.
            silence(e, outputs, frames);
        }
    }

    static void processDoubleReplacing(AEffect* e, double** inputs, double** outputs,
                                       VstInt32 frames)
    {
        AudioEffect* fx = self(e);
        if (fx == nullptr)
        {
            return;
        }
        try
        {
            fx->processDoubleReplacing(inputs, outputs, frames);
        }
        catch (...)
        {
            if (outputs != nullptr && frames > 0)
            {
                // Same fallback as silence(), written out here because that one takes float
                // buffers.
                for (VstInt32 c = 0; c < e->numOutputs; ++c)
                {
                    if (outputs[c] != nullptr)
                    {
                        std::fill(outputs[c], outputs[c] + frames, 0.0);
                    }
                }
            }
        }
    }

    // The deprecated accumulating entry: nothing is added.
    static void processAccumulating(AEffect*, float**, float**, VstInt32) {}

    static void setParameter(AEffect* e, VstInt32 index, float value)
    {
        AudioEffect* fx = self(e);
        if (fx == nullptr)
        {
            return;
        }
        try
        {
            // An exception is dropped, and whatever the effect had changed before it threw stays
            // changed.
            fx->setParameter(index, value);
        }
        catch (...)
        {
        }
    }

    static float getParameter(AEffect* e, VstInt32 index)
    {
        AudioEffect* fx = self(e);
        if (fx == nullptr)
        {
            return 0.0f;
        }
        try
        {
            return fx->getParameter(index);
        }
        catch (...)
        {
            return 0.0f;
        }
    }
};

AudioEffect::AudioEffect(audioMasterCallback host, VstInt32 programs, VstInt32 params)
    : audioMaster(host), numPrograms(programs), numParams(params)
{
    // Must come before the assignments: cEffect has no initialiser, and fields not set below, such
    // as uniqueID and initialDelay, rely on starting at zero.
    std::memset(&cEffect, 0, sizeof(cEffect));
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = &AudioEffectThunks::dispatch;
    // Points to a function that does nothing rather than staying null, so a host that still calls
    // the old entry does not jump to address zero.
    cEffect.process = &AudioEffectThunks::processAccumulating;
    cEffect.setParameter = &AudioEffectThunks::setParameter;
    cEffect.getParameter = &AudioEffectThunks::getParameter;
    // The host reads these copies, while the dispatcher checks program numbers against the member
    // numPrograms; the two must stay equal.
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.flags = effFlagsCanReplacing;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.version = 1;
    cEffect.processReplacing = &AudioEffectThunks::processReplacing;
    // Filled in although effFlagsCanDoubleReplacing is not set. A subclass that overrides the
    // double version announces it with canDoubleReplacing().
    cEffect.processDoubleReplacing = &AudioEffectThunks::processDoubleReplacing;
}

AudioEffect::~AudioEffect()
{
    // Runs after the subclass destructors, so an editor's destructor must not use subclass parts
    // of its effect. Deleting null is fine when no editor was attached.
    delete editor;
}

// Touches only the given bits: with flags 17, clearing 16 leaves 1.
void AudioEffect::setFlag(VstInt32 flag, bool state)
{
    if (state)
    {
        cEffect.flags |= flag;
    }
    else
    {
        cEffect.flags &= ~flag;
    }
}

void AudioEffect::canProcessReplacing(bool state)
{
    setFlag(effFlagsCanReplacing, state);
}

void AudioEffect::canDoubleReplacing(bool state)
{
    setFlag(effFlagsCanDoubleReplacing, state);
}

void AudioEffect::programsAreChunks(bool state)
{
    setFlag(effFlagsProgramChunks, state);
}

void AudioEffect::setEditor(AEffEditor* newEditor)
{
    // Passing null detaches the editor and clears the flag, after which the edit opcodes answer 0.
    editor = newEditor;
    setFlag(effFlagsHasEditor, newEditor != nullptr);
}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                float opt)
{
    if (audioMaster == nullptr)
    {
        return 0;
    }
    return audioMaster(&cEffect, opcode, index, value, ptr, opt);
}

VstInt32 AudioEffect::getMasterVersion()
{
    const VstIntPtr version = callHost(audioMasterVersion);
    // callHost gives 0 without a callback, so a missing host and one that answers 0 both end up as
    // version 1.
    return version != 0 ? static_cast<VstInt32>(version) : 1;
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value)
{
    // The value is set first, so a host that reads the parameter back during the automate call
    // gets the new one. The host is told the value as passed in, even if the effect stored a
    // different one.
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

// dest needs maxChars + 1 bytes. With maxChars 8, "ISP Detection" becomes "ISP Dete" and the
// terminator goes into the ninth byte. A null src gives an empty text; a null dest or negative
// maxChars does nothing.
void AudioEffect::copyText(char* dest, const char* src, int maxChars)
{
    if (dest == nullptr || maxChars < 0)
    {
        return;
    }
    size_t n = 0;
    if (src != nullptr)
    {
        // strnlen stops after maxChars, so src needs no terminator within that range.
        n = strnlen(src, static_cast<size_t>(maxChars));
        std::memcpy(dest, src, n);
    }
    dest[n] = '\0';
}

void AudioEffect::fillScratch(char* scratch, const void* hostText, int maxChars, bool keepHostText)
{
    std::memset(scratch, 0, kTextScratch);
    if (keepHostText && hostText != nullptr)
    {
        // The cap of 255 leaves the last of the 256 bytes for the terminator.
        copyText(scratch, static_cast<const char*>(hostText), std::min(maxChars, kTextScratch - 1));
    }
}

void AudioEffect::scratchToHost(void* hostText, char* scratch, int maxChars)
{
    // Ends the text even if the effect filled the whole buffer without a terminator.
    scratch[kTextScratch - 1] = '\0';
    copyText(static_cast<char*>(hostText), scratch, std::min(maxChars, kTextScratch - 1));
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt)
{
    // Not initialised here: each case that uses it must call fillScratch first.
    char scratch[kTextScratch];
    switch (opcode)
    {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        return 1;
    case effSetProgram:
        // The check is made on the full-width value, before the cast. In a 64-bit build 4294967296
        // would otherwise shrink to 0 and select the first program.
        if (value >= 0 && value < numPrograms)
        {
            setProgram(static_cast<VstInt32>(value));
        }
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (ptr != nullptr)
        {
            // The host's text is copied so the effect never reads past a missing terminator.
            fillScratch(scratch, ptr, kTextScratch - 1, true);
            // Up to 255 characters reach the effect; limits.programName applies only when the name
            // is sent back to the host.
            setProgramName(scratch);
        }
        return 0;
    case effGetProgramName:
        if (ptr != nullptr)
        {
            // The host's text is not kept here, so an effect that writes no name gives an empty
            // one, whereas labels and parameter names keep what the host passed in.
            fillScratch(scratch, ptr, limits.programName, false);
            getProgramName(scratch);
            scratchToHost(ptr, scratch, limits.programName);
        }
        return 0;
    case effGetParamLabel:
        if (ptr != nullptr)
        {
            fillScratch(scratch, ptr, limits.paramLabel, true);
            getParameterLabel(index, scratch);
            scratchToHost(ptr, scratch, limits.paramLabel);
        }
        return 0;
    case effGetParamDisplay:
        if (ptr != nullptr)
        {
            fillScratch(scratch, ptr, limits.paramDisplay, false);
            getParameterDisplay(index, scratch);
            scratchToHost(ptr, scratch, limits.paramDisplay);
        }
        return 0;
    case effGetParamName:
        if (ptr != nullptr)
        {
            fillScratch(scratch, ptr, limits.paramName, true);
            getParameterName(index, scratch);
            scratchToHost(ptr, scratch, limits.paramName);
        }
        return 0;
    case effSetSampleRate:
        // A rate that is not a positive number never reaches the effect.
        if (std::isfinite(opt) && opt > 0.0f)
        {
            setSampleRate(opt);
        }
        return 0;
    case effSetBlockSize:
        // 0x7fffffff is the largest VstInt32, so the cast below cannot change the value.
        if (value > 0 && value <= 0x7fffffff)
        {
            setBlockSize(static_cast<VstInt32>(value));
        }
        return 0;
    case effMainsChanged:
        // Any value other than 0 counts as switching on.
        if (value == 0)
        {
            suspend();
        }
        else
        {
            resume();
        }
        return 0;
    case effEditGetRect:
        if (editor != nullptr && ptr != nullptr)
        {
            ERect** rect = static_cast<ERect**>(ptr);
            *rect = nullptr;
            // *rect was cleared above, so an override that fails or throws without setting it
            // leaves the host a null pointer, not a stray one.
            return editor->getRect(rect) ? 1 : 0;
        }
        return 0;
    case effEditOpen:
        if (editor != nullptr)
        {
            // The base open() stores the parent but returns false, so the host gets 1 only from an
            // editor that overrides it.
            return editor->open(ptr) ? 1 : 0;
        }
        return 0;
    case effEditClose:
        if (editor != nullptr)
        {
            editor->close();
            return 1;
        }
        return 0;
    case effEditIdle:
        if (editor != nullptr)
        {
            editor->idle();
            return 1;
        }
        return 0;
    case effIdentify:
        return 0x4E764566; // 'NvEf', the historic answer
    case effGetChunk:
        if (ptr != nullptr)
        {
            void** data = static_cast<void**>(ptr);
            *data = nullptr;
            const VstInt32 size = getChunk(data, index != 0);
            // A size counts only together with a pointer. A negative size, or a size without data,
            // is reported as 0, so the host never reads from null.
            return (size > 0 && *data != nullptr) ? size : 0;
        }
        return 0;
    case effSetChunk:
        // A length of 0 is let through, so setChunk overrides must cope with an empty chunk. The
        // upper bound keeps the cast exact.
        if (ptr != nullptr && value >= 0 && value <= 0x7fffffff)
        {
            return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
        }
        return 0;
    default:
        return 0;
    }
}
