// Builds the plug-in's editor from the skin script: "TonrakSkin.txt" beside the module, else the
// embedded copy.
#pragma once

class TnView;
class TonrakEffect;

// The view from the skin file in the directory (ending with '/') when it gives one, else from
// the embedded skin; NULL when neither does.
TnView* loadTonrakSkin(TonrakEffect* effect, const char* directory);
// Attaches a skin editor to the effect (which then reports an editor); false without a skin.
bool attachTonrakEditor(TonrakEffect* effect);
