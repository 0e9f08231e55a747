// State chunk (host projects, undo, redo and A/B snapshots) of the framework's processor.
//
// Layout, little-endian: int32 manufacturer code, int32 plug-in code, int32 version,
// int32 N, N x (int32 engine parameter index, float32 value), uint64 marker, UTF-8 preset name
// with a terminating zero byte.
#include "reverb/plugin/BasePlugInProcessor.h"

#include <cmath>
#include <cstring>
#include <iostream>
#include <stdexcept>

namespace
{
// The preset name's bytes as UTF-8 text; a byte that does not belong to a well-formed UTF-8
// sequence becomes U+FFFD, so the name is written back as it reads (JUCE's strings hold UTF-8
// and measure it by decoding).
juce::String utf8Name(const juce::MemoryOutputStream& bytes)
{
    // Unsigned bytes matter here: as a signed char, 0xe2 would be negative and fail the range
    // tests below.
    const auto* p = static_cast<const unsigned char*>(bytes.getData());
    const size_t n = bytes.getDataSize();
    juce::MemoryOutputStream text;
    for (size_t i = 0; i < n;)
    {
        const unsigned char c = p[i];
        size_t length = 0;
        unsigned char low = 0x80, high = 0xbf; // range of the second byte
        // Lead bytes that match no branch (0x80 to 0xc1 and 0xf5 to 0xff) keep length 0 and so
        // count as malformed.
        if (c < 0x80)
            length = 1;
        else if (c >= 0xc2 && c <= 0xdf)
            length = 2;
        else if (c >= 0xe0 && c <= 0xef)
        {
            length = 3;
            // After 0xe0 a second byte below 0xa0 would be an overlong form; after 0xed one above
            // 0x9f would encode a surrogate.
            low = c == 0xe0 ? 0xa0 : 0x80;
            high = c == 0xed ? 0x9f : 0xbf;
        }
        else if (c >= 0xf0 && c <= 0xf4)
        {
            length = 4;
            // After 0xf0 a second byte below 0x90 would be overlong; after 0xf4 one above 0x8f
            // would pass U+10FFFF.
            low = c == 0xf0 ? 0x90 : 0x80;
            high = c == 0xf4 ? 0x8f : 0xbf;
        }
        // A sequence cut off by the end of the data fails here, before the loop could read past n.
        bool valid = length > 0 && i + length <= n;
        for (size_t k = 1; valid && k < length; ++k)
            valid = k == 1 ? (p[i + 1] >= low && p[i + 1] <= high)
                           : (p[i + k] >= 0x80 && p[i + k] <= 0xbf);
        if (valid)
        {
            text.write(p + i, length);
            i += length;
        }
        else
        {
            text.write("\xef\xbf\xbd", 3);
            // Only the lead byte is consumed, so the next byte is tried as a new start: e2 82 41
            // becomes U+FFFD, U+FFFD, "A".
            ++i;
        }
    }
    return text.toUTF8();
}
} // namespace

int BasePlugInProcessor::getVersionNumber() const
{
    // Leading digits of each of the first three parts, as the C library's atoi reads them.
    auto part = [this](int i)
    {
        juce::StringArray parts;
        parts.addTokens(versionString, ".", "");
        if (i >= parts.size())
            return 0;
        const auto s = parts[i].trimStart();
        long long value = 0;
        int p = 0;
        bool negative = false;
        if (p < s.length() && (s[p] == '-' || s[p] == '+'))
            negative = s[p++] == '-';
        // Stopping once the value reaches 2^31 keeps the 64-bit total from overflowing, however
        // many digits follow.
        for (; p < s.length() && s[p] >= '0' && s[p] <= '9' && value < (1LL << 31); ++p)
            value = value * 10 + (s[p] - '0');
        return static_cast<int>(negative ? -value : value);
    };
    // "1.0.3" gives 65536 + 0 + 3 = 65539; a missing part counts as 0.
    return part(0) * 65536 + part(1) * 256 + part(2);
}

void BasePlugInProcessor::writeState(juce::OutputStream& stream)
{
    // Field order and widths must stay in step with readState. With N = 2 and an empty name the
    // chunk takes 16 + 16 + 8 + 1 = 41 bytes.
    stream.writeInt(manufacturerCode);
    stream.writeInt(pluginCode);
    stream.writeInt(getVersionNumber());
    stream.writeInt(parameterDescriptions.size());
    for (const auto* d : parameterDescriptions)
    {
        stream.writeInt(d->engineParameterIndex);
        // The engine's own value is stored, not the normalised value that the host sees.
        stream.writeFloat(engine->getParameter(d->engineParameterIndex));
    }
    stream.writeInt64(static_cast<juce::int64>(stateMarker));
    juce::String name;
    {
        // Held just long enough to copy the name; the stream is written from the copy.
        const juce::ScopedLock lock(stateLock);
        name = currentPresetName;
    }
    const char* bytes = name.toRawUTF8();
    stream.write(bytes, std::strlen(bytes));
    stream.writeByte(0);
}

