// Growable pointer array.
#include "pitch/framework/TnList.h"

#include <new>

TnList::TnList(int growth) : step(growth < 1 ? 1 : growth) {}

TnList::TnList(const TnList& other) : step(other.step)
{
    copyFrom(other);
}

TnList& TnList::operator=(const TnList& other)
{
    if (this != &other)
        copyFrom(other);
    return *this;
}

TnList::~TnList()
{
    delete[] items;
}

bool TnList::reserveExactly(int n)
{
    void** grown = new (std::nothrow) void*[static_cast<unsigned>(n)];
    if (grown == nullptr)
        return false;
    for (int i = 0; i < used; ++i)
        grown[i] = items[i];
    delete[] items;
    items = grown;
    cap = n;
    return true;
}

bool TnList::add(void* item)
{
    if (used >= cap && !reserveExactly(cap + step))
        return false;
    items[used++] = item;
    return true;
}

void TnList::clear()
{
    used = 0;
}

void* TnList::get(int index) const
{
    return items[index];
}

int TnList::count() const
{
    return used;
}

bool TnList::fill(int n, void* item)
{
    if (!resize(n))
        return false;
    for (int i = 0; i < used; ++i)
        items[i] = item;
    return true;
}

bool TnList::resize(int n)
{
    if (n < 0)
        n = 0;
    if (n > cap && !reserveExactly(n))
        return false;
    for (int i = used; i < n; ++i)
        items[i] = nullptr;
    used = n;
    return true;
}

void TnList::set(int index, void* item)
{
    items[index] = item;
}

bool TnList::isEmpty() const
{
    return used == 0;
}

bool TnList::copyFrom(const TnList& other)
{
    if (&other == this)
        return true;
    used = 0;
    if (other.used > cap && !reserveExactly(other.used))
        return false;
    for (int i = 0; i < other.used; ++i)
        items[i] = other.items[i];
    used = other.used;
    return true;
}
