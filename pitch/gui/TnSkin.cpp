// Skin script interpreter, resources and image loaders.
#include "pitch/gui/TnSkin.h"

#include "pitch/framework/TnDataBlock.h"
#include "pitch/framework/TnEffect.h"
#include "pitch/framework/TnEffectCommand.h"
#include "pitch/framework/TnResources.h"
#include "pitch/framework/TnTokenizer.h"
#include "pitch/framework/TnUtilities.h"
#include "pitch/gui/TnFontResource.h"
#include "pitch/gui/TnImageResource.h"
#include "pitch/gui/TnPngDecoder.h"
#include "pitch/gui/TnView.h"
#include "pitch/gui/TnWinFace.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

namespace
{
// Builds a TnView from a line-based skin script and supplies the image and font loading that the
// script needs. loadSkin reads one line at a time, picks a branch by the first item and adds the
// resulting resource, check, background or control to the view. While it runs, building points at
// that view, so the find methods resolve names against what earlier lines have added; a resource
// must therefore be defined before the line that uses it. Lines with too few items or unusable
// values are mostly skipped without ending the load, and the finished view is handed over only if
// its size and page count are valid.
bool isNull(const char* name)
{
    return name == nullptr || strcasecmp(name, "Null") == 0;
}

// Turns missing or empty input, a failed decode and an image without area all into null, so
// callers have a single failure case to test.
std::unique_ptr<TnPixelImage> decodeImage(const unsigned char* bytes, std::size_t size)
{
    if (bytes == nullptr || size == 0)
        return nullptr;
    auto image = TnPngDecoder::decode(bytes, size);
    if (!image || image->width <= 0 || image->height <= 0)
        return nullptr;
    return image;
}

// Keeps the low eight bits instead of clamping: 300 becomes 44 and -1 becomes 255.
uint8_t lowByte(long v)
{
    return static_cast<uint8_t>(v & 0xff);
}
} // namespace

std::unique_ptr<TnPixelImage> loadImageResource(const char* name)
{
    TnDataBlock block;
    if (!loadResourceData(name, block))
        return nullptr;
    return decodeImage(block.data(), block.size());
}

std::unique_ptr<TnPixelImage> loadImageFile(const char* path)
{
    std::size_t size = 0;
    unsigned char* bytes = readWholeFile(path, size);
    auto image = decodeImage(bytes, size);
    // The file buffer belongs to this function and is released whether or not decoding worked;
    // delete[] accepts null.
    delete[] bytes;
    return image;
}

bool installFont(const char* name, const char* dataName)
{
    TnDataBlock block;
    if (!loadResourceData(dataName, block))
        return false;
    // Receives the number of fonts installed. Windows keeps its own copy of the font data, so
    // block may be destroyed on return, while the handle is registered under the given name
    // because it is needed to remove the font later.
    vorn::win32::DWORD count = 1;
    vorn::win32::HANDLE fonts = vorn::win32::AddFontMemResourceEx(
        const_cast<unsigned char*>(block.data()), static_cast<vorn::win32::DWORD>(block.size()),
        nullptr, &count);
    if (fonts == nullptr)
        return false;
    registerWinFace(name, fonts);
    return true;
}

void removeFonts()
{
    removeWinFaces();
}

// ---- Lookups ----------------------------------------------------------------------------------

namespace
{
// Looks up by name first and checks the class afterwards. An object of another class under the
// same name gives null, which is what makes the static_casts in the callers valid.
const TnObject* findOfClass(TnList* list, const char* name, const char* className)
{
    if (list == nullptr || isNull(name))
        return nullptr;
    auto* found = static_cast<TnObject*>(findNamedObject(list, name));
    return found != nullptr && found->classIs(className) ? found : nullptr;
}
} // namespace

// Finds images only while building is set, that is, during loadSkin; otherwise the list is null
// and so is the result.
const TnImageResource* TnSkinFactory::findImage(const char* name) const
{
    return static_cast<const TnImageResource*>(
        findOfClass(building ? &building->resources() : nullptr, name, "TnImageResource"));
}

const TnColourResource* TnSkinFactory::findColour(const char* name) const
{
    return static_cast<const TnColourResource*>(
        findOfClass(building ? &building->resources() : nullptr, name, "TnColourResource"));
}

