// The plug-in's own skin controls: note buttons that show and toggle the twelve note switches,
// and the pitch graph with the correction lanes and the recent detected and corrected pitch.
#pragma once

#include "pitch/gui/TnCanvas.h"
#include "pitch/gui/TnInputCheck.h"

class TonrakEffect;

// Base of both note buttons; note 0..11 from A, switched by parameter note + 8.
class TonrakNoteButton : public TnInputCheck
{
public:
    TonrakNoteButton(const TnPlacement& p, TonrakEffect& owner, int note);
    // Held MIDI notes of the pitch class in MIDI mode, else the note's enable flag.
    bool isLit() const;
    bool midiMode() const;
    int cursorAt(int x, int y) override;
    bool leftDown(bool shift, bool control, int x, int y) override;
    bool leftUp(bool shift, bool control, int x, int y) override;
    bool needsRedraw() override;

protected:
    TonrakEffect& tonrak;
    int param;
    int note;
    bool pressed = false;
    int drawnLit = -1;
    bool drawnPressed = false;
};

class TnHlNoteBtn : public TonrakNoteButton
{
public:
    TnHlNoteBtn(const TnPlacement& p, TonrakEffect& owner, int note, const int box[4],
                TnColour cross, TnColour disc, TnColour press);
    void drawBody(TnCanvas& canvas) override;

private:
    int box[4];
    TnColour crossColour, discColour, pressColour;
};

class TnDefNoteBtn : public TonrakNoteButton
{
public:
    TnDefNoteBtn(const TnPlacement& p, TonrakEffect& owner, int note, TnColour frame, TnColour off,
                 TnColour on, TnColour press);
    void drawBody(TnCanvas& canvas) override;

private:
    TnColour frameColour, offColour, onColour, pressColour;
};

class TonrakGraph : public TnInputCheck
{
public:
    TonrakGraph(const TnPlacement& p, TonrakEffect& owner, const TnColour colours[5]);
    bool needsRedraw() override;
    void drawBody(TnCanvas& canvas) override;
    // Row of a pitch class (C at the bottom, B at the top); -1 for no pitch.
    static int rowOf(double pitchClass, int height);

private:
    void drawTrace(TnCanvas& canvas, bool corrected, TnColour colour);
    TonrakEffect& tonrak;
    TnColour background, lanes, edges, detected, corrected;
    int drawnCounter = -1;
};
