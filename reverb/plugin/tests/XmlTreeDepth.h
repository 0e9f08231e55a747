// The depth of a parsed XML tree, measured without recursion: the oracle the input checks'
// tests and fuzzer hold the nesting bound against.
#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace vorn::testing
{

// Levels of elements from root (1) to its deepest element; text elements do not count.
inline int depthOf(const juce::XmlElement& root)
{
    int deepest = 0;
    std::vector<std::pair<const juce::XmlElement*, int>> pending{{&root, 1}};
    while (!pending.empty())
    {
        const auto [e, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (const auto* child : e->getChildIterator())
            if (!child->isTextElement())
                pending.emplace_back(child, depth + 1);
    }
    return deepest;
}

} // namespace vorn::testing
