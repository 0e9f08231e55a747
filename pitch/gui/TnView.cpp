// The editor's view: repaint rule, background and footer, mouse routing.
#include "pitch/gui/TnView.h"

#include "pitch/framework/TnEffect.h"
#include "pitch/framework/TnUtilities.h"
#include "pitch/gui/TnImageResource.h"
#include "pitch/gui/TnInputCheck.h"

#include <algorithm>
#include <cstdio>
#include <new>

using namespace vorn::win32;

namespace
{
constexpr const char* kLongNotice = "Copyright (c) 2015 Orvel. All rights reserved.";
constexpr const char* kShortNotice = "(c) 2015 Orvel";
} // namespace

TnView::TnView(TnEffect* effect) : fx(effect) {}

TnView::~TnView()
{
    // Controls hold pointers into the condition pairs and resources: they go first.
    controlList.clear();
    backgroundList.clear();
    conditionList.clear();
    checkList.clear();
    resourceList.clear();
}

void TnView::requestRepaint()
{
    if (!editing.load(std::memory_order_relaxed))
        InvalidateRect(repaintTarget.load(std::memory_order_relaxed), nullptr, FALSE);
}

void TnView::invalidateAll()
{
    redrawAllFlag = true;
    requestRepaint();
}

void TnView::setEditing(bool flag)
{
    editing.store(flag);
    if (!flag)
        requestRepaint();
}

void TnView::showPage(int p)
{
    page = p;
    requestRepaint();
}

TnConditionPair* TnView::findOrAddCondition(const char* checkName, bool negated)
{
    auto* check = static_cast<TnCheck*>(findNamedObject(&checkList, checkName));
    if (check == nullptr)
        return nullptr;
    for (int i = 0; i < conditionList.count(); ++i)
    {
        auto* pair = static_cast<TnConditionPair*>(conditionList.object(i));
        if (pair->check == check && pair->negated == negated)
            return pair;
    }
    auto* pair = new (std::nothrow) TnConditionPair(check, negated);
    if (pair == nullptr || !conditionList.add(pair))
    {
        delete pair;
        return nullptr;
    }
    return pair;
}

int TnView::addBackgroundForAllPages(const TnImageResource* image, const TnCondition& conditions)
{
    int made = 0;
    for (int p = 1; p <= pages; ++p)
    {
        const int frame = image != nullptr && image->frameCount() == pages ? p - 1 : 0;
        if (addBackground(p, image, frame, conditions))
            ++made;
    }
    return made;
}

bool TnView::addBackground(int p, const TnImageResource* image, int frame,
                           const TnCondition& conditions)
{
    auto* record = new (std::nothrow) TnBackground(p, image, frame, conditions);
    if (record == nullptr || !backgroundList.add(record))
    {
        delete record;
        return false;
    }
    return true;
}

void TnView::setSize(int w, int skinHeight, int pageCount)
{
    width = w;
    height = skinHeight + kFooterHeight;
    pages = pageCount;
}

bool TnView::addControl(TnInputCheck* c)
{
    return controlList.add(c);
}

TnInputCheck* TnView::control(int i) const
{
    return i >= 0 && i < controlList.count() ? static_cast<TnInputCheck*>(controlList.object(i))
                                             : nullptr;
}

bool TnView::isShown(const TnInputCheck& c) const
{
    return (c.page == 0 || c.page == page) && c.conditionsHold();
}

const TnBackground* TnView::usableBackground() const
{
    for (int i = 0; i < backgroundList.count(); ++i)
    {
        auto* b = static_cast<const TnBackground*>(backgroundList.object(i));
        if ((b->page == 0 || b->page == page) && b->conditions.holds())
            return b;
    }
    return nullptr;
}

void TnView::drawBackgroundUnderClip(TnCanvas& canvas)
{
    canvas.fill(0, 0, canvas.clipWidth(), canvas.clipHeight(), background);
    if (lastBackground != nullptr && lastBackground->image != nullptr)
        lastBackground->image->drawFramePart(canvas, lastBackground->frame, canvas.clipX(),
                                             canvas.clipY(), canvas.clipWidth(),
                                             canvas.clipHeight(), 0, 0);
}

void TnView::paint(TnCanvas& canvas)
{
    canvas.resetClip();
    const TnBackground* b = usableBackground();
    if (b != lastBackground || redrawAllFlag)
    {
        canvas.fill(0, 0, std::min(canvas.clipWidth(), width),
                    std::min(canvas.clipHeight(), height - kFooterHeight), background);
        if (b != nullptr && b->image != nullptr)
            b->image->drawFrame(canvas, 0, b->frame);
        drawFooter(canvas);
        for (int i = 0; i < controlList.count(); ++i)
            control(i)->invalidate();
        lastBackground = b;
        redrawAllFlag = false;
    }
    for (int i = controlList.count() - 1; i >= 0; --i)
    {
        TnInputCheck* c = control(i);
        if (isShown(*c))
            continue;
        canvas.setClip(c->x, c->y, c->width, c->height);
        c->erase(canvas);
        canvas.resetClip();
    }
    for (int i = 0; i < controlList.count(); ++i)
    {
        TnInputCheck* c = control(i);
        if (!isShown(*c))
            continue;
        canvas.setClip(c->x, c->y, c->width, c->height);
        c->paintIfNeeded(canvas);
        canvas.resetClip();
    }
}

