// The framework's default theme, "Simplistic dark": dark blue-grey panels, light grey widgets,
// an orange accent and text in the embedded Roboto faces. Its scrollbar buttons draw glyphs of
// the icon typeface.
#pragma once

#include "reverb/themes/BaseTheme.h"

// Supplies a dark look for both the stock JUCE widgets and the framework's own editor parts, all
// through virtual calls. The draw methods paint one piece of a widget into the Graphics they are
// given, with its bounds and state passed as arguments. The get methods return the sizes, fonts
// and colours that layout and painting depend on, so a size and the drawing that fills it have to
// change together. Since the public methods are marked as overrides, a signature that drifts from
// the base stops the build instead of quietly bringing back the base drawing.
class DarkTheme : public BaseTheme
{
public:
    DarkTheme();
    // Components hold only a weak reference to their look-and-feel, so whoever owns the theme must
    // detach it from them before destroying it.
    ~DarkTheme() override;

    // Scrollbars
    bool areScrollbarButtonsVisible() override;
    // buttonDirection is 0 for up, 1 for right, 2 for down and 3 for left, so a vertical bar uses
    // 0 and 2 and a horizontal one 3 and 1.
    void drawScrollbarButton(juce::Graphics& g, juce::ScrollBar& bar, int width, int height,
                             int buttonDirection, bool isScrollbarVertical, bool isMouseOverButton,
                             bool isButtonDown) override;
    // The thumb values are pixels along the bar: y and height when vertical, x and width when
    // horizontal. A thumbSize of 0 means there is no thumb to draw.
    void drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                       bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                       bool isMouseOver, bool isMouseDown) override;
    int getDefaultScrollbarWidth() override;

    // Fonts: the default sans-serif face becomes Roboto Regular or Bold.
    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;

    // Buttons
    void drawButtonBackground(juce::Graphics& g, juce::Button& button,
                              const juce::Colour& backgroundColour, bool isMouseOverButton,
                              bool isButtonDown) override;
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool isMouseOverButton,
                          bool isButtonDown) override;
    // The ticked state arrives as an argument because the component need not be a ToggleButton.
    void drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w,
                     float h, bool ticked, bool isEnabled, bool isMouseOverButton,
                     bool isButtonDown) override;

    // Menus
    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    void drawMenuBarBackground(juce::Graphics& g, int width, int height, bool isMouseOverBar,
                               juce::MenuBarComponent& bar) override;
    int getDefaultMenuBarHeight() override;
    // Item widths are measured with this font in the stock layout, so drawMenuBarItem has to draw
    // with the same one or the text may not fit.
    juce::Font getMenuBarFont(juce::MenuBarComponent& bar, int itemIndex,
                              const juce::String& itemText) override;
    void drawMenuBarItem(juce::Graphics& g, int width, int height, int itemIndex,
                         const juce::String& itemText, bool isMouseOverItem, bool isMenuOpen,
                         bool isMouseOverBar, juce::MenuBarComponent& bar) override;

    // Combo box
    void drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX,
                      int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;

    // Sliders
    void drawLinearSliderBackground(juce::Graphics& g, int x, int y, int width, int height,
                                    float sliderPos, float minSliderPos, float maxSliderPos,
                                    const juce::Slider::SliderStyle style,
                                    juce::Slider& slider) override;
    // The three positions are pixel coordinates, not slider values; the minimum and maximum matter
    // only for the two- and three-value styles.
    void drawLinearSliderThumb(juce::Graphics& g, int x, int y, int width, int height,
                               float sliderPos, float minSliderPos, float maxSliderPos,
                               const juce::Slider::SliderStyle style,
                               juce::Slider& slider) override;
    // Has to agree with the thumb that drawLinearSliderThumb paints: the stock layout keeps this
    // much room at the ends of the track.
    int getSliderThumbRadius(juce::Slider& slider) override;
    // Here sliderPos is a proportion from 0 to 1, unlike in the linear methods. Angles are radians
    // clockwise from the top: from 1.2 pi to 2.8 pi, a position of 0.5 gives 2 pi, straight up.
    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float rotaryStartAngle, float rotaryEndAngle,
                          juce::Slider& slider) override;

    // Windows, groups, tables and toolbars
    void drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                    int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                    bool drawTitleTextOnLeft) override;
    // Close, minimise and maximise become flat icon buttons; other types get none.
    juce::Button* createDocumentWindowButton(int buttonType) override;
    void drawGroupComponentOutline(juce::Graphics& g, int width, int height,
                                   const juce::String& text, const juce::Justification& position,
                                   juce::GroupComponent& group) override;
    void drawTableHeaderBackground(juce::Graphics& g, juce::TableHeaderComponent& header) override;
    // columnFlags is a set of bits, the sort direction among them, so test it with a mask and not
    // by equality.
    void drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent& header,
                               const juce::String& columnName, int columnId, int width, int height,
                               bool isMouseOver, bool isMouseDown, int columnFlags) override;
    void paintToolbarBackground(juce::Graphics& g, int width, int height,
                                juce::Toolbar& toolbar) override;

    // Theme operations
    void drawEditorBackground(juce::Graphics& g, int width, int height) override;
    void drawHeader(juce::Graphics& g, int width, int height, const juce::String& title) override;
    // The top byte is alpha: 0x32 is 50 of 255, about 20 % black.
    juce::Colour getTopShadowColour() override; // 0x32000000
    float getHeaderTitleWidth(const juce::String& title) override;
    float getCurveLineThickness() override; // 1.5
    // Results come back through the two reference arguments; curveColour is a copy, so the
    // caller's colour is untouched.
    void getCurveColours(juce::Colour curveColour, juce::Colour& lineColour,
                         juce::Colour& fillColour) override;

private:
    // The shading gradient of a colour between two rows.
    static juce::ColourGradient shadingGradient(juce::Colour colour, int top, int bottom);

    float toggleTextHeight = 14.0f;
    juce::Font titleFont;
    juce::Path tabShape;
};
