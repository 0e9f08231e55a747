// Editor start-up of the plug-in.
#include "pitch/effect/TonrakEditorSetup.h"

#include "pitch/effect/TonrakEffect.h"
#include "pitch/effect/TonrakSkinFactory.h"
#include "pitch/framework/TnFileReader.h"
#include "pitch/framework/TnMemoryReader.h"
#include "pitch/framework/TnUtilities.h"
#include "pitch/gui/TnEditor.h"
#include "pitch/gui/TnView.h"

#include <cstdio>
#include <new>

// Loads the skin as a view and hangs an editor holding it on the effect. The skin file in the
// module's directory comes first; the embedded copy is used when that file is absent or gives no
// view. attachTonrakEditor calls the loader, and without a view it leaves the effect as it was.
TnView* loadTonrakSkin(TonrakEffect* effect, const char* directory)
{
    TonrakSkinFactory factory(effect);
    TnView* view = nullptr;
    if (directory != nullptr && directory[0] != '\0')
    {
        char path[1024];
        std::snprintf(path, sizeof path, "%sTonrakSkin.txt", directory);
        TnFileReader file(path);
        if (file.isOpen())
            view = factory.loadSkin(file);
    }
    if (view == nullptr)
    {
        TnMemoryReader embedded("TonrakSkin.txt");
        view = factory.loadSkin(embedded);
    }
    return view;
}

bool attachTonrakEditor(TonrakEffect* effect)
{
    if (effect == nullptr)
        return false;
    char directory[512];
    getModuleDirectory(directory, sizeof directory);
    TnView* view = loadTonrakSkin(effect, directory);
    if (view == nullptr)
        return false;
    // The view belongs to this function until an editor takes it, so a failed allocation has to
    // delete it here.
    auto* editor = new (std::nothrow) TnEditor(effect, view);
    if (editor == nullptr)
    {
        delete view;
        return false;
    }
    effect->setEditor(editor);
    return true;
}
