// Curve editor: mapping, painting, hit testing and the mouse handling of handles, rubber band
// and read-out.
#include "reverb/editor/CurveEditor.h"

#include "reverb/editor/Axis.h"

#include <climits>
#include <cmath>

namespace
{
// Drawn positions are limited to -2..2; a position that is no number draws at 0.
float limitPosition(float value)
{
    // The NaN test has to come first: a NaN compares false with both limits, so the clamp alone
    // would pass it on into the drawn paths.
    return std::isnan(value) ? 0.0f : juce::jlimit(-2.0f, 2.0f, value);
}

// Each outline is centred on the origin and fits a unit square, so paintHandle can turn it about
// its own centre and scale it straight to the handle's size. Pixel y grows downwards, so the
// triangle's vertex at y = 0.25 is its lower tip.
juce::Path unitShape(int shape)
{
    juce::Path path;
    switch (shape)
    {
    case CurveEditor::Handle::circle:
        path.addEllipse(-0.5f, -0.5f, 1.0f, 1.0f);
        break;
    case CurveEditor::Handle::square:
        path.addRectangle(-0.5f, -0.5f, 1.0f, 1.0f);
        break;
    case CurveEditor::Handle::triangle:
        path.addTriangle(-0.5f, -0.25f, 0.0f, 0.25f, 0.5f, -0.25f);
        break;
    // A bar 1 wide and 0.2 high with a stem 0.2 wide and 0.3 high below it. At size 12 the bar is
    // 12 by 2.4 pixels and the stem 2.4 by 3.6.
    case CurveEditor::Handle::tShape:
        path.startNewSubPath(-0.5f, -0.25f);
        path.lineTo(0.5f, -0.25f);
        path.lineTo(0.5f, -0.05f);
        path.lineTo(0.1f, -0.05f);
        path.lineTo(0.1f, 0.25f);
        path.lineTo(-0.1f, 0.25f);
        path.lineTo(-0.1f, -0.05f);
        path.lineTo(-0.5f, -0.05f);
        path.closeSubPath();
        break;
    // noShape and unknown values give an empty path: no body is drawn, but label and guide lines
    // still are.
    default:
        break;
    }
    return path;
}
} // namespace

CurveEditor::Handle::Handle(float handleX, float handleY, float handleSize, int handleShape,
                            int quarterTurns, juce::Colour handleColour,
                            const juce::String& handleLabel)
    : x(handleX), y(handleY), size(handleSize), shape(handleShape), rotation(quarterTurns),
      colour(handleColour), label(handleLabel)
{
}

CurveEditor::CurveEditor() = default;

CurveEditor::~CurveEditor()
{
    // Drops a repaint that another thread has queued, so no callback reaches a half-destroyed
    // editor. Threads that set curves must have stopped by now.
    cancelPendingUpdate();
}

void CurveEditor::addListener(Listener* listener)
{
    // Null is ignored and a second registration has no effect, so a listener hears each event
    // once.
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere(listener);
}

void CurveEditor::removeListener(Listener* listener)
{
    listeners.removeFirstMatchingValue(listener);
}

void CurveEditor::setCurve(int key, const Curve& curve)
{
    {
        // The lock covers the map change alone and is released before the repaint request, because
        // paint takes the same lock. The request follows the change so that the next paint finds
        // the new curve.
        const juce::ScopedLock lock(curveLock);
        curves.set(key, curve);
    }
    requestRepaint();
}

void CurveEditor::removeCurve(int key)
{
    {
        const juce::ScopedLock lock(curveLock);
        curves.remove(key);
    }
    requestRepaint();
}

Curve CurveEditor::getCurve(int key) const
{
    const juce::ScopedLock lock(curveLock);
    // The returned copy is made before the lock is released, so the caller never shares point data
    // with the map.
    return curves.contains(key) ? curves[key] : Curve();
}

bool CurveEditor::hasCurve(int key) const
{
    // The answer can be out of date as soon as the lock is released, if another thread removes the
    // curve. A caller that wants the data can use getCurve, which tests and copies under one lock.
    const juce::ScopedLock lock(curveLock);
    return curves.contains(key);
}

// Several requests from other threads that arrive before the message loop runs merge into a single
// handleAsyncUpdate.
void CurveEditor::requestRepaint()
{
    // Component::repaint belongs to the message thread; other threads go through its queue.
    if (juce::MessageManager::existsAndIsCurrentThread())
        repaint();
    else
        triggerAsyncUpdate();
}

