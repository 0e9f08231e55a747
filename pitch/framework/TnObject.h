// Named framework object: a name of at most 35 characters and a class-name query.
#pragma once

#include "pitch/framework/TnRoot.h"

class TnObject : public TnRoot
{
public:
    static constexpr int kNameLength = 35;

    ~TnObject() override = default;

    const char* getName() const override { return name; }

    // True when the first 35 characters equal the given name (case-sensitive).
    bool nameIs(const char* text) const override;

    // The class's fixed name, such as "TnRangeParam"; a static text.
    virtual const char* getClassName() const = 0;

    // Copies at most 35 characters of the text; NULL gives an empty name.
    virtual void setName(const char* text);

    // True when getClassName equals the text exactly.
    virtual bool classIs(const char* className) const;

    // nameIs and classIs both true.
    virtual bool is(const char* text, const char* className) const;

protected:
    TnObject() = default;
    TnObject(const TnObject&) = default;
    TnObject& operator=(const TnObject&) = default;

private:
    char name[kNameLength + 1] = {};
};

// Copies at most maxChars characters of text into a zeroed field of maxChars + 1 bytes.
void tnCopyField(char* field, int maxChars, const char* text);
