// Owning pointer list.
#include "pitch/framework/TnOwningList.h"

TnOwningList::~TnOwningList()
{
    TnOwningList::clear();
}

void TnOwningList::clear()
{
    for (int i = 0; i < count(); ++i)
        delete static_cast<TnRoot*>(get(i));
    TnList::clear();
}