void CurveEditor::handleAsyncUpdate()
{
    repaint();
}

CurveEditor::Handle CurveEditor::getHandle(int key) const
{
    // The result is a copy; a change to it takes effect only through setHandle.
    return handles.contains(key) ? handles[key] : Handle();
}

void CurveEditor::setHandle(int key, const Handle& handle)
{
    // Unlike setCurve this asks for no repaint, so a caller that changes several handles repaints
    // once at the end.
    handles.set(key, handle);
}

void CurveEditor::removeHandle(int key)
{
    // hoveredHandle and currentHandle may still hold the removed key. That is why the mouse code
    // tests handles.contains before it uses a stored key.
    handles.remove(key);
}

bool CurveEditor::hasHandle(int key) const
{
    return handles.contains(key);
}

// The keys are a snapshot, which lets clearSelection and mouseDrag write handles back while they
// loop. They come in the map's own order, not sorted.
juce::Array<int> CurveEditor::getHandleKeys() const
{
    juce::Array<int> keys;
    for (juce::HashMap<int, Handle>::Iterator it(handles); it.next();)
        keys.add(it.getKey());
    return keys;
}

float CurveEditor::toPixelX(float x) const
{
    // With width 201 and margin 10 the span is 180: x = 0 lands on pixel 11, 0.5 on 101 and 1 on
    // 191. Values outside 0..1 land beyond the margins.
    const float span = static_cast<float>(getWidth()) - 1.0f - 2.0f * xMargin;
    return span * limitPosition(x) + 1.0f + xMargin;
}

float CurveEditor::toPixelY(float y) const
{
    const float span = static_cast<float>(getHeight()) - 1.0f - 2.0f * yMargin;
    // Turned over because pixel y grows downwards. With height 101 and no margin, y = 1 gives
    // pixel 1, 0.25 gives 76 and 0 gives 101.
    return span * (1.0f - limitPosition(y)) + 1.0f + yMargin;
}

float CurveEditor::toValueX(float px) const
{
    const float span = static_cast<float>(getWidth()) - 1.0f - 2.0f * xMargin;
    // Written as a negation so that a zero, negative or NaN span is caught before the division.
    if (!(span > 0.0f))
        return 0.0f;
    // Inverse of toPixelX within 0..1 only: at width 201 and margin 10, pixel 101 gives 90 / 180 =
    // 0.5, while a pixel in the left margin gives 0. A handle drawn outside the range is pulled
    // back into it once dragged.
    return juce::jlimit(0.0f, 1.0f, (px - 1.0f - xMargin) / span);
}

float CurveEditor::toValueY(float py) const
{
    const float span = static_cast<float>(getHeight()) - 1.0f - 2.0f * yMargin;
    if (!(span > 0.0f))
        return 0.0f;
    return juce::jlimit(0.0f, 1.0f, 1.0f - (py - 1.0f - yMargin) / span);
}

juce::Point<float> CurveEditor::toValue(juce::Point<float> pixel) const
{
    return {toValueX(pixel.x), toValueY(pixel.y)};
}

juce::Point<float> CurveEditor::pixelCentre(const Handle& handle) const
{
    // Painting, hit testing and the rubber band share this mapping, so an off-scale handle is
    // found where it is drawn.
    return {toPixelX(handle.x), toPixelY(handle.y)};
}

int CurveEditor::handleAt(juce::Point<float> pixel) const
{
    int best = -1;
    int bestDistance = INT_MAX;
    for (juce::HashMap<int, Handle>::Iterator it(handles); it.next();)
    {
        const auto& handle = it.getValue();
        const auto centre = pixelCentre(handle);
        // The size counts here as half the width, although the handle is drawn only size pixels
        // wide. A handle of size 12 thus reacts up to 12 pixels from its centre on each axis, 6
        // beyond its drawn edge.
        if (std::abs(pixel.x - centre.x) > handle.size ||
            std::abs(pixel.y - centre.y) > handle.size)
            continue;
        // Fractions are cut off, so centres 3.2 and 3.9 pixels away both count as 3 and the one
        // met first is kept.
        const int distance = static_cast<int>(pixel.getDistanceFrom(centre));
        if (distance < bestDistance)
        {
            best = it.getKey();
            bestDistance = distance;
        }
    }
    return best;
}

