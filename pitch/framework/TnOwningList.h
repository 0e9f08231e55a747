// Pointer list that owns its items and deletes them through their virtual destructor.
#pragma once

#include "pitch/framework/TnList.h"
#include "pitch/framework/TnRoot.h"

class TnOwningList : public TnList
{
public:
    explicit TnOwningList(int growth = 16) : TnList(growth) {}
    TnOwningList(const TnOwningList&) = delete;
    TnOwningList& operator=(const TnOwningList&) = delete;
    ~TnOwningList() override;

    using TnList::add;
    using TnList::set;
    // Items must be TnRoot objects; these overloads store the TnRoot address, so that
    // deletion through TnRoot is correct for every derived class.
    bool add(TnRoot* item) { return TnList::add(item); }
    void set(int index, TnRoot* item) { TnList::set(index, item); }

    // Deletes every non-null item, then count 0.
    void clear() override;

    TnRoot* object(int index) const { return static_cast<TnRoot*>(get(index)); }
};
