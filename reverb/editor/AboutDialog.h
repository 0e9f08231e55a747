// Content of the About window: a fixed 400 x 240 panel with a logo picture, the maker's name,
// the product name, the version, the notice of rights and an OK button, always in the
// brushed-steel look whatever theme the editor shows.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SteelTheme;

// Message thread only. Owned by the dialog window that shows it.
class AboutDialog : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int width = 400;
    static constexpr int height = 240;
    static constexpr const char* versionText = "1.0.3";

    AboutDialog();
    ~AboutDialog() override;

    // Replaces the product name shown, without a change notification.
    void setProductName(const juce::String& name);

    void paint(juce::Graphics& g) override;
    void resized() override;
    // OK hides the parent (the dialog window), which dismisses and deletes the window.
    void buttonClicked(juce::Button* button) override;

    std::unique_ptr<juce::Drawable> logoDrawable;
    std::unique_ptr<SteelTheme> theme;
    std::unique_ptr<juce::TextButton> okButton;
    std::unique_ptr<juce::Label> versionLabel;
    std::unique_ptr<juce::Label> copyrightLabel;
    std::unique_ptr<juce::Label> makerLabel;
    std::unique_ptr<juce::Label> productNameLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AboutDialog)
};