void CurveEditor::clearSelection()
{
    for (const int key : getHandleKeys())
    {
        auto handle = handles[key];
        handle.selected = false;
        handles.set(key, handle);
    }
}

void CurveEditor::setReadoutText(const juce::String& text)
{
    readoutText = text;
}

void CurveEditor::handleMoved(int, Handle&) {}

void CurveEditor::handleSelected(int) {}

void CurveEditor::handleDoubleClicked(int, Handle&) {}

void CurveEditor::emptyDoubleClicked(juce::Point<float>) {}

void CurveEditor::emptyClicked(juce::Point<float>, const juce::ModifierKeys&) {}

void CurveEditor::getReadoutText(juce::Point<float>, juce::String& text)
{
    // An empty text makes paintReadout draw nothing at all, the crosshair lines included.
    text.clear();
}

void CurveEditor::hideReadout()
{
    // Text and position are left as they are, and the repaint is the caller's task.
    setMouseCursor(juce::MouseCursor::NormalCursor);
    crosshairMode = false;
    readoutVisible = false;
}

void CurveEditor::updateReadout(bool show, juce::Point<float> pixel)
{
    if (!show || !crosshairEnabled)
    {
        hideReadout();
        repaint();
        return;
    }
    // The editor draws its own crosshair in place of the pointer.
    setMouseCursor(juce::MouseCursor::NoCursor);
    crosshairMode = true;
    readoutVisible = true;
    readoutPosition = pixel;
    // Each pass starts empty, so a text from an earlier read-out never shows again.
    readoutText.clear();
    const auto point = toValue(pixel);
    // The same string passes through all listeners, so the one called last, which was added first,
    // has the final word. The default pointerMoved clears it, so a listener that does not override
    // it wipes what earlier ones wrote.
    notifyListeners([&](Listener& l) { l.pointerMoved(*this, point, readoutText); });
    if (readoutText.isEmpty())
        getReadoutText(point, readoutText);
}

void CurveEditor::mouseMove(const juce::MouseEvent& event)
{
    lastPointer = event.position;
    // During a drag the hover mark and the read-out stay as the drag set them.
    if (dragMode != noDrag)
        return;
    const int key = handleAt(event.position);
    // Repaints only when the pointer enters or leaves a handle, not on each move.
    if (key != hoveredHandle)
    {
        hoveredHandle = key;
        repaint();
    }
    updateReadout(event.mods.isAltDown(), event.position);
    if (readoutVisible)
        repaint();
}

void CurveEditor::mouseEnter(const juce::MouseEvent&) {}

void CurveEditor::mouseExit(const juce::MouseEvent&)
{
    // Ends a drag in progress: mouseDrag does nothing more until the next press sets a mode.
    dragMode = noDrag;
    hideReadout();
    repaint();
}

void CurveEditor::mouseDown(const juce::MouseEvent& event)
{
    lastPointer = event.position;
    const auto mods = event.mods;
    const int key = handleAt(event.position);
    // Pressing the handle that is already current skips this block, so the other selected handles
    // stay selected and no selectionChanged is sent.
    if (key != currentHandle)
    {
        currentHandle = key;
        if (handles.contains(key))
        {
            const auto& handle = handles.getReference(key);
            // A plain press on an unselected handle starts a new selection, while Ctrl or Shift
            // adds to the old one. A handle that is already selected keeps its group together.
            if (!handle.selected && handle.selectable && multiSelect && !mods.isCtrlDown() &&
                !mods.isShiftDown())
                clearSelection();
        }
        handleSelected(key);
        notifyListeners([&](Listener& l) { l.selectionChanged(*this, key); });
    }

    // Handle keys must be 0 or above, since -1 stands for no handle.
    if (key >= 0)
    {
        dragMode = handleDrag;
        // A derived editor may have rebuilt its handles when told of the selection.
        if (handles.contains(key))
        {
            auto handle = handles[key];
            handle.selected = handle.selectable && multiSelect;
            notifyListeners([&](Listener& l) { l.handleDragStarted(*this); });
            notifyListeners([&](Listener& l) { l.handleDragged(*this); });
            // Stored after the listeners have run, so this copy replaces any change they made to
            // the same handle.
            handles.set(key, handle);
        }
        hideReadout();
        repaint();
    }
    else if (multiSelect)
    {
        dragMode = rubberBandDrag;
        currentHandle = -1;
        handleSelected(-1);
        // Sent on each press on the background, even if no handle was current before, so listeners
        // must accept a repeated -1.
        notifyListeners([&](Listener& l) { l.selectionChanged(*this, -1); });
        // Cleared after the hook, because a derived editor may rebuild its handles there and mark
        // some as selected again.
        clearSelection();
        bandOrigin = event.position.roundToInt();
        bandRect = {bandOrigin.x, bandOrigin.y, 0, 0};
        hideReadout();
        repaint();
    }
}

