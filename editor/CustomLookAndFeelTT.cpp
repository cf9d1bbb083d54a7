#include "CustomLookAndFeelTT.h"

namespace
{
constexpr float measuringHeight = 20.0f;
constexpr float drawingHeight = 25.0f;
constexpr int widestSingleLine = 255; // measured widths from here on are wrapped at this width
constexpr int margin = 20; // added to the text's width and height
constexpr int tallestText = 180;
constexpr int mouseOffset = 50; // left of and below the mouse
} // namespace

juce::Rectangle<int> CustomLookAndFeelTT::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int>)
{
    const juce::Font font (measuringHeight);
    const auto textWidth = font.getStringWidth (tipText);

    int width, height;

    // A text 100 wide gives a 120 x 40 box: its width plus 20, and the font height 20 plus 20.
    if (textWidth < widestSingleLine)
    {
        width = textWidth + margin;
        height = (int) (font.getHeight() + (float) margin);
    }
    else
    {
        juce::AttributedString text;
        text.setJustification (juce::Justification::centredLeft);
        text.append (tipText, font, juce::Colours::white);

        juce::TextLayout layout;
        layout.createLayoutWithBalancedLineLengths (text, (float) widestSingleLine);

        width = widestSingleLine + margin;
        // Wrapped boxes are always 275 wide; a layout 300 tall is cut to 180, giving a box 200
        // tall.
        height = juce::jmin ((int) layout.getHeight(), tallestText) + margin;
    }

    return { screenPos.x - mouseOffset, screenPos.y + mouseOffset, width, height };
}

void CustomLookAndFeelTT::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Font font (drawingHeight);

    g.fillAll (juce::Colours::black.withAlpha (0.9f));

    g.setColour (juce::Colours::white.withAlpha (0.3f));
    g.drawRoundedRectangle (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 5.0f, 1.0f);

    g.setColour (juce::Colours::white);
    g.setFont (font);
    // Inset 5 at the sides and 2 at top and bottom, on one line.
    g.drawFittedText (text, 5, 2, width - 10, height - 4, juce::Justification::centredLeft, 1, 0.0f);
}
