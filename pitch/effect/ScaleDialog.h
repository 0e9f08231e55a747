// The key and scale dialog: turns a choice of key and scale into the twelve note switches and,
// optionally, the correction threshold. One per effect; GUI thread.
#pragma once

#include "pitch/gui/TnDialog.h"

class TonrakEffect;

class ScaleDialog : public TnDialog
{
public:
    static constexpr int kTemplate = 101;
    static constexpr int kKeyList = 1001;
    static constexpr int kScaleList = 1002;
    static constexpr int kThresholdBox = 1003;
    static constexpr int kScales = 10;

    // Registers the dialog template with the window layer (once per process).
    ScaleDialog();

    // Recognises key and scale from the note switches, shows the dialog over the owner (NULL:
    // centred on the screen) and applies the choice after OK. The dialog's end code.
    vorn::win32::INT_PTR runFor(TonrakEffect& effect, HWND owner);

    // The twelve flags (from A) of a scale laid out from a key.
    static void scaleFlags(int key, int scale, bool flags[12]);
    // Key and scale of a set of flags (major, major pentatonic or chromatic); false otherwise.
    static bool recognise(const bool flags[12], int& key, int& scale);

    LRESULT handleInitDialog(WPARAM focus, LPARAM param) override;
    LRESULT handleCommand(unsigned id, unsigned code, LPARAM control) override;

    int key = 0;
    int scale = 0;
    bool noteFlags[12];
    bool thresholdFlag = true;
    double threshold = 100.0;

private:
    void readChoices();
    HWND keyList = nullptr;
    HWND scaleList = nullptr;
    HWND thresholdBox = nullptr;
};