void CurveEditor::mouseDrag(const juce::MouseEvent& event)
{
    lastPointer = event.position;
    if (dragMode == handleDrag && handles.contains(currentHandle))
    {
        // No Alt: both coordinates follow; Alt: only y; Alt + Shift: only x.
        const bool alt = event.mods.isAltDown();
        const bool shift = event.mods.isShiftDown();
        auto handle = handles[currentHandle];
        if (!alt || shift)
            handle.x = toValueX(event.position.x);
        if (!(alt && shift))
            handle.y = toValueY(event.position.y);
        // The hook runs before the handle is stored and may replace it entirely; the equaliser
        // editor hands back a handle rebuilt from its band. The store further down keeps whatever
        // the hook left.
        handleMoved(currentHandle, handle);
        notifyListeners([&](Listener& l) { l.handleDragged(*this); });
        handles.set(currentHandle, handle);
        repaint();
    }
    else if (dragMode == rubberBandDrag)
    {
        // Built from two opposite corners, so the drag may go in any direction: from (50, 40) to
        // (20, 60) gives x 20, y 40, width 30, height 20.
        bandRect = juce::Rectangle<int>(bandOrigin, event.position.roundToInt());
        int firstInside = -1;
        for (const int key : getHandleKeys())
        {
            auto handle = handles[key];
            const bool inside = bandRect.contains(pixelCentre(handle).roundToInt());
            // Decided afresh on each move, so a handle is deselected again when the band shrinks
            // away from it.
            handle.selected = inside && handle.selectable;
            if (inside && firstInside < 0)
                firstInside = key;
            handles.set(key, handle);
        }
        // Only the first handle caught becomes current, and it stays so even if the band leaves
        // it. The hook is called after the loop because it may rebuild the handles.
        if (currentHandle == -1 && firstInside >= 0)
        {
            currentHandle = firstInside;
            handleSelected(firstInside);
            notifyListeners([&](Listener& l) { l.selectionChanged(*this, firstInside); });
        }
        repaint();
    }
}

void CurveEditor::mouseUp(const juce::MouseEvent& event)
{
    lastPointer = event.position;
    hideReadout();
    // A rubber band that caught a handle has made it current, so its release reports
    // handleDragEnded and not backgroundClicked.
    if (currentHandle < 0)
    {
        emptyClicked(toValue(event.position), event.mods);
        notifyListeners([&](Listener& l) { l.backgroundClicked(*this); });
    }
    else
    {
        notifyListeners([&](Listener& l) { l.handleDragEnded(*this); });
        repaint();
    }
    // Reset only after the callbacks, so getDragMode still tells them which kind of drag is
    // ending.
    if (dragMode != noDrag)
    {
        dragMode = noDrag;
        repaint();
    }
}

void CurveEditor::mouseDoubleClick(const juce::MouseEvent& event)
{
    // Only the second click of a quick series counts; further ones are ignored.
    if (event.getNumberOfClicks() > 2)
        return;
    if (currentHandle < 0)
    {
        emptyDoubleClicked(toValue(event.position));
        notifyListeners([&](Listener& l) { l.backgroundDoubleClicked(*this); });
    }
    else
    {
        auto handle = getHandle(currentHandle);
        // The hook gets a copy that is not stored back; a hook that wants to change the handle
        // must call setHandle.
        handleDoubleClicked(handleAt(event.position), handle);
        notifyListeners([&](Listener& l) { l.handleDoubleClicked(*this); });
    }
}

void CurveEditor::modifierKeysChanged(const juce::ModifierKeys& modifiers)
{
    // A key change carries no pointer position, so the one saved by the mouse handlers is used.
    // During a drag the crosshair stays off even with Alt held.
    updateReadout(modifiers.isAltDown() && dragMode == noDrag, lastPointer);
}

