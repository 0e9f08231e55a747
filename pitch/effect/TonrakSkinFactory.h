// The plug-in's control factory: its own note buttons and pitch graph, then the framework's.
#pragma once

#include "pitch/gui/TnSkin.h"

class TonrakEffect;

class TonrakSkinFactory : public TnSkinFactory
{
public:
    explicit TonrakSkinFactory(TonrakEffect* effect);
    TnInputCheck* createControl(const TnPlacement& placement, TnTokenizer& line) override;

private:
    TonrakEffect* tonrak;
};
