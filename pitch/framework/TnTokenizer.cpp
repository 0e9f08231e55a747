// Script-line tokenizer.
#include "pitch/framework/TnTokenizer.h"

#include "pitch/framework/TnUtilities.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

// Reads one line at a time into a fixed buffer and cuts it up in place: item_ points into line,
// and terminators are written over the characters that end each item. The next line therefore
// overwrites the text behind earlier item pointers. The indexed accessors leave the cursor alone;
// the sequential ones read at it and advance it only while it stands on an item.
TnTokenizer::TnTokenizer(TnReader* reader) : lines(reader)
{
    lines.start();
}

bool TnTokenizer::nextLine()
{
    items = 0;
    position = 0;
    if (!lines.readLine(line, sizeof line))
    {
        line[0] = '\0';
        return false;
    }
    splitBuffer();
    return true;
}

void TnTokenizer::splitBuffer()
{
    items = 0;
    position = 0;
    // The cut comes before quotes are looked at, so a '#' inside quotes also ends the line.
    if (char* hash = std::strchr(line, '#'))
        *hash = '\0';
    char* p = line;
    while (items < kMaxItems)
    {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p == '\0')
            break;
        // A quoted item may be empty or hold blanks; without a closing quote it runs to the end of
        // the line.
        if (*p == '"')
        {
            ++p;
            item_[items++] = p;
            while (*p != '\0' && *p != '"')
                ++p;
        }
        else
        {
            item_[items++] = p;
            while (*p != '\0' && *p != ' ' && *p != '\t')
                ++p;
        }
        // At the end of the line the item is already terminated, and stepping on would leave the
        // text. Otherwise the blank or closing quote becomes the terminator.
        if (*p == '\0')
            break;
        *p++ = '\0';
    }
}

const char* TnTokenizer::item(int index) const
{
    return (index >= 0 && index < items) ? item_[index] : "";
}

bool TnTokenizer::itemIs(int index, const char* word) const
{
    if (index < 0 || index >= items || word == nullptr)
        return false;
    return strcasecmp(item_[index], word) == 0;
}

long TnTokenizer::itemInt(int index) const
{
    return (index >= 0 && index < items) ? std::strtol(item_[index], nullptr, 10) : 0;
}

double TnTokenizer::itemNumber(int index) const
{
    return (index >= 0 && index < items) ? parseValue(item_[index]) : 0.0;
}

const char* TnTokenizer::nextItem()
{
    // setCursor takes any index unchecked, so a negative cursor has to be caught here as well.
    if (position < 0 || position >= items)
        return "";
    return item_[position++];
}

long TnTokenizer::nextInt()
{
    if (position < 0 || position >= items)
        return 0;
    return itemInt(position++);
}

double TnTokenizer::nextNumber()
{
    if (position < 0 || position >= items)
        return 0.0;
    return itemNumber(position++);
}
