// Program bank: ten program records (a 25-byte name, then one little-endian double per
// parameter with its normalised value) in one zeroed block, and each value's display texts.
#pragma once

#include "pitch/framework/TnIntArray.h"

#include <cstddef>

class TnList;
class TnParam;

class TnProgramBank
{
public:
    static constexpr int kPrograms = 10;
    static constexpr int kNameSize = 25; // 24 characters and a terminator
    static constexpr int kNameLength = 24;
    static constexpr std::size_t kTextSize = 276;
    static constexpr std::size_t kLabelTextSize = 285;

    TnProgramBank() = default;
    TnProgramBank(const TnProgramBank&) = delete;
    TnProgramBank& operator=(const TnProgramBank&) = delete;
    ~TnProgramBank() { release(); }

    // Frees old buffers and lays out the records for the parameters (a list of TnParam),
    // every program named "Defaults" with the parameters' defaults. False when memory runs
    // out (the bank is then empty).
    bool setup(const TnList& parameters);
    void release();

    int programCount() const { return records ? kPrograms : 0; }
    int parameterCount() const { return parameters; }
    int recordSize() const { return recordBytes; }
    int bankSize() const { return recordBytes * kPrograms; }

    // Program and parameter indices must be valid (see isValid).
    bool isValid(int program) const { return records && program >= 0 && program < kPrograms; }
    unsigned char* bank() { return records; }
    unsigned char* record(int program) { return records + program * recordBytes; }
    unsigned char* field(int program, int parameter)
    {
        return record(program) + offsets.get(parameter);
    }
    char* name(int program) { return reinterpret_cast<char*>(record(program)); }
    // Copies at most 24 characters into the zeroed name field.
    void setName(int program, const char* text);

    const char* text(int program, int parameter) const
    {
        return texts + (program * parameters + parameter) * kTextSize;
    }
    const char* labelText(int program, int parameter) const
    {
        return labelTexts + (program * parameters + parameter) * kLabelTextSize;
    }
    // Refreshes both display texts of one value.
    void refreshTexts(int program, int parameter, const TnParam& param);

private:
    unsigned char* records = nullptr;
    char* texts = nullptr;
    char* labelTexts = nullptr;
    TnIntArray offsets;
    int parameters = 0;
    int recordBytes = 0;
};
