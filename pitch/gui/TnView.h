// The model of the skin-built editor: size, pages, background, resources, checks, conditions
// and controls; decides what to repaint, paints into the canvas and routes mouse input.
#pragma once

#include "pitch/framework/TnOwningList.h"
#include "pitch/gui/TnCanvas.h"
#include "pitch/gui/TnCondition.h"
#include "pitch/gui/TnEditorView.h"
#include "platform/win32/Win32.h"

#include <atomic>

class TnImageResource;
class TnInputCheck;

// A background image frame for a page (0: every page), shown while its conditions hold.
class TnBackground : public TnRoot
{
public:
    TnBackground(int p, const TnImageResource* i, int f, const TnCondition& c)
        : page(p), image(i), frame(f), conditions(c)
    {
    }
    const char* getName() const override { return ""; }

    int page;
    const TnImageResource* image;
    int frame;
    TnCondition conditions;
};

class TnView : public TnEditorView
{
public:
    static constexpr int kFooterHeight = 12;

    explicit TnView(TnEffect* effect);
    ~TnView() override;
    TnView(const TnView&) = delete;
    TnView& operator=(const TnView&) = delete;

    // Any thread: invalidates the shown window unless a text entry is open.
    virtual void requestRepaint();
    virtual void invalidateAll();
    void setEditing(bool editing) override;
    virtual void showPage(int page);
    virtual int currentPage() const { return page; }

    // Skin building.
    TnConditionPair* findOrAddCondition(const char* checkName, bool negated);
    int addBackgroundForAllPages(const TnImageResource* image, const TnCondition& conditions);
    bool addBackground(int page, const TnImageResource* image, int frame,
                       const TnCondition& conditions);
    void setSize(int width, int skinHeight, int pages);
    void setStartPage(int p) { startPage = p; }
    void setBackgroundColour(TnColour c) { background = c; }
    void setRefreshThrottle(int ms) { throttle = ms; }
    bool addResource(TnRoot* r) { return resourceList.add(r); }
    bool addCheck(TnRoot* c) { return checkList.add(c); }
    bool addControl(TnInputCheck* control);

    // TnEditorView.
    int viewWidth() const override { return width; }
    int viewHeight() const override { return height; }
    TnEffect* effect() const override { return fx; }
    TnEditorWindow* window() const override { return shownIn; }
    void setWindow(TnEditorWindow* w) override { shownIn = w; }
    void showStartPage() override { showPage(startPage); }
    void paint(TnCanvas& canvas) override;
    void redrawAll(TnCanvas& canvas) override;
    bool leftDown(bool shift, bool control, int x, int y) override;
    bool leftUp(bool shift, bool control, int x, int y) override;
    bool rightDown(bool shift, bool control, int x, int y) override;
    bool rightUp(bool shift, bool control, int x, int y) override;
    void mouseMove(bool shift, int x, int y) override;
    void captureLost() override;
    int cursorAt(int x, int y) override;

    // The window that repaint requests reach (set by the editor around open and close).
    void setRepaintTarget(vorn::win32::HWND window) { repaintTarget.store(window); }
    // Fills the clip with the background colour and the last background's frame under it.
    void drawBackgroundUnderClip(TnCanvas& canvas);
    bool isShown(const TnInputCheck& control) const;
    // First shown control under the point, with its index; NULL when none.
    TnInputCheck* controlAt(int x, int y, int* index);

    TnOwningList& resources() { return resourceList; }
    TnOwningList& checks() { return checkList; }
    TnOwningList& controls() { return controlList; }
    TnOwningList& backgrounds() { return backgroundList; }
    TnInputCheck* control(int i) const;
    int pageCount() const { return pages; }
    int startPageNumber() const { return startPage; }
    int refreshThrottle() const { return throttle; }
    TnColour backgroundColour() const { return background; }
    int capturedIndex() const { return captured; }
    bool isEditing() const { return editing.load(); }

private:
    const TnBackground* usableBackground() const;
    void drawFooter(TnCanvas& canvas);
    TnInputCheck* target(int x, int y, int* index);
    template <typename Call> bool routeDown(int x, int y, Call call);
    template <typename Call> bool routeUp(int x, int y, Call call);

    TnEditorWindow* shownIn = nullptr;
    TnOwningList resourceList{32};
    TnOwningList checkList{32};
    TnOwningList conditionList{32};
    TnOwningList controlList{32};
    TnOwningList backgroundList{32};
    TnEffect* fx;
    int width = 0;
    int height = 0;
    int pages = 0;
    int startPage = 1;
    const TnBackground* lastBackground = nullptr;
    int throttle = 40;
    int captured = -1;
    std::atomic<bool> editing{false};
    int page = 1;
    TnColour background{0, 0, 0, 255};
    bool redrawAllFlag = false;
    std::atomic<vorn::win32::HWND> repaintTarget{nullptr};
};
