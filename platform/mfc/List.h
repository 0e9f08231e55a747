// CList: an ordered list walked with POSITION values, as the framework's callers use it.
#pragma once

#include <cstdint>
#include <vector>

struct __POSITION;
using POSITION = __POSITION*;

template <class TYPE, class ARG_TYPE> class CList
{
public:
    explicit CList(int blockSize = 10) : m_nBlockSize(blockSize) {}

    void AddTail(ARG_TYPE item) { m_items.push_back(item); }
    // Null when empty.
    POSITION GetHeadPosition() const { return m_items.empty() ? nullptr : toPosition(0); }
    // The item at pos; pos moves on (null after the last item).
    TYPE& GetNext(POSITION& pos)
    {
        size_t i = size_t(reinterpret_cast<uintptr_t>(pos)) - 1;
        pos = i + 1 < m_items.size() ? toPosition(i + 1) : nullptr;
        return m_items[i];
    }
    void RemoveAll() { m_items.clear(); }
    bool IsEmpty() const { return m_items.empty(); }
    int GetCount() const { return int(m_items.size()); }

private:
    static POSITION toPosition(size_t i) { return reinterpret_cast<POSITION>(uintptr_t(i + 1)); }

    std::vector<TYPE> m_items;
    int m_nBlockSize;
};
