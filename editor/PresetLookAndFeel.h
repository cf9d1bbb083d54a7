#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
// The preset box's look and its menu's: a transparent box with its text in the compiled-in font,
// and a wide, square-cornered dark menu with white entries.
class PresetLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PresetLookAndFeel();
    ~PresetLookAndFeel() override;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;

    void drawPopupMenuItem (juce::Graphics& g,
                            const juce::Rectangle<int>& area,
                            bool isSeparator,
                            bool isActive,
                            bool isHighlighted,
                            bool isTicked,
                            bool hasSubMenu,
                            const juce::String& text,
                            const juce::String& shortcutKeyText,
                            const juce::Drawable* icon,
                            const juce::Colour* textColour) override;

    juce::Font getComboBoxFont (juce::ComboBox& box) override;

    // At least 800 wide, against a 500-wide area starting 50 pixels right of the box's left edge.
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override;

private:
    void fillWithCorners (juce::Graphics& g, juce::Rectangle<int> area) const;

    // The corner size of the menu's background and of the highlight.
    float cornerSize = 0.0f;

    // Made once from the compiled-in font file.
    juce::Typeface::Ptr typeface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetLookAndFeel)
};