const TnFontResource* TnSkinFactory::findFont(const char* name) const
{
    return static_cast<const TnFontResource*>(
        findOfClass(building ? &building->resources() : nullptr, name, "TnFontResource"));
}

// Returns the source's own value pointer, not a copy of the number, so a reader sees later
// changes.
const double* TnSkinFactory::findDoubleSource(const char* name) const
{
    auto* s = static_cast<const TnDoubleSource*>(
        findOfClass(fx ? &fx->valueSourceList() : nullptr, name, "double"));
    return s != nullptr ? s->value : nullptr;
}

const int32_t* TnSkinFactory::findInt32Source(const char* name) const
{
    auto* s = static_cast<const TnInt32Source*>(
        findOfClass(fx ? &fx->valueSourceList() : nullptr, name, "int32_t"));
    return s != nullptr ? s->value : nullptr;
}

const TnHistory* TnSkinFactory::findHistorySource(const char* name) const
{
    return static_cast<const TnHistory*>(
        findOfClass(fx ? &fx->valueSourceList() : nullptr, name, "TnHistory"));
}

// Gives the position of the first command with this name, or -1 without an effect, a name or a
// match. The index refers to the command list's current order.
int TnSkinFactory::findCommand(const char* name) const
{
    if (fx == nullptr || name == nullptr)
        return -1;
    TnOwningList& commands = fx->commandList();
    for (int i = 0; i < commands.count(); ++i)
        if (commands.object(i) != nullptr && commands.object(i)->nameIs(name))
            return i;
    return -1;
}

// ---- Resources --------------------------------------------------------------------------------

TnResource* TnSkinFactory::createResource(TnTokenizer& line)
{
    // The caller leaves the cursor on the type word, and left counts that word too. For
    // "AddResource Logo PngFile a.png 10 20 4" the cursor is 2 and the line has 7 items, so left
    // is 5, just enough for an image.
    const int at = line.cursor();
    const int left = line.count() - at; // items from the type on
    if (line.itemIs(at, "PngFile") || line.itemIs(at, "PngResource"))
    {
        if (left < 5)
            return nullptr;
        const bool file = line.itemIs(at, "PngFile");
        line.nextItem();
        const char* name = line.nextItem();
        // Declarators are evaluated from left to right, so the items are read as frame width,
        // frame height and frame count.
        const long fw = line.nextInt(), fh = line.nextInt(), frames = line.nextInt();
        std::unique_ptr<TnPixelImage> image;
        if (file)
        {
            // The directory is limited to 512 of the 1024 bytes, which leaves room for the file
            // name; snprintf cuts whatever does not fit.
            char path[1024];
            getModuleDirectory(path, 512);
            const std::size_t used = std::strlen(path);
            std::snprintf(path + used, sizeof path - used, "%s", name);
            image = loadImageFile(path);
        }
        else
            image = loadImageResource(name);
        // The upper bounds also keep the later narrowing from long to int lossless.
        if (!image || fw <= 0 || fh <= 0 || frames <= 0 || fw > 65536 || fh > 65536 ||
            frames > 65536)
            return nullptr;
        return new (std::nothrow) TnImageResource(std::move(image), int(fw), int(fh), int(frames));
    }
    if (line.itemIs(at, "RGBColour"))
    {
        if (left < 4)
            return nullptr;
        line.nextItem();
        TnColour c;
        c.red = lowByte(line.nextInt());
        c.green = lowByte(line.nextInt());
        c.blue = lowByte(line.nextInt());
        c.alpha = 255;
        return new (std::nothrow) TnColourResource(c);
    }
    if (line.itemIs(at, "RGBAColour"))
    {
        if (left < 5)
            return nullptr;
        line.nextItem();
        TnColour c;
        c.red = lowByte(line.nextInt());
        c.green = lowByte(line.nextInt());
        c.blue = lowByte(line.nextInt());
        c.alpha = lowByte(line.nextInt());
        return new (std::nothrow) TnColourResource(c);
    }
    if (line.itemIs(at, "DefFont"))
    {
        if (left < 3)
            return nullptr;
        line.nextItem();
        const long size = line.nextInt();
        // The colour must already exist in the view, so its line has to come before the font's.
        // The size is read before it because both calls advance the same cursor.
        const TnColourResource* colour = findColour(line.nextItem());
        // The face is optional: left is 3 for type, size and colour alone, and 4 or more when a
        // face follows.
        const char* face = left >= 4 ? line.nextItem() : nullptr;
        if (colour == nullptr || size <= 0 || size > 1000)
            return nullptr;
        return new (std::nothrow) TnFontResource(int(size), colour->colour(), face);
    }
    return nullptr;
}