void TnView::redrawAll(TnCanvas& canvas)
{
    canvas.resetClip();
    canvas.fill(0, 0, std::min(canvas.clipWidth(), width),
                std::min(canvas.clipHeight(), height - kFooterHeight), background);
    drawFooter(canvas);
    lastBackground = nullptr;
    for (int i = 0; i < controlList.count(); ++i)
        control(i)->invalidate();
}

void TnView::drawFooter(TnCanvas& canvas)
{
    const int top = height - kFooterHeight;
    canvas.fill(0, top, width, kFooterHeight, TnColour{0, 0, 0, 255});
    char vendor[65] = {}, product[65] = {}, left[128] = {};
    if (fx != nullptr)
    {
        fx->getVendorString(vendor);
        fx->getProductString(product);
    }
    // At most 127 characters; a longer text is cut.
    if (std::snprintf(left, sizeof left, "%s %s", vendor, product) < 0)
        left[0] = 0;

    LOGFONTA lf{};
    lf.lfHeight = kFooterHeight;
    lf.lfWeight = FW_NORMAL;
    lf.lfPitchAndFamily = FF_SWISS;
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ old = canvas.selectObject(font);
    const UINT measure = DT_CALCRECT | DT_SINGLELINE | DT_VCENTER | DT_NOCLIP;
    auto widthOf = [&](const char* text)
    {
        RECT r = canvas.drawTextRect(text, RECT{0, 0, 0, 0}, measure);
        return int(r.right - r.left);
    };
    const int leftWidth = widthOf(left);
    const int longWidth = widthOf(kLongNotice);
    const int shortWidth = widthOf(kShortNotice);
    const int available = width - 4;
    canvas.setTextColour(RGB(127, 127, 127));
    canvas.transparentBackground();
    const RECT area{2, top, 2 + available, top + kFooterHeight};
    if (leftWidth + longWidth < available)
        canvas.drawTextRect(left, area, DT_SINGLELINE | DT_VCENTER);
    const char* notice = longWidth < available    ? kLongNotice
                         : shortWidth < available ? kShortNotice
                                                  : nullptr;
    if (notice != nullptr)
        canvas.drawTextRect(notice, area, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    canvas.selectObject(old);
    DeleteObject(font);
}

TnInputCheck* TnView::controlAt(int px, int py, int* index)
{
    for (int i = 0; i < controlList.count(); ++i)
    {
        TnInputCheck* c = control(i);
        if (c->contains(px, py) && isShown(*c))
        {
            if (index != nullptr)
                *index = i;
            return c;
        }
    }
    return nullptr;
}

TnInputCheck* TnView::target(int px, int py, int* index)
{
    if (TnInputCheck* c = control(captured))
    {
        *index = captured;
        return c;
    }
    return controlAt(px, py, index);
}

template <typename Call> bool TnView::routeDown(int px, int py, Call call)
{
    int index = -1;
    TnInputCheck* c = target(px, py, &index);
    if (c == nullptr || !isShown(*c))
        return false;
    if (!call(*c, px - c->x, py - c->y))
        return false;
    captured = index;
    return true;
}

template <typename Call> bool TnView::routeUp(int px, int py, Call call)
{
    int index = -1;
    TnInputCheck* c = target(px, py, &index);
    if (c == nullptr || !isShown(*c))
        return false;
    if (!call(*c, px - c->x, py - c->y))
        return false;
    captured = -1;
    return true;
}

bool TnView::leftDown(bool shift, bool ctrl, int px, int py)
{
    return routeDown(
        px, py, [&](TnInputCheck& c, int cx, int cy) { return c.leftDown(shift, ctrl, cx, cy); });
}

bool TnView::rightDown(bool shift, bool ctrl, int px, int py)
{
    return routeDown(
        px, py, [&](TnInputCheck& c, int cx, int cy) { return c.rightDown(shift, ctrl, cx, cy); });
}

bool TnView::leftUp(bool shift, bool ctrl, int px, int py)
{
    return routeUp(px, py,
                   [&](TnInputCheck& c, int cx, int cy) { return c.leftUp(shift, ctrl, cx, cy); });
}

bool TnView::rightUp(bool shift, bool ctrl, int px, int py)
{
    return routeUp(px, py,
                   [&](TnInputCheck& c, int cx, int cy) { return c.rightUp(shift, ctrl, cx, cy); });
}

void TnView::mouseMove(bool shift, int px, int py)
{
    int index = -1;
    TnInputCheck* c = target(px, py, &index);
    if (c != nullptr && isShown(*c))
        c->mouseMove(shift, shift, px - c->x, py - c->y);
}

void TnView::captureLost()
{
    if (TnInputCheck* c = control(captured))
    {
        captured = -1;
        c->captureLost();
    }
}

int TnView::cursorAt(int px, int py)
{
    int index = -1;
    TnInputCheck* c = target(px, py, &index);
    if (c == nullptr || !isShown(*c))
        return 1;
    return c->cursorAt(px - c->x, py - c->y);
}
