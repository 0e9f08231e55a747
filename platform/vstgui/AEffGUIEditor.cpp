// Editor base of the GUI kit.
#include "platform/vstgui/AEffGUIEditor.h"

#include "platform/vstgui/CFrame.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* owner) : AEffEditor(owner)
{
    if (owner != nullptr)
    {
        owner->setEditor(this);
    }
}

AEffGUIEditor::~AEffGUIEditor() = default;

bool AEffGUIEditor::getRect(ERect** result)
{
    *result = &rect;
    return true;
}

bool AEffGUIEditor::open(void* parent)
{
    systemWindow = parent;
    return true;
}

void AEffGUIEditor::close()
{
    systemWindow = nullptr;
}

void AEffGUIEditor::idle()
{
    // The frame is null until a subclass has made one, so an idle that arrives before that does
    // nothing.
    if (inIdle || frame == nullptr)
    {
        return;
    }
    inIdle = true;
    frame->idle();
    inIdle = false;
}

void AEffGUIEditor::beginEdit(VstInt32 index)
{
    // The gesture calls are made on AudioEffectX, so a null effect or one of another type fails
    // the cast and the gesture is dropped.
    if (auto* fx = dynamic_cast<AudioEffectX*>(effect))
    {
        fx->beginEdit(index);
    }
}

void AEffGUIEditor::endEdit(VstInt32 index)
{
    if (auto* fx = dynamic_cast<AudioEffectX*>(effect))
    {
        fx->endEdit(index);
    }
}