// ---- Script -----------------------------------------------------------------------------------

TnView* TnSkinFactory::loadSkin(TnReader& reader)
{
    auto* view = new (std::nothrow) TnView(fx);
    if (view == nullptr)
        return nullptr;
    // Has to be set before the first line is read, since createResource and the branches below
    // look resources up through it.
    building = view;
    TnTokenizer line(&reader);
    // Holds the conditions in force for the lines that follow. Condition replaces them,
    // ConditionElse flips their sense and EndCondition clears them, so blocks do not nest.
    TnCondition current;
    while (line.nextLine())
    {
        const int n = line.count();
        if (n < 1)
            continue;
        auto is = [&](const char* word) { return line.itemIs(0, word); };
        if (is("Init"))
        {
            if (n >= 4)
            {
                // A rejected size is replaced by zero width and zero pages, which fails the check
                // at the end unless a later Init line gives valid values.
                const long w = line.itemInt(1), h = line.itemInt(2), pages = line.itemInt(3);
                // Sizes the window layer can hold; anything else leaves no editor.
                if (w > 0 && w <= 16384 && h > 0 && h <= 16384 - TnView::kFooterHeight &&
                    pages > 0 && pages <= 1000)
                    view->setSize(int(w), int(h), int(pages));
                else
                    view->setSize(0, -TnView::kFooterHeight, 0);
            }
        }
        else if (is("BackgroundMap"))
        {
            if (n >= 2 && !isNull(line.item(1)))
                if (const TnImageResource* image = findImage(line.item(1)))
                    view->addBackgroundForAllPages(image, current);
        }
        else if (is("BackgroundCol"))
        {
            if (n >= 4)
            {
                // Components outside 0 to 255 drop the whole line here, whereas colour resources
                // wrap such values through lowByte.
                const long r = line.itemInt(1), g = line.itemInt(2), b = line.itemInt(3);
                if (r >= 0 && r <= 255 && g >= 0 && g <= 255 && b >= 0 && b <= 255)
                    view->setBackgroundColour(TnColour{uint8_t(r), uint8_t(g), uint8_t(b), 255});
            }
        }
        else if (is("BackgroundImage"))
        {
            if (n >= 4)
            {
                // Frames count from 1 in the script and from 0 in the view, so frame 3 is passed
                // as 2. Page 0 is accepted, and the page is not compared with the view's page
                // count here.
                const long p = line.itemInt(1), frame = line.itemInt(3);
                const TnImageResource* image = findImage(line.item(2));
                if (p >= 0 && frame >= 1 && frame <= 65536 && p <= 1000 && image != nullptr)
                    view->addBackground(int(p), image, int(frame - 1), current);
            }
        }
        else if (is("StartPage"))
        {
            if (n >= 2)
            {
                // The limit is the page count at this moment, so Init has to come before
                // StartPage. The number is passed on counting from 1.
                const long p = line.itemInt(1);
                if (p >= 1 && p <= view->pageCount())
                    view->setStartPage(int(p));
            }
        }
        else if (is("RefreshThrottleMs"))
        {
            if (n >= 2)
            {
                // Clamps instead of rejecting: -5 becomes 0 and 250000 becomes 100000.
                const long ms = line.itemInt(1);
                view->setRefreshThrottle(ms < 0 ? 0 : ms > 100000 ? 100000 : int(ms));
            }
        }
        else if (is("Condition"))
        {
            if (n >= 2)
            {
                current.clear();
                for (int i = 1; i < n; ++i)
                {
                    bool negated = false;
                    // Not applies only to the next item: "Condition A Not B" adds A as it is and B
                    // negated. A Not at the end of the line has nothing to negate and is taken as
                    // a condition name.
                    if (line.itemIs(i, "Not") && i + 1 < n)
                    {
                        negated = true;
                        ++i;
                    }
                    if (TnConditionPair* pair = view->findOrAddCondition(line.item(i), negated))
                        current.add(pair);
                }
            }
        }
        else if (is("ConditionElse"))
            current.elseFlag = !current.elseFlag;
        else if (is("EndCondition"))
            current.clear();
        else if (is("AddCheck"))
        {
            // Stays null for an unknown kind, too few items, an unknown parameter or a bad
            // operator, and the line then adds nothing.
            TnCheck* check = nullptr;
            if (n >= 6 && line.itemIs(2, "Param"))
            {
                const int index = fx ? fx->findParameter(line.item(3)) : -1;
                const int op = parseOperator(line.item(4));
                if (index >= 0 && op >= 0)
                    check =
                        new (std::nothrow) TnParamCheck(fx, index, op, parseValue(line.item(5)));
            }
            else if (n >= 7 && line.itemIs(2, "InOut"))
            {
                const int inOp = parseOperator(line.item(3)), outOp = parseOperator(line.item(5));
                if (inOp >= 0 && outOp >= 0)
                    check = new (std::nothrow)
                        TnInOutCheck(fx, inOp, int(line.itemInt(4)), outOp, int(line.itemInt(6)));
            }
            else if (n >= 6 && line.itemIs(2, "Date"))
            {
                const int op = parseOperator(line.item(3));
                if (op >= 0)
                    check = new (std::nothrow)
                        TnDateCheck(op, int(line.itemInt(4)), int(line.itemInt(5)));
            }
            if (check != nullptr)
            {
                // The name is set before the view takes the check. If addCheck refuses it,
                // ownership stays here and it must be deleted.
                check->setName(line.item(1));
                if (!view->addCheck(check))
                    delete check;
            }
        }
        else if (is("AddResource"))
        {
            if (n >= 2)
            {
                // Item 1 is the resource's own name, so createResource starts at the type in item
                // 2.
                line.setCursor(2);
                if (TnResource* r = createResource(line))
                {
                    r->setName(line.item(1));
                    if (!view->addResource(r))
                        delete r;
                }
            }
        }
        else if (is("AddControl") || is("AddNameCtl"))
        {
            const bool named = is("AddNameCtl");
            // AddNameCtl carries a name in item 1, which moves the page and the four placement
            // values along by one. In "AddControl 1 10 20 64 64 Knob" first is 1, so the control
            // type is item 6.
            const int first = named ? 2 : 1;
            if (n >= first + 5)
            {
                TnPlacement p;
                p.page = int(line.itemInt(first));
                p.x = int(line.itemInt(first + 1));
                p.y = int(line.itemInt(first + 2));
                p.width = int(line.itemInt(first + 3));
                p.height = int(line.itemInt(first + 4));
                // Points at the local set, which later lines change and which ends with this
                // function; a control needs its own copy of whatever it uses afterwards.
                p.conditions = &current;
                p.effect = fx;
                p.view = view;
                line.setCursor(first + 5);
                // Controls draw into a canvas of at most the window layer's size.
                const bool sane = p.width >= 0 && p.height >= 0 && p.width <= 16384 &&
                                  p.height <= 16384 && p.x > -16384 && p.x < 16384 &&
                                  p.y > -16384 && p.y < 16384;
                // At least one item must remain after the placement to tell createControl what to
                // build.
                TnInputCheck* control =
                    sane && line.cursor() < n ? createControl(p, line) : nullptr;
                if (control != nullptr)
                {
                    if (named)
                        control->setName(line.item(1));
                    if (!view->addControl(control))
                        delete control;
                }
            }
        }
        else if (is("InstallTTF"))
        {
            // The font is installed for the process and not for this view, so it stays until
            // removeFonts even if the load fails. A failed install does not stop the script.
            if (n >= 3)
                installFont(line.item(1), line.item(2));
        }
    }
    // Cleared before both exits, so that no later lookup reaches a view that was deleted or now
    // belongs to the caller.
    building = nullptr;
    // Catches scripts without a usable Init line. The footer is subtracted because the view's
    // height includes it, and the page area itself must be at least one pixel high.
    if (view->viewWidth() < 1 || view->viewHeight() - TnView::kFooterHeight < 1 ||
        view->pageCount() < 1)
    {
        delete view;
        return nullptr;
    }
    return view;
}
