// The editor framework's interactive graph: a grid, curves and draggable handles in normalised
// coordinates, with hover, selection, rubber band, double clicks and a crosshair read-out,
// reported to listeners and to virtual hooks of derived editors.
#pragma once

#include "reverb/editor/Curve.h"
#include "reverb/themes/BaseTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Axis;

// Coordinates are normalised: x from 0 (left) to 1 (right), y from 0 (bottom) to 1 (top),
// mapped to pixels with a margin on each side.
//
// Threads: the handles, the mouse handling and painting belong to the message thread. The
// curves may be set and removed from any thread (a lock guards them); each change asks for a
// repaint, at once on the message thread and through the message loop from other threads.
class CurveEditor : public juce::Component, private juce::AsyncUpdater
{
public:
    enum ColourIds
    {
        backgroundColourId = BaseTheme::curveEditorBackgroundColourId,
        outlineColourId = BaseTheme::curveEditorOutlineColourId,
        gridColourId = BaseTheme::curveEditorGridColourId,
        textColourId = BaseTheme::curveEditorTextColourId
    };

    // The framework's fixed colours: the rubber band and the plain read-out box (overlay), the
    // outline of selected handles, and the crosshair read-out.
    static juce::Colour overlayColour() { return juce::Colours::black; }
    static juce::Colour selectionOutlineColour() { return juce::Colours::orange; }
    static juce::Colour readoutColour() { return juce::Colours::steelblue; }
    static juce::Colour readoutTextColour() { return juce::Colours::white; }

    struct Handle
    {
        enum Shape
        {
            noShape = 0,
            circle = 1,
            square = 2,
            triangle = 3, // tip pointing down before rotation
            tShape = 4
        };
        enum GuideFlags
        {
            horizontalGuide = 0x01,
            verticalGuide = 0x10
        };

        Handle() = default;
        // No guide lines, not selected, not selectable.
        Handle(float handleX, float handleY, float handleSize, int handleShape, int quarterTurns,
               juce::Colour handleColour, const juce::String& handleLabel = {});

        // Normalised position (drawn clamped to -2..2).
        float x = 0.0f;
        float y = 0.0f;
        // Width and height in pixels.
        float size = 0.0f;
        int shape = noShape;
        // Quarter turns clockwise on screen.
        int rotation = 0;
        juce::Colour colour;
        int guideFlags = 0;
        // Drawn inside the handle when not empty.
        juce::String label;
        bool selected = false;
        bool selectable = false;
    };

