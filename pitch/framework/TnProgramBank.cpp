// Program bank.
#include "pitch/framework/TnProgramBank.h"

#include "pitch/framework/TnList.h"
#include "pitch/framework/TnObject.h"
#include "pitch/framework/TnParam.h"

#include <cstring>
#include <new>

void TnProgramBank::release()
{
    delete[] records;
    delete[] texts;
    delete[] labelTexts;
    records = nullptr;
    texts = labelTexts = nullptr;
    parameters = recordBytes = 0;
}

bool TnProgramBank::setup(const TnList& list)
{
    release();
    const int n = list.count();
    if (!offsets.resize(n))
        return false;
    int offset = kNameSize;
    for (int j = 0; j < n; ++j)
    {
        offsets.set(j, offset);
        offset += static_cast<const TnParam*>(list.get(j))->storedSize();
    }
    const auto slots = static_cast<std::size_t>(kPrograms) * static_cast<std::size_t>(n);
    records = new (std::nothrow) unsigned char[static_cast<std::size_t>(offset) * kPrograms]();
    texts = new (std::nothrow) char[slots * kTextSize + 1]();
    labelTexts = new (std::nothrow) char[slots * kLabelTextSize + 1]();
    if (records == nullptr || texts == nullptr || labelTexts == nullptr)
    {
        release();
        return false;
    }
    parameters = n;
    recordBytes = offset;
    for (int i = 0; i < kPrograms; ++i)
    {
        setName(i, "Defaults");
        for (int j = 0; j < n; ++j)
        {
            const auto* param = static_cast<const TnParam*>(list.get(j));
            param->storeCurrent(field(i, j));
            refreshTexts(i, j, *param);
        }
    }
    return true;
}

void TnProgramBank::setName(int program, const char* text)
{
    tnCopyField(name(program), kNameLength, text);
}

void TnProgramBank::refreshTexts(int program, int parameter, const TnParam& param)
{
    const auto slot = static_cast<std::size_t>(program * parameters + parameter);
    param.valueText(field(program, parameter), texts + slot * kTextSize, kTextSize);
    // Written with the shorter limit, as the value texts.
    param.valueTextWithLabel(field(program, parameter), labelTexts + slot * kLabelTextSize,
                             kTextSize);
}
