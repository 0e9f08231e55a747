// About panel: fixed layout, steel look-and-feel of its own.
#include "reverb/editor/AboutDialog.h"

#include "reverb/themes/EmbeddedFonts.h"
#include "reverb/themes/SteelTheme.h"

#include "EditorResources.h"

namespace
{
// Shared by the button's off and on colours, so its background keeps one base colour in both
// states.
const juce::Colour okButtonColour(0xffffda73);

// The names are set in the Windows face "Segoe UI". A system without it gives JUCE an empty
// typeface that borrows another face's regular glyphs with the whole height above the baseline
// (descenders cut, never bold), so the embedded Roboto face of the same style stands in.
juce::Font nameFont(const juce::String& style, float height)
{
    static const juce::String face("Segoe UI");
    // Three sources are tried in turn: the installed face, the embedded one, then JUCE's default
    // font. Any style other than "Bold" counts as regular in the two fallbacks.
    if (juce::Font::findAllTypefaceNames().contains(face))
        return juce::Font(face, style, height);
    // A null typeface falls through to the default font. A font built from a typeface starts at
    // JUCE's default height, so withHeight has to set the requested one.
    if (const auto typeface = EmbeddedFonts::createTextTypeface(style == "Bold"))
        return juce::Font(typeface).withHeight(height);
    return juce::Font(height, style == "Bold" ? juce::Font::bold : juce::Font::plain);
}

// The caller owns the returned label; owner only keeps a plain pointer to it as a child, which the
// label's own destructor removes.
std::unique_ptr<juce::Label> makeLabel(juce::Component& owner, const char* name,
                                       const juce::String& text, const juce::Font& font,
                                       juce::Justification justification)
{
    auto label = std::make_unique<juce::Label>(name, text);
    owner.addAndMakeVisible(*label);
    label->setEditable(false, false, false);
    label->setFont(font);
    label->setJustificationType(justification);
    // Colours of the editor a label would open for editing; the text colour is the theme's.
    label->setColour(juce::TextEditor::textColourId, juce::Colours::black);
    label->setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    return label;
}
} // namespace

// The order matters: setSize calls resized at once, and resized dereferences the button and all
// four labels, so these must exist before it.
AboutDialog::AboutDialog()
{
    okButton = std::make_unique<juce::TextButton>("okButton");
    addAndMakeVisible(*okButton);
    okButton->setButtonText(juce::translate("OK"));
    okButton->addListener(this);
    okButton->setColour(juce::TextButton::buttonColourId, okButtonColour);
    okButton->setColour(juce::TextButton::buttonOnColourId, okButtonColour);

    versionLabel =
        makeLabel(*this, "versionLabel", juce::translate("#VERSION"),
                  juce::Font(15.0f, juce::Font::plain), juce::Justification::centredLeft);
    copyrightLabel =
        makeLabel(*this, "copyrightLabel",
                  juce::String(juce::CharPointer_UTF8("Copyright \xc2\xa9 2016 Vorn Digital GmbH\n"
                                                      "All rights reserved.")),
                  juce::Font(14.0f, juce::Font::plain), juce::Justification::topLeft);
    makerLabel = makeLabel(*this, "vornLabel", juce::translate("Vorn Digital"),
                           nameFont("Bold", 26.0f), juce::Justification::bottomLeft);
    // The placeholder stays visible until setProductName is called.
    productNameLabel = makeLabel(*this, "vornLabel", juce::translate("#NAME"),
                                 nameFont("Regular", 48.0f), juce::Justification::centredLeft);

    setSize(width, height);

    theme = std::make_unique<SteelTheme>();
    // JUCE does not take ownership here. The children have no look-and-feel of their own and find
    // this one through their parent.
    setLookAndFeel(theme.get());

    // The result is null if the data cannot be parsed, which is why paint tests it.
    logoDrawable = juce::Drawable::createFromImageData(
        EditorResources::AboutLogo_svg, static_cast<size_t>(EditorResources::AboutLogo_svgSize));

    // Replaces the "#VERSION" placeholder. Only the word is translated, so untranslated it reads
    // "Version 1.0.3".
    versionLabel->setText(juce::translate("Version") + " " + versionText,
                          juce::dontSendNotification);
}

AboutDialog::~AboutDialog()
{
    // The component base outlives the theme member, so it must let go of the look-and-feel before
    // the theme is deleted. The children go first for the same reason: they still reach the theme
    // through this parent.
    setLookAndFeel(nullptr);
    okButton.reset();
    versionLabel.reset();
    copyrightLabel.reset();
    makerLabel.reset();
    productNameLabel.reset();
    logoDrawable.reset();
    theme.reset();
}

void AboutDialog::setProductName(const juce::String& name)
{
    productNameLabel->setText(name, juce::dontSendNotification);
}

void AboutDialog::resized()
{
    makerLabel->setBounds(16, 32, 368, 32);
    productNameLabel->setBounds(13, 64, 371, 48);
    versionLabel->setBounds(16, 112, 368, 24);
    copyrightLabel->setBounds(16, 192, 256, 40);
    okButton->setBounds(288, 200, 94, 24);
}

void AboutDialog::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::white);
    g.setColour(juce::Colours::black);
    // Children are painted after their parent, so the labels appear on top of the logo where the
    // two overlap. stretchToFit fills the rectangle without keeping the picture's proportions.
    if (logoDrawable != nullptr)
        logoDrawable->drawWithin(g, juce::Rectangle<float>(48.0f, 20.0f, 352.0f, 100.0f),
                                 juce::RectanglePlacement::stretchToFit, 1.0f);
}

void AboutDialog::buttonClicked(juce::Button* button)
{
    if (button == okButton.get())
        if (auto* window = getParentComponent())
            window->setVisible(false);
}