    // Notifications in the order of the interface; the editor comes first. Called on the
    // message thread, from the last listener added to the first.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void handleDragStarted(CurveEditor&) {}
        virtual void handleDragEnded(CurveEditor&) {}
        virtual void handleDragged(CurveEditor&) {}
        // The current handle's key, -1 for none.
        virtual void selectionChanged(CurveEditor&, int /*index*/) {}
        virtual void handleDoubleClicked(CurveEditor&) {}
        virtual void backgroundDoubleClicked(CurveEditor&) {}
        virtual void backgroundClicked(CurveEditor&) {}
        // While the crosshair shows: the normalised pointer position and the read-out text,
        // which a listener may set.
        virtual void pointerMoved(CurveEditor&, juce::Point<float> /*point*/, juce::String& readout)
        {
            readout.clear();
        }
    };

    static constexpr int noDrag = 0;
    static constexpr int handleDrag = 1;
    static constexpr int rubberBandDrag = 2;

    CurveEditor();
    ~CurveEditor() override;

    // Not owned; a listener must be removed before it is destroyed.
    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    // The curve map. Any thread; a repaint follows.
    void setCurve(int key, const Curve& curve);
    void removeCurve(int key);
    // A copy of the curve (a default curve when absent). Any thread.
    Curve getCurve(int key) const;
    bool hasCurve(int key) const;

    // The handle map; message thread.
    Handle getHandle(int key) const; // a default handle when absent
    void setHandle(int key, const Handle& handle);
    void removeHandle(int key);
    bool hasHandle(int key) const;
    juce::Array<int> getHandleKeys() const;

    // The handle whose square (centre +- size) holds the pixel point; of several, the one whose
    // centre is nearest (whole pixels; on a tie the first found). -1 for none.
    int handleAt(juce::Point<float> pixel) const;
    // Every handle deselected.
    void clearSelection();
    void setReadoutText(const juce::String& text);

    // Normalised <-> pixel mapping for the current size. An editor narrower (or lower) than its
    // margins maps every pixel to 0.
    float toPixelX(float x) const;
    float toPixelY(float y) const;
    float toValueX(float px) const;
    float toValueY(float py) const;

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void modifierKeysChanged(const juce::ModifierKeys& modifiers) override;

    // Pixels on each side.
    float xMargin = 0.0f;
    float yMargin = 0.0f;
    // Normalised grid positions, used when no axis is attached.
    juce::Array<float> xGrid;
    juce::Array<float> yGrid;
    // When set, the axis's label positions replace the grid; not owned.
    Axis* xAxis = nullptr;
    Axis* yAxis = nullptr;
    // Selection of handles and the rubber band.
    bool multiSelect = false;
    // The crosshair read-out while Alt is held.
    bool crosshairEnabled = false;

    int getHoveredHandle() const { return hoveredHandle; }
    int getCurrentHandle() const { return currentHandle; }
    int getDragMode() const { return dragMode; }
    juce::Rectangle<int> getBandRect() const { return bandRect; }
    bool isReadoutVisible() const { return readoutVisible; }
    bool isCrosshairMode() const { return crosshairMode; }
    juce::Point<float> getReadoutPosition() const { return readoutPosition; }
    const juce::String& getCurrentReadoutText() const { return readoutText; }

protected:
    // Hooks for derived editors, called on the message thread; empty here.
    // The current handle was dragged to `handle` (already moved); the editor may change it
    // before it is stored.
    virtual void handleMoved(int index, Handle& handle);
    // A press made `index` the current handle (-1 for none).
    virtual void handleSelected(int index);
    // A double click on the current handle: the key under the pointer and a copy of the
    // current handle.
    virtual void handleDoubleClicked(int index, Handle& handle);
    virtual void emptyDoubleClicked(juce::Point<float> point);
    virtual void emptyClicked(juce::Point<float> point, const juce::ModifierKeys& modifiers);
    // The crosshair's text for a normalised point; empty here.
    virtual void getReadoutText(juce::Point<float> point, juce::String& text);

private:
    // The listeners from the last added to the first; one may remove itself.
    template <typename Callback> void notifyListeners(Callback&& callback)
    {
        for (int i = listeners.size(); --i >= 0;)
            if (i < listeners.size())
                callback(*listeners.getUnchecked(i));
    }
    void handleAsyncUpdate() override;
    void requestRepaint();
    void updateReadout(bool show, juce::Point<float> pixel);
    void hideReadout();
    juce::Point<float> toValue(juce::Point<float> pixel) const;
    juce::Point<float> pixelCentre(const Handle& handle) const;
    void paintHandle(juce::Graphics& g, int key, const Handle& handle);
    void paintReadout(juce::Graphics& g);

    juce::Array<Listener*> listeners;
    juce::HashMap<int, Curve> curves;
    juce::CriticalSection curveLock;
    juce::HashMap<int, Handle> handles;
    int hoveredHandle = -1;
    int currentHandle = -1;
    int dragMode = noDrag;
    juce::Point<int> bandOrigin;
    juce::Rectangle<int> bandRect;
    bool readoutVisible = false;
    bool crosshairMode = false;
    juce::Point<float> readoutPosition;
    juce::String readoutText;
    juce::Point<float> lastPointer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CurveEditor)
};
