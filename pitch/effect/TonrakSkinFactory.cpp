// The plug-in's control factory.
#include "pitch/effect/TonrakSkinFactory.h"

#include "pitch/effect/TonrakControls.h"
#include "pitch/effect/TonrakEffect.h"
#include "pitch/framework/TnTokenizer.h"

#include <algorithm>
#include <new>
#include <strings.h>

// Builds skin controls from the tokens of one script line. createControl matches the type name
// without regard to case, reads the arguments in order and makes the control, handing it the
// effect. Other types, too few arguments or a null effect go to the base factory, while a note
// outside 0..11 or an unknown colour gives null.
TonrakSkinFactory::TonrakSkinFactory(TonrakEffect* effect) : TnSkinFactory(effect), tonrak(effect)
{
}

TnInputCheck* TonrakSkinFactory::createControl(const TnPlacement& p, TnTokenizer& line)
{
    const int start = line.cursor();
    const char* type = line.item(start);
    // Arguments after the type name. A TnHlNoteBtn needs 8: the note, four box numbers and three
    // colours.
    const int left = line.count() - start - 1;
    auto colour = [&](TnColour& c)
    {
        const TnColourResource* r = findColour(line.nextItem());
        if (r != nullptr)
            c = r->colour();
        return r != nullptr;
    };
    // Clamped while still a long, so the conversion to int cannot change the value.
    auto integer = [&] { return int(std::clamp<long>(line.nextInt(), -1000000, 1000000)); };
    if (tonrak != nullptr && strcasecmp(type, "TnHlNoteBtn") == 0 && left >= 8)
    {
        line.nextItem();
        const int note = integer();
        int box[4];
        for (int& v : box)
            v = integer();
        TnColour cross, disc, press;
        const bool a = colour(cross), b = colour(disc), c = colour(press);
        if (note < 0 || note > 11 || !a || !b || !c)
            return nullptr;
        return new (std::nothrow) TnHlNoteBtn(p, *tonrak, note, box, cross, disc, press);
    }
    if (tonrak != nullptr && strcasecmp(type, "TonrakGraph") == 0 && left >= 5)
    {
        line.nextItem();
        TnColour colours[5];
        bool ok = true;
        for (TnColour& c : colours)
            ok = colour(c) && ok;
        return ok ? new (std::nothrow) TonrakGraph(p, *tonrak, colours) : nullptr;
    }
    if (tonrak != nullptr && strcasecmp(type, "TnDefNoteBtn") == 0 && left >= 5)
    {
        line.nextItem();
        const int note = integer();
        TnColour frame, off, on, press;
        const bool a = colour(frame), b = colour(off), c = colour(on), d = colour(press);
        if (note < 0 || note > 11 || !a || !b || !c || !d)
            return nullptr;
        return new (std::nothrow) TnDefNoteBtn(p, *tonrak, note, frame, off, on, press);
    }
    // Back to the type name, so that the base factory starts where this method did.
    line.setCursor(start);
    return TnSkinFactory::createControl(p, line);
}
