// Splits script lines into blank-separated or double-quoted items; '#' starts a comment.
#pragma once

#include "pitch/framework/TnLineReader.h"

class TnTokenizer
{
public:
    static constexpr int kLineSize = 256;
    static constexpr int kMaxItems = 32;

    // The reader is not owned and must outlive the tokenizer.
    explicit TnTokenizer(TnReader* reader);

    // Reads and splits the next line (at most 254 characters; the rest comes back as the
    // next line); false at the end of the data. Items after the 32nd are dropped.
    bool nextLine();

    int count() const { return items; }
    // Item text; "" for an index out of range. Valid until the next line.
    const char* item(int index) const;
    // Case-insensitive comparison; false for an index out of range or a NULL word.
    bool itemIs(int index, const char* word) const;
    // strtol in base 10; 0 out of range.
    long itemInt(int index) const;
    // parseValue; 0 out of range.
    double itemNumber(int index) const;

    // Sequential reading from the cursor (0 after each line).
    int cursor() const { return position; }
    void setCursor(int index) { position = index; }
    // Item at the cursor, cursor advanced; "" past the last item.
    const char* nextItem();
    long nextInt();
    double nextNumber();

private:
    void splitBuffer();

    TnLineReader lines;
    char line[kLineSize] = {};
    char* item_[kMaxItems] = {};
    int items = 0;
    int position = 0;
};
