// The skin interpreter: reads a skin script into a TnView with its size, pages, background,
// resources, checks, conditions and controls; image loaders and fonts installed from memory.
#pragma once

#include "pitch/gui/TnCanvas.h"
#include "pitch/gui/TnInputCheck.h"
#include "pitch/gui/TnPixelImage.h"
#include "pitch/gui/TnResource.h"

#include <memory>

class TnEffect;
class TnFontResource;
class TnImageResource;
class TnReader;
class TnTokenizer;
class TnView;

class TnColourResource : public TnResource
{
public:
    explicit TnColourResource(TnColour c) : value(c) {}
    const char* getClassName() const override { return "TnColourResource"; }
    TnColour colour() const { return value; }

private:
    TnColour value;
};

// Value sources that an effect may offer to skin controls (by name).
class TnDoubleSource : public TnObject
{
public:
    TnDoubleSource(const char* newName, const double* v) : value(v) { setName(newName); }
    const char* getClassName() const override { return "double"; }
    const double* value;
};

class TnInt32Source : public TnObject
{
public:
    TnInt32Source(const char* newName, const int32_t* v) : value(v) { setName(newName); }
    const char* getClassName() const override { return "int32_t"; }
    const int32_t* value;
};

// A ring of entries (first lower, first upper, second lower, second upper) for wave displays.
class TnHistory : public TnObject
{
public:
    const char* getClassName() const override { return "TnHistory"; }
    virtual int length() const = 0;
    virtual int writePosition() const = 0;
    virtual unsigned changeCounter() const = 0;
    // Entry k (0..length - 1) as four values.
    virtual void entry(int k, double& lower1, double& upper1, double& lower2,
                       double& upper2) const = 0;
};

class TnSkinFactory
{
public:
    TnSkinFactory(TnEffect* effect, TnView* view = nullptr) : fx(effect), building(view) {}
    virtual ~TnSkinFactory() = default;

    // The cursor stands on the type name; the new control or NULL.
    virtual TnInputCheck* createControl(const TnPlacement& placement, TnTokenizer& line);
    // The cursor stands on the type; the new resource (unnamed) or NULL.
    virtual TnResource* createResource(TnTokenizer& line);

    // Lookups in the view being built (NULL for "Null" in any case, a missing name or another
    // class).
    const TnImageResource* findImage(const char* name) const;
    const TnColourResource* findColour(const char* name) const;
    const TnFontResource* findFont(const char* name) const;
    const double* findDoubleSource(const char* name) const;
    const int32_t* findInt32Source(const char* name) const;
    const TnHistory* findHistorySource(const char* name) const;
    int findCommand(const char* name) const;

    // A new view for the effect, or NULL when the script has no valid size or page count.
    TnView* loadSkin(TnReader& reader);

    TnEffect* effect() const { return fx; }
    TnView* view() const { return building; }

protected:
    TnEffect* fx;
    TnView* building;
};

// Named data decoded as PNG; NULL unless the image decodes with a positive size.
std::unique_ptr<TnPixelImage> loadImageResource(const char* name);
std::unique_ptr<TnPixelImage> loadImageFile(const char* path);
// Installs the font data under the name; true when the fonts were added.
bool installFont(const char* name, const char* dataName);
// Module unload: removes every installed font.
void removeFonts();
