// The key and scale dialog.
#include "pitch/effect/ScaleDialog.h"

#include "pitch/effect/TonrakEffect.h"

#include <algorithm>

using namespace vorn::win32;

namespace
{
// Converts between a key and scale and the twelve note switches, with a small modal dialog in
// between. runFor reads the switches from the effect, lets recognise preselect a key and scale if
// they changed, runs the dialog and writes the result back only after OK. Meanwhile
// handleInitDialog fills the controls and readChoices turns them into noteFlags and threshold. The
// choice is kept in members, so the next run starts from it.
constexpr const char* kKeys[12] = {"A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#"};
constexpr const char* kScaleNames[ScaleDialog::kScales] = {
    "Major", "Dorian", "Phrygian",   "Lydian",           "Mixolydian",
    "Minor", "Locria", "Pentatonic", "Minor Pentatonic", "Chromatic"};
constexpr bool kMajor[12] = {1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1};
constexpr bool kPentatonic[12] = {1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0};
// The seven modes are one pattern read from different degrees: A minor starts at 9, which switches
// on offsets 0, 2, 3, 5, 7, 8 and 10 from the key.
constexpr int kMajorStart[7] = {0, 2, 4, 5, 7, 9, 11};

constexpr DialogItemTemplate kItems[] = {
    {ScaleDialog::kKeyList, "ComboBox", "", CBS_DROPDOWNLIST | WS_TABSTOP, 10, 10, 35, 150},
    {ScaleDialog::kScaleList, "ComboBox", "", CBS_DROPDOWNLIST | WS_TABSTOP, 50, 10, 80, 150},
    {ScaleDialog::kThresholdBox, "Button", "Set Threshold to Fill Gaps",
     BS_AUTOCHECKBOX | WS_TABSTOP, 10, 30, 120, 10},
    {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 80, 45, 50, 14},
    {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 25, 45, 50, 14},
};
constexpr DialogTemplate kDialog = {"Select Key and Scale",
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                                    140,
                                    65,
                                    "MS Sans Serif",
                                    8,
                                    kItems,
                                    int(sizeof kItems / sizeof kItems[0])};
} // namespace

ScaleDialog::ScaleDialog()
{
    // noteFlags has no initialiser, and runFor compares it before a choice has been made.
    std::fill(noteFlags, noteFlags + 12, true);
    dialogTemplate = kTemplate;
    RegisterDialogTemplate(tnModuleInstance(), kTemplate, &kDialog);
}

void ScaleDialog::scaleFlags(int k, int s, bool flags[12])
{
    const bool* pattern = kMajor;
    int start = 0;
    if (s >= 0 && s <= 6)
        start = kMajorStart[s];
    else if (s == 7 || s == 8)
    {
        pattern = kPentatonic;
        start = s == 8 ? 9 : 0;
    }
    for (int i = 0; i < 12; ++i)
        flags[(k + i) % 12] = s == 9 ? true : pattern[(start + i) % 12];
}

bool ScaleDialog::recognise(const bool flags[12], int& k, int& s)
{
    auto matches = [&](int root, int sc)
    {
        bool f[12];
        scaleFlags(root, sc, f);
        return std::equal(f, f + 12, flags);
    };
    // A mode has the same notes as some major scale, so trying major and pentatonic is enough: A
    // minor comes back as C major, key 3 and scale 0. Without a match k and s stay untouched.
    for (int sc : {0, 7})
        for (int root = 0; root < 12; ++root)
            if (matches(root, sc))
            {
                k = root;
                s = sc;
                return true;
            }
    if (matches(0, 9))
    {
        k = 0;
        s = 9;
        return true;
    }
    return false;
}

INT_PTR ScaleDialog::runFor(TonrakEffect& effect, HWND owner)
{
    bool current[12];
    for (int i = 0; i < 12; ++i)
        current[i] = effect.getParamPlain(TonrakEffect::kNote00 + i) >= 0.5;
    // Recognising only when the switches differ from the last choice keeps a mode picked earlier,
    // which recognise would turn into its relative major.
    if (!std::equal(current, current + 12, noteFlags))
        recognise(current, key, scale);
    const INT_PTR result = run(owner);
    if (result != IDOK)
        return result;
    for (int i = 0; i < 12; ++i)
        effect.setParamPlain(TonrakEffect::kNote00 + i, noteFlags[i] ? 1.0 : 0.0);
    if (thresholdFlag)
        effect.setParamPlain(TonrakEffect::kThreshold, threshold);
    // In MIDI mode the held notes count instead of the switches, so leaving it puts the new scale
    // into effect.
    effect.setParamNormalised(TonrakEffect::kMidiMode, 0.0);
    return result;
}

LRESULT ScaleDialog::handleInitDialog(WPARAM, LPARAM)
{
    centreOnParent();
    keyList = GetDlgItem(hwnd, kKeyList);
    scaleList = GetDlgItem(hwnd, kScaleList);
    thresholdBox = GetDlgItem(hwnd, kThresholdBox);
    // The lists are created without sorting, so a row's index is the key or scale number that
    // readChoices takes back.
    for (const char* k : kKeys)
        SendMessageA(keyList, CB_ADDSTRING, 0, LPARAM(k));
    for (const char* s : kScaleNames)
        SendMessageA(scaleList, CB_ADDSTRING, 0, LPARAM(s));
    SendMessageA(keyList, CB_SETCURSEL, WPARAM(key), 0);
    SendMessageA(scaleList, CB_SETCURSEL, WPARAM(scale), 0);
    SendMessageA(thresholdBox, BM_SETCHECK, thresholdFlag ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

void ScaleDialog::readChoices()
{
    const auto k = SendMessageA(keyList, CB_GETCURSEL, 0, 0);
    const auto s = SendMessageA(scaleList, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives -1 without a selection; the earlier choice then stands.
    if (k < 0 || s < 0 || k >= 12 || s >= kScales)
        return;
    key = int(k);
    scale = int(s);
    scaleFlags(key, scale, noteFlags);
    thresholdFlag = SendMessageA(thresholdBox, BM_GETCHECK, 0, 0) == LRESULT(BST_CHECKED);
    // Half the widest gap between neighbouring notes, in cents: the gap is 200 in the modes, 300
    // in the pentatonics and 100 in the chromatic scale.
    if (thresholdFlag)
        threshold = scale <= 6 ? 100.0 : scale <= 8 ? 150.0 : 50.0;
}

LRESULT ScaleDialog::handleCommand(unsigned id, unsigned, LPARAM)
{
    if (id == IDOK)
    {
        readChoices();
        EndDialog(hwnd, IDOK);
    }
    else if (id == IDCANCEL || id == IDCLOSE)
        EndDialog(hwnd, IDCANCEL);
    return TRUE;
}
