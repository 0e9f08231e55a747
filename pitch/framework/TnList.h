// Growable array of untyped pointers with a growth step chosen by the owner.
#pragma once

class TnList
{
public:
    // growth: entries added whenever a full list grows (at least 1).
    explicit TnList(int growth = 16);
    TnList(const TnList& other);
    TnList& operator=(const TnList& other);

    // Frees the array, not the items.
    virtual ~TnList();

    // Appends an item; false when memory runs out (the list is unchanged).
    virtual bool add(void* item);
    // Count becomes 0; the array is kept.
    virtual void clear();
    // Index must be below count (unchecked).
    virtual void* get(int index) const;
    virtual int count() const;
    // Resizes to n and sets every entry to the item; false when memory runs out.
    virtual bool fill(int n, void* item);
    // Count becomes n; grows to exactly n entries when n exceeds the capacity.
    virtual bool resize(int n);
    // Index must be below count (unchecked).
    virtual void set(int index, void* item);
    virtual bool isEmpty() const;
    // Makes this list a copy of the other's entries; false when memory runs out.
    virtual bool copyFrom(const TnList& other);

    int capacity() const { return cap; }

protected:
    bool reserveExactly(int n);

    void** items = nullptr;
    int cap = 0;
    int used = 0;
    int step = 16;
};