void CurveEditor::paintHandle(juce::Graphics& g, int key, const Handle& handle)
{
    const auto centre = pixelCentre(handle);
    auto path = unitShape(handle.shape);
    // Turn, scale, then move: moving first would swing the handle around the editor's origin. One
    // quarter turn takes the triangle's tip from (0, 0.25) to (-0.25, 0), so at size 12 it points
    // left, 3 pixels from the centre.
    path.applyTransform(juce::AffineTransform::rotation(static_cast<float>(handle.rotation) *
                                                        juce::MathConstants<float>::halfPi)
                            .scaled(handle.size)
                            .translated(centre));
    if (handle.selected)
    {
        // Stroked before the fill, which covers the inner half of the line and leaves a rim of
        // 1.25 pixels.
        g.setColour(selectionOutlineColour());
        g.strokePath(path, juce::PathStrokeType(2.5f));
    }
    g.setColour(key == hoveredHandle ? handle.colour.brighter(0.5f) : handle.colour);
    g.fillPath(path);

    if (handle.label.isNotEmpty())
    {
        g.setColour(frameworkColour(*this, textColourId));
        g.setFont(juce::Font(std::max(handle.size, 0.1f)));
        g.drawText(handle.label,
                   juce::Rectangle<float>(handle.size, handle.size).withCentre(centre),
                   juce::Justification::centred, false);
    }

    // The dragged handle carries the read-out: below it in the upper half, above it in the
    // lower half.
    if (dragMode == handleDrag && key == currentHandle)
    {
        // Set while painting, which works because paint draws the handles before the read-out. At
        // size 12 a handle at y = 0.8 puts it 32 pixels below the centre, one at 0.3 puts it 24
        // above.
        const float offset = handle.y > 0.5f ? 2.0f * handle.size + 8.0f : -2.0f * handle.size;
        readoutPosition = {centre.x, centre.y + offset};
        readoutVisible = true;
    }
}

void CurveEditor::paintReadout(juce::Graphics& g)
{
    if (!readoutVisible || readoutText.isEmpty())
        return;
    const juce::Font font(13.0f);
    g.setFont(font);
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    const float boxWidth = font.getStringWidthFloat(readoutText) + 2.0f;
    juce::Rectangle<float> box;
    if (crosshairMode)
    {
        // At the top, just right of the pointer, or left of it where it would not fit.
        float x = readoutPosition.x + 2.0f;
        // With width 300, pointer at 280 and a box of 40, the right side would end at 322, so the
        // box starts at 238 instead.
        if (x + boxWidth > width)
            x = readoutPosition.x - 2.0f - boxWidth;
        box = {x, 1.0f, boxWidth, 13.0f};
        g.setColour(readoutColour());
        // Rounded down to whole pixels so that each line fills exactly one row or column and is
        // not blurred over two.
        g.fillRect(juce::Rectangle<float>(0.0f, std::floor(readoutPosition.y), width, 1.0f));
        g.fillRect(juce::Rectangle<float>(std::floor(readoutPosition.x), 0.0f, 1.0f, height));
        g.fillRect(box);
    }
    else
    {
        // Centred on the handle but kept inside the editor. The inner maximum keeps the upper
        // limit from falling below 0 when the text is wider than the editor.
        const float x = juce::jlimit(0.0f, std::max(0.0f, width - boxWidth),
                                     readoutPosition.x - boxWidth / 2.0f);
        box = {x, readoutPosition.y - 6.5f, boxWidth, 13.0f};
        g.setColour(overlayColour().withAlpha(0.5f));
        g.fillRect(box);
    }
    g.setColour(readoutTextColour());
    g.drawText(readoutText, box, juce::Justification::topLeft, false);
}