bool BasePlugInProcessor::readState(juce::InputStream& stream)
{
    const juce::int64 total = stream.getTotalLength();
    // 16 bytes are the four header integers; anything shorter is refused before a field is read.
    if (total < 16)
        return false;
    const int manufacturer = stream.readInt();
    const int code = stream.readInt();
    stream.readInt(); // version: any version of the product is accepted
    // This refusal comes before the engine is touched, so another product's chunk changes nothing.
    if (manufacturer != manufacturerCode || code != pluginCode)
        return false;
    const int count = stream.readInt();

    // The record-count test compares the whole length with 8 N + 4, in 64 bits.
    if (total >= 8 * static_cast<juce::int64>(count) + 4)
    {
        for (int i = 0; i < count; ++i)
        {
            // A record is applied only when all its 8 bytes are there.
            if (stream.getNumBytesRemaining() < 8)
                break;
            const int index = stream.readInt();
            const float value = stream.readFloat();
            // Both fields have been read by now, so skipping a NaN or infinity leaves the stream
            // at the next record.
            if (!std::isfinite(value))
                continue;
            try
            {
                engine->setParameter(index, value, false);
            }
            catch (const std::out_of_range&)
            {
                // An index the engine rejects ends the restore. Records already applied stay, and
                // the preset name is not replaced.
                reapplyParameterMappings();
                return false;
            }
        }
    }
    reapplyParameterMappings();
    engine->update();
    notifyListeners();

    // Nine bytes are the marker plus at least the name's terminator. A chunk that ends after its
    // records is still a successful restore and keeps the current name.
    if (stream.getNumBytesRemaining() < 9)
        return true;
    const auto position = stream.getPosition();
    const auto marker = static_cast<std::uint64_t>(stream.readInt64());
    if (marker != stateMarker)
    {
        // The eight bytes were not the marker, so they are handed back by rewinding to where they
        // began.
        stream.setPosition(position);
        return true;
    }
    juce::MemoryOutputStream text;
    // A name without its terminator is accepted and runs to the end of the data.
    while (!stream.isExhausted())
    {
        const char c = stream.readByte();
        if (c == 0)
            break;
        text.writeByte(c);
    }
    const auto name = utf8Name(text);
    const juce::ScopedLock lock(stateLock);
    currentPresetName = name;
    return true;
}

void BasePlugInProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    getCurrentProgramStateInformation(destData);
}

void BasePlugInProcessor::getCurrentProgramStateInformation(juce::MemoryBlock& destData)
{
    // Filled separately so that a failure halfway leaves the host an empty block, not part of a
    // chunk.
    juce::MemoryBlock chunk;
    if (guarded(
            [&]
            {
                // The stream trims the block to the written size when it is destroyed, which
                // happens at the end of the lambda, before chunk is moved.
                juce::MemoryOutputStream stream(chunk, false);
                writeState(stream);
            }))
        destData = std::move(chunk);
    else
        destData.reset();
}

void BasePlugInProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    setCurrentProgramStateInformation(data, sizeInBytes);
}

void BasePlugInProcessor::setCurrentProgramStateInformation(const void* data, int sizeInBytes)
{
    guarded(
        [&]
        {
            if (data == nullptr || sizeInBytes <= 0)
                return;
            // The stream reads the host's memory in place, without a copy.
            juce::MemoryInputStream stream(data, static_cast<size_t>(sizeInBytes), false);
            readState(stream);
        });
    // Time and flag are also set after an empty or refused chunk.
    const juce::ScopedLock lock(stateLock);
    lastStateRestoreTime = juce::Time::getMillisecondCounter();
    stateEverRestored = true;
}

// --- undo, redo, A/B ---------------------------------------------------------------------------

juce::MemoryBlock BasePlugInProcessor::currentChunk()
{
    juce::MemoryBlock chunk;
    juce::MemoryOutputStream stream(chunk, false);
    writeState(stream);
    // Flushing trims the block to its written size; the stream's destructor would do so only after
    // the return value is formed.
    stream.flush();
    return chunk;
}

bool BasePlugInProcessor::applyChunk(const juce::MemoryBlock& chunk)
{
    juce::MemoryInputStream stream(chunk, false);
    return readState(stream);
}

void BasePlugInProcessor::pushUndoState()
{
    guarded(
        [&]
        {
            auto chunk = currentChunk();
            const juce::ScopedLock lock(stateLock);
            undoStates.push_back(std::move(chunk));
            // A new undo step starts a new branch, so the states that could be redone no longer
            // apply.
            redoStates.clear();
        });
}

void BasePlugInProcessor::undo()
{
    guarded(
        [&]
        {
            // Held across the whole exchange. writeState and readState lock stateLock again on
            // this thread, which works because a JUCE CriticalSection is re-entrant.
            const juce::ScopedLock lock(stateLock);
            if (undoStates.empty())
                return;
            // The live state must be captured before applyChunk overwrites it. With undo states A,
            // B and live C, this leaves undo A, redo C and live B.
            redoStates.push_back(currentChunk());
            const auto state = std::move(undoStates.back());
            undoStates.pop_back();
            applyChunk(state);
        });
}

void BasePlugInProcessor::redo()
{
    guarded(
        [&]
        {
            const juce::ScopedLock lock(stateLock);
            if (redoStates.empty())
                return;
            // The mirror of undo: from undo A, redo C and live B it leads back to undo A, B and
            // live C. The remaining redo states are kept, unlike in pushUndoState.
            undoStates.push_back(currentChunk());
            const auto state = std::move(redoStates.back());
            redoStates.pop_back();
            applyChunk(state);
        });
}

void BasePlugInProcessor::swapABSettings()
{
    guarded(
        [&]
        {
            const juce::ScopedLock lock(stateLock);
            auto current = currentChunk();
            // An empty slot is under 16 bytes, so readState refuses it: the live settings stay and
            // the slot receives a copy of them.
            applyChunk(otherSlotState);
            otherSlotState = std::move(current);
        });
}

void BasePlugInProcessor::copySettingsToOtherSlot()
{
    guarded(
        [&]
        {
            const juce::ScopedLock lock(stateLock);
            otherSlotState = currentChunk();
        });
}

int BasePlugInProcessor::getNumUndoStates() const
{
    const juce::ScopedLock lock(stateLock);
    return static_cast<int>(undoStates.size());
}

int BasePlugInProcessor::getNumRedoStates() const
{
    const juce::ScopedLock lock(stateLock);
    return static_cast<int>(redoStates.size());
}
