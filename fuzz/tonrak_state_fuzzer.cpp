// Fuzzes the effect's outside state: the input as a presets script read into the bank, then as
// a program chunk and as a bank chunk (padded to the bank's size when shorter).
#include "pitch/effect/TonrakEffect.h"
#include "pitch/framework/TnResources.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
std::vector<unsigned char> script;
TnEmbeddedFile scriptFile = {"FuzzPresets.txt", 0, nullptr};
const bool registered = registerEmbeddedFile(&scriptFile);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!registered)
        return 0;
    script.assign(data, data + size);
    scriptFile.data = script.data();
    scriptFile.size = script.size();

    TonrakEffect effect(nullptr);
    effect.loadPresets("FuzzPresets.txt");
    std::vector<unsigned char> chunk(data, data + size);
    effect.setChunk(chunk.data(), static_cast<VstInt32>(chunk.size()), true);
    chunk.resize(std::max<std::size_t>(chunk.size(), 2250), 0);
    effect.setChunk(chunk.data(), static_cast<VstInt32>(chunk.size()), false);

    // Every stored value stays normalised and every text stays terminated.
    char text[AudioEffect::kTextScratch];
    for (int p = 0; p < 10; ++p)
    {
        effect.setProgram(p);
        effect.getProgramName(text);
        for (int i = 0; i < TonrakEffect::kParameters; ++i)
        {
            const float v = effect.getParameter(i);
            if (!(v >= 0.0f && v <= 1.0f))
                __builtin_trap();
            effect.getParameterDisplay(i, text);
        }
    }
    float in[64] = {}, l[64], r[64];
    for (int i = 0; i < 64; ++i)
        in[i] = i < static_cast<int>(size) ? (data[i] - 128) / 128.0f : 0.0f;
    float* inputs[2] = {in, in};
    float* outputs[2] = {l, r};
    effect.processReplacing(inputs, outputs, 64);
    for (float v : l)
        if (!std::isfinite(v))
            __builtin_trap();
    return 0;
}
