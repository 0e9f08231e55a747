// A text button that paints a picture (a black SVG drawable, recoloured) or icon-font glyphs
// in place of its text.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Message thread only. The text stays set (for accessibility and tooltips) but is not painted.
class IconButton : public juce::TextButton
{
public:
    static constexpr int backgroundStyle = 0; // button background and icon
    static constexpr int flatStyle = 2;       // no background; icon shaded on hover and press

    // The component name; no tooltip.
    explicit IconButton(const juce::String& buttonName);
    ~IconButton() override;

    // Takes ownership of the picture (drawn black-to-colour); the one held before is deleted.
    void setDrawable(std::unique_ptr<juce::Drawable> newDrawable);
    // Glyphs drawn with the icon typeface when there is no drawable.
    void setIconText(const juce::String& glyphs);
    void setFlatStyle();

    // Width of the icon at the given height: from the drawable's proportions, else from the
    // glyphs' width on the icon typeface, else 0.
    int getIconWidthForHeight(int height) const;

    void paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    // Part of the button height kept free above and below the icon.
    float insetProportion = 0.25f;

    const juce::Drawable* getDrawable() const { return drawable.get(); }
    int getIconStyle() const { return iconStyle; }

private:
    std::unique_ptr<juce::Drawable> drawable;
    juce::String iconText;
    int iconStyle = backgroundStyle;
};
