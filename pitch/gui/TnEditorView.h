// What the editor window and its text entry need of the view they show.
#pragma once

class TnCanvas;
class TnEditorWindow;
class TnEffect;

class TnEditorView
{
public:
    virtual ~TnEditorView() = default;

    virtual int viewWidth() const = 0;
    virtual int viewHeight() const = 0;
    virtual TnEffect* effect() const = 0;
    virtual TnEditorWindow* window() const = 0;
    virtual void setWindow(TnEditorWindow* window) = 0;

    virtual void showStartPage() = 0;
    virtual void setEditing(bool editing) = 0;
    virtual void paint(TnCanvas& canvas) = 0;
    virtual void redrawAll(TnCanvas& canvas) = 0;
    // Window coordinates; true when the control wants the mouse capture (down) or gives it
    // up (up).
    virtual bool leftDown(bool shift, bool control, int x, int y) = 0;
    virtual bool leftUp(bool shift, bool control, int x, int y) = 0;
    virtual bool rightDown(bool shift, bool control, int x, int y) = 0;
    virtual bool rightUp(bool shift, bool control, int x, int y) = 0;
    virtual void mouseMove(bool shift, int x, int y) = 0;
    // The captured control, if any, is told and forgotten.
    virtual void captureLost() = 0;
    // 1 arrow, 2 hand, 3 text beam.
    virtual int cursorAt(int x, int y) = 0;
};
