// Host parameter: id, display name, unit label, range, decimals and the conversions between
// plain values (in the unit), normalised values (0..1) and texts.
#pragma once

#include "pitch/framework/TnObject.h"

#include <cstddef>

class TnParam : public TnObject
{
public:
    static constexpr int kIdLength = 8;
    static constexpr int kDisplayNameLength = 64;
    static constexpr int kLabelLength = 8;

    // The id serves as the object's name (compared over 8 characters).
    const char* getName() const override { return id; }
    bool nameIs(const char* text) const override;
    void setName(const char* text) override;

    void setDisplayName(const char* text);
    const char* getDisplayName() const { return displayName; }
    void setLabel(const char* text);
    const char* getLabel() const { return label; }
    int getDecimals() const { return decimals; }

    // current = x, clamped to 0..1 (NaN gives 0).
    virtual void setNormalised(double x);
    virtual void setDefault(double plain);
    virtual double getNormalised() const;
    virtual void setDecimals(int n);
    virtual bool canSetFromText() const;
    // Bytes the parameter takes in a program record.
    virtual int storedSize() const;

    // A field is the parameter's storedSize bytes inside a program record: one raw
    // little-endian double with the normalised value, unaligned.
    virtual double storedNormalised(const unsigned char* field) const;
    virtual double storedQuantised(const unsigned char* field) const;
    virtual double storedPlain(const unsigned char* field) const;
    // Value text with the decimals; always terminated when size > 0.
    virtual void valueText(const unsigned char* field, char* buffer, std::size_t size) const;
    // Value text, then a blank and the label when there is one.
    virtual void valueTextWithLabel(const unsigned char* field, char* buffer,
                                    std::size_t size) const;
    // Writes x clamped to 0..1 (NaN gives 0).
    virtual void storeNormalised(unsigned char* field, double x) const;
    virtual void storePlain(unsigned char* field, double plain) const;
    virtual void storeText(unsigned char* field, const char* text) const;
    virtual void storeCurrent(unsigned char* field) const;

    virtual double toPlain(double x) const = 0;
    // Normalised value of a plain value, in 0..1; NaN gives 0.
    virtual double toNormalised(double plain) const = 0;
    virtual double quantise(double x) const;

    static double readDouble(const unsigned char* field);
    static void writeDouble(unsigned char* field, double value);

protected:
    TnParam() = default;

private:
    char id[kIdLength + 1] = {};
    char displayName[kDisplayNameLength + 1] = {};
    char label[kLabelLength + 1] = {};
    int decimals = 0;
    double current = 0.0;
};
