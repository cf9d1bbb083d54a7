#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cmath>

// What the window needs: every picture's file name, frame size and frame count, how a knob turns
// its value into a frame, and where each control sits on the 926 x 1200 design canvas.
namespace artwork
{
// A vertical film strip: frame 0 on top, every frame the full width.
struct StripLayout
{
    const char* fileName;
    int frameWidth;
    int frameHeight;
    int frames;

    int height() const noexcept { return frameHeight * frames; }
    juce::Rectangle<int> frameArea (int frame) const noexcept { return { 0, frame * frameHeight, frameWidth, frameHeight }; }
};

// A knob picks frame k = ceil (p * multiplier) for its proportion p of the range; a centre-out
// strip shows k above the centre index as it is and folds the lower half onto centre - k.
struct KnobLook
{
    StripLayout strip;
    int multiplier;
    bool centreOut;

    int centreIndex() const noexcept { return (multiplier + 1) / 2; }

    int frameForProportion (double proportion) const noexcept
    {
        auto k = (int) std::ceil (proportion * multiplier);
        if (! centreOut)
            return k;
        auto half = multiplier / 2;
        return k > half ? k : half - k;
    }
};

namespace strips
{
    inline constexpr StripLayout background { "Korvalune_BG.png", 926, 1200, 1 };
    inline constexpr StripLayout needle { "GRedx.png", 231, 50, 60 };
    inline constexpr StripLayout vu { "VU.png", 73, 248, 27 };
    inline constexpr StripLayout clipLed { "clip_led.png", 4, 2, 1 };
    inline constexpr StripLayout screen { "A_scrn.png", 432, 224, 1 }; // one per type, letter first
    inline constexpr StripLayout typeButton { "A_button.png", 129, 106, 2 };
    inline constexpr StripLayout autoGainButton { "AG_Button.png", 101, 105, 2 };
    inline constexpr StripLayout smallButton { "small_Button.png", 101, 105, 2 };
    inline constexpr StripLayout powerSwitch { "main_power_switch_133x63.png", 133, 63, 2 };
    inline constexpr StripLayout saveButton { "Save_60x60.png", 60, 60, 2 };
    inline constexpr StripLayout deleteButton { "Delete_60x60.png", 60, 60, 2 };
    inline constexpr StripLayout previousButton { "LeftPreset_60x60.png", 60, 60, 2 };
    inline constexpr StripLayout nextButton { "RightPreset_60x60.png", 60, 60, 2 };
} // namespace strips

namespace looks
{
    inline constexpr KnobLook trim { { "knob_bidirectional.png", 64, 64, 130 }, 128, true };
    inline constexpr KnobLook ringReverse { { "knob_reverse.png", 64, 64, 60 }, 58, false };
    inline constexpr KnobLook ring { { "knob.png", 64, 64, 60 }, 58, false };
    inline constexpr KnobLook fader { { "SL_ider.png", 465, 102, 59 }, 58, false };
    inline constexpr KnobLook small { { "B_Knob.png", 99, 84, 59 }, 56, false };
    inline constexpr KnobLook large { { "YKnob.png", 129, 135, 59 }, 55, false };
    inline constexpr KnobLook equaliser { { "SKnob.png", 130, 130, 60 }, 57, false };
} // namespace looks

inline constexpr int numTypes = 8;

inline juce::String typeFileName (char letter, const char* suffix) { return juce::String::charToString (letter) + suffix; }

// Design rectangles, in canvas units.
namespace design
{
    inline const juce::Rectangle<int> canvas { 0, 0, 926, 1200 };

    inline const juce::Rectangle<int> driveFader { 114, 533, 465, 102 };
    inline const juce::Rectangle<int> outputKnob { 712, 542, 99, 84 };
    inline const juce::Rectangle<int> dustKnob { 412, 703, 129, 135 };
    inline const juce::Rectangle<int> loFiKnob { 540, 703, 129, 135 };
    inline const juce::Rectangle<int> mixKnob { 662, 703, 129, 135 };
    inline const juce::Rectangle<int> lowKnob { 384, 910, 130, 130 };
    inline const juce::Rectangle<int> midKnob { 535, 910, 130, 130 };
    inline const juce::Rectangle<int> highKnob { 685, 910, 130, 130 };
    inline const juce::Rectangle<int> inputTrim { 770, 38, 50, 50 };
    inline const juce::Rectangle<int> outputTrim { 840, 38, 50, 50 };

    inline const juce::Rectangle<int> needle { 184, 408, 231, 50 };
    inline const juce::Rectangle<int> presetBox { 184, 1, 350, 120 };
    inline const juce::Rectangle<int> meterLeft { 634, 238, 73, 248 };
    inline const juce::Rectangle<int> meterRight { 716, 238, 73, 248 };
    inline const juce::Rectangle<int> screen { 164, 255, 432, 224 };

    inline const juce::Rectangle<int> saveButton { 610, 30, 66, 133 };
    inline const juce::Rectangle<int> deleteButton { 667, 30, 66, 133 };
    inline const juce::Rectangle<int> previousButton { 526, 32, 60, 120 };
    inline const juce::Rectangle<int> nextButton { 559, 32, 60, 120 };
    inline const juce::Rectangle<int> autoGainButton { 611, 534, 101, 105 };
    inline const juce::Rectangle<int> dustSwitch { 417, 682, 33, 35 };
    inline const juce::Rectangle<int> loFiSwitch { 543, 682, 33, 35 };
    inline const juce::Rectangle<int> powerButton { 9, 40, 88, 42 };

    inline const std::array<juce::Point<int>, numTypes> typeButtonOrigins {
        { { 105, 666 }, { 230, 666 }, { 105, 765 }, { 230, 765 }, { 105, 864 }, { 230, 864 }, { 105, 962 }, { 230, 962 } }
    };

    inline juce::Rectangle<int> typeButton (int index) { return { typeButtonOrigins[(size_t) index], typeButtonOrigins[(size_t) index] + juce::Point<int> (129, 106) }; }
} // namespace design
} // namespace artwork