// Drawn from back to front, so the order of the steps decides what covers what. The handles must
// precede paintReadout, because the dragged one sets the read-out's position.
void CurveEditor::paint(juce::Graphics& g)
{
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());

    g.setColour(frameworkColour(*this, backgroundColourId));
    g.fillRect(g.getClipBounds());

    g.setColour(frameworkColour(*this, gridColourId));
    for (const float x : xAxis != nullptr ? xAxis->getLabelPositions() : xGrid)
    {
        const float px = toPixelX(x);
        g.drawLine(px, 0.0f, px, height, 0.5f);
    }
    for (const float y : yAxis != nullptr ? yAxis->getLabelPositions() : yGrid)
    {
        const float py = toPixelY(y);
        g.drawLine(0.0f, py, width, py, 0.5f);
    }

    if (dragMode == rubberBandDrag)
    {
        g.setColour(overlayColour().withAlpha(0.1f));
        g.fillRect(bandRect);
        g.setColour(overlayColour().withAlpha(0.3f));
        g.drawRect(bandRect, 1);
    }

    // Guide lines get a pass of their own ahead of the curves, so no guide crosses a handle or a
    // curve.
    for (juce::HashMap<int, Handle>::Iterator it(handles); it.next();)
    {
        const auto& handle = it.getValue();
        const auto centre = pixelCentre(handle);
        g.setColour(handle.colour);
        if ((handle.guideFlags & Handle::horizontalGuide) != 0)
            g.drawLine(0.0f, centre.y, width, centre.y, 1.0f);
        if ((handle.guideFlags & Handle::verticalGuide) != 0)
            g.drawLine(centre.x, 0.0f, centre.x, height, 1.0f);
    }

    {
        // Held for the whole pass: another thread may be replacing curves.
        const juce::ScopedLock lock(curveLock);
        for (juce::HashMap<int, Curve>::Iterator it(curves); it.next();)
        {
            const auto& curve = it.getValue();
            if (curve.points.size() < 2)
                continue;
            const float firstY = toPixelY(curve.points.getFirst().y);
            const float lastY = toPixelY(curve.points.getLast().y);
            juce::Path line;
            // The line runs level from the left edge to the first point and from the last point to
            // the right edge, so the margins are not left blank.
            line.startNewSubPath(0.0f, firstY);
            for (const auto& point : curve.points)
                line.lineTo(toPixelX(point.x), toPixelY(point.y));
            line.lineTo(width, lastY);
            if (curve.lineColour.getAlpha() != 0 && curve.lineThickness > 0.0f)
            {
                g.setColour(curve.lineColour);
                g.strokePath(line, juce::PathStrokeType(curve.lineThickness));
            }
            if (curve.fillColour.getAlpha() != 0)
            {
                // Baseline 0 reaches the bottom edge, 1 the top edge.
                const float baseline = std::isnan(curve.fillBaseline)
                                           ? 0.0f
                                           : juce::jlimit(0.0f, 1.0f, curve.fillBaseline);
                // With height 101 and margin 10, baseline 0 maps to 91 and is moved to 101,
                // baseline 1 maps to 11 and is moved to 1, and 0.5 stays at 51.
                const float b = toPixelY(baseline) - (2.0f * baseline - 1.0f) * yMargin;
                juce::Path fill;
                // The outline starts and ends on the baseline, so parts of the curve above it are
                // filled downwards and parts below it upwards.
                fill.startNewSubPath(0.0f, b);
                fill.lineTo(0.0f, firstY);
                for (const auto& point : curve.points)
                    fill.lineTo(toPixelX(point.x), toPixelY(point.y));
                fill.lineTo(width, lastY);
                fill.lineTo(width, b);
                fill.closeSubPath();
                g.setColour(curve.fillColour);
                g.fillPath(fill);
            }
        }
    }

    for (juce::HashMap<int, Handle>::Iterator it(handles); it.next();)
        paintHandle(g, it.getKey(), it.getValue());

    paintReadout(g);

    g.setColour(frameworkColour(*this, outlineColourId));
    g.drawRect(getLocalBounds(), 1);

    // Only a BaseTheme supplies the shadow; under any other look and feel the edges stay plain. It
    // fades out over 6 pixels from the top and from the left edge.
    if (auto* theme = dynamic_cast<BaseTheme*>(&getLookAndFeel()))
    {
        const auto shadow = theme->getTopShadowColour();
        if (shadow.getAlpha() != 0)
        {
            g.setGradientFill(juce::ColourGradient(
                shadow, 0.0f, 0.0f, juce::Colours::transparentBlack, 0.0f, 6.0f, false));
            g.fillRect(juce::Rectangle<float>(0.0f, 0.0f, width, 6.0f));
            g.setGradientFill(juce::ColourGradient(
                shadow, 0.0f, 0.0f, juce::Colours::transparentBlack, 6.0f, 0.0f, false));
            g.fillRect(juce::Rectangle<float>(0.0f, 0.0f, 6.0f, height));
        }
    }
}
