#include "ControlSnapshots.h"

#include <BinaryData.h>
#include <CustomLookAndFeelA.h>
#include <CustomLookAndFeelBI.h>
#include <CustomLookAndFeelC.h>
#include <CustomLookAndFeelD.h>
#include <CustomLookAndFeelE.h>
#include <CustomLookAndFeelKn.h>
#include <CustomLookAndFeelREV.h>
#include <CustomLookAndFeelTT.h>
#include <FadeinPopupSlider.h>
#include <FilmStripComponent.h>
#include <Machinetogglebutton.h>
#include <MeterComponent.h>
#include <PresetLookAndFeel.h>
#include <RetroCircuitSimpleButton.h>
#include <Retrotogglebutton.h>

#include <cstdlib>

using namespace ControlSnapshots;

namespace
{
// A contact sheet: rows of labelled pictures, left to right.
class Sheet
{
public:
    Sheet() : image (juce::Image::ARGB, width, 2600, true), g (image) { g.fillAll (juce::Colour (0xFF24221E)); }

    void row (const juce::String& title)
    {
        y += rowHeight + (rowHeight > 0 ? gap : 0);
        x = margin;
        rowHeight = 0;
        g.setColour (juce::Colour (0xFFE8E2D0));
        g.setFont (juce::Font (18.0f, juce::Font::bold));
        g.drawText (title, margin, y, width - 2 * margin, 24, juce::Justification::centredLeft);
        y += 28;
    }

    void place (const juce::Image& picture, const juce::String& caption)
    {
        if (x + picture.getWidth() > width - margin)
        {
            y += rowHeight + gap;
            x = margin;
            rowHeight = 0;
        }

        g.setColour (juce::Colour (0xFF3A372F));
        g.drawRect (x - 1, y - 1, picture.getWidth() + 2, picture.getHeight() + 2);
        g.drawImageAt (picture, x, y);
        g.setColour (juce::Colour (0xFFB8B2A0));
        g.setFont (juce::Font (13.0f));
        g.drawText (caption, x, y + picture.getHeight() + 3, juce::jmax (picture.getWidth(), 80), 16, juce::Justification::centredLeft);

        x += juce::jmax (picture.getWidth(), 80) + gap;
        rowHeight = juce::jmax (rowHeight, picture.getHeight() + 20);
    }

    juce::Image finished()
    {
        return image.getClippedImage ({ 0, 0, width, y + rowHeight + margin }).createCopy();
    }

private:
    static constexpr int width = 1480, margin = 16, gap = 14;
    juce::Image image;
    juce::Graphics g;
    int x = margin, y = margin - gap, rowHeight = 0;
};

// The picture of a component over the window's background where the design puts it.
juce::Image overBackground (juce::Component& c, juce::Point<int> designPosition)
{
    const auto background = resourceImage (BinaryData::Korvalune_BG_png, BinaryData::Korvalune_BG_pngSize);
    auto picture = background.getClippedImage (c.getLocalBounds() + designPosition).createCopy().convertedToFormat (juce::Image::ARGB);
    juce::Graphics g (picture);
    g.drawImageAt (snapshot (c), 0, 0);
    return picture;
}

template <typename ButtonType>
void placeButton (Sheet& sheet, const char* data, int size, const juce::String& name, juce::Rectangle<int> bounds, bool on, juce::Button::ButtonState state, const juce::String& caption)
{
    ButtonType button (name);
    button.buttonImage = resourceImage (data, size);
    button.setBounds (bounds.withZeroOrigin());
    button.setToggleState (on, juce::dontSendNotification);
    button.setState (state);
    sheet.place (overBackground (button, bounds.getPosition()), caption);
}

void placeKnob (Sheet& sheet, juce::LookAndFeel& look, juce::Rectangle<int> bounds, double minimum, double maximum, double value, const juce::String& caption)
{
    juce::Slider knob (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    knob.setRange (minimum, maximum, 0.0);
    knob.setValue (value, juce::dontSendNotification);
    knob.setLookAndFeel (&look);
    knob.setBounds (bounds.withZeroOrigin());
    sheet.place (overBackground (knob, bounds.getPosition()), caption);
    knob.setLookAndFeel (nullptr);
}

juce::Image composeSheet()
{
    Sheet sheet;
    const auto up = juce::Button::buttonNormal;
    const auto down = juce::Button::buttonDown;

    sheet.row ("Type buttons (129 x 106): off, on");
    const char* const typePictures[] = { BinaryData::A_button_png, BinaryData::B_button_png, BinaryData::C_button_png, BinaryData::D_button_png };
    const int typeSizes[] = { BinaryData::A_button_pngSize, BinaryData::B_button_pngSize, BinaryData::C_button_pngSize, BinaryData::D_button_pngSize };
    for (int i = 0; i < 4; ++i)
        for (auto on : { false, true })
            placeButton<Machinetogglebutton> (sheet, typePictures[i], typeSizes[i], "type", { 105 + 125 * (i % 2), 666 + 99 * (i / 2), 129, 106 }, on, up, juce::String::charToString ((juce::juce_wchar) ('A' + i)) + (on ? " on" : " off"));

    sheet.row ("Switches: off, on (hover and press change nothing)");
    placeButton<Retrotogglebutton> (sheet, BinaryData::main_power_switch_133x63_png, BinaryData::main_power_switch_133x63_pngSize, "powerButton", { 9, 40, 88, 42 }, false, up, "power off");
    placeButton<Retrotogglebutton> (sheet, BinaryData::main_power_switch_133x63_png, BinaryData::main_power_switch_133x63_pngSize, "powerButton", { 9, 40, 88, 42 }, true, down, "power on");
    placeButton<Retrotogglebutton> (sheet, BinaryData::AG_Button_png, BinaryData::AG_Button_pngSize, "AGButton", { 611, 534, 101, 105 }, false, up, "AUTOGAIN off");
    placeButton<Retrotogglebutton> (sheet, BinaryData::AG_Button_png, BinaryData::AG_Button_pngSize, "AGButton", { 611, 534, 101, 105 }, true, up, "AUTOGAIN on");
    placeButton<Retrotogglebutton> (sheet, BinaryData::small_Button_png, BinaryData::small_Button_pngSize, "smButton", { 417, 682, 33, 35 }, false, up, "sm off");
    placeButton<Retrotogglebutton> (sheet, BinaryData::small_Button_png, BinaryData::small_Button_pngSize, "smButton", { 417, 682, 33, 35 }, true, up, "sm on");

    sheet.row ("Preset buttons: released, pressed (drawn into the top half of their bounds)");
    placeButton<RetroCircuitSimpleButton> (sheet, BinaryData::Save_60x60_png, BinaryData::Save_60x60_pngSize, "Save Button", { 610, 30, 66, 133 }, false, up, "Save");
    placeButton<RetroCircuitSimpleButton> (sheet, BinaryData::Save_60x60_png, BinaryData::Save_60x60_pngSize, "Save Button", { 610, 30, 66, 133 }, false, down, "Save pressed");
    placeButton<RetroCircuitSimpleButton> (sheet, BinaryData::Delete_60x60_png, BinaryData::Delete_60x60_pngSize, "Delete Button", { 667, 30, 66, 133 }, false, up, "Delete");
    placeButton<RetroCircuitSimpleButton> (sheet, BinaryData::Delete_60x60_png, BinaryData::Delete_60x60_pngSize, "Delete Button", { 667, 30, 66, 133 }, false, down, "pressed");
    placeButton<RetroCircuitSimpleButton> (sheet, BinaryData::LeftPreset_60x60_png, BinaryData::LeftPreset_60x60_pngSize, "Previous Preset Button", { 526, 32, 60, 120 }, false, up, "Previous");
    placeButton<RetroCircuitSimpleButton> (sheet, BinaryData::LeftPreset_60x60_png, BinaryData::LeftPreset_60x60_pngSize, "Previous Preset Button", { 526, 32, 60, 120 }, false, down, "pressed");
    placeButton<RetroCircuitSimpleButton> (sheet, BinaryData::RightPreset_60x60_png, BinaryData::RightPreset_60x60_pngSize, "Next Preset Button", { 559, 32, 60, 120 }, false, up, "Next");
    placeButton<RetroCircuitSimpleButton> (sheet, BinaryData::RightPreset_60x60_png, BinaryData::RightPreset_60x60_pngSize, "Next Preset Button", { 559, 32, 60, 120 }, false, down, "pressed");

    sheet.row ("Knob looks: range start, middle, end");
    CustomLookAndFeelBI bi;
    CustomLookAndFeelREV rev;
    CustomLookAndFeelKn kn;
    CustomLookAndFeelA a;
    CustomLookAndFeelC c;
    CustomLookAndFeelD d;
    CustomLookAndFeelE e;
    for (auto [value, caption] : { std::pair { -12.0, "trim -12 dB" }, { -0.2, "-0.2 dB" }, { 0.0, "0 dB" }, { 0.1, "+0.1 dB" }, { 12.0, "+12 dB" } })
        placeKnob (sheet, bi, { 770, 38, 50, 50 }, -12.0, 12.0, value, caption);
    for (auto value : { 0.0, 5.0, 10.0 })
        placeKnob (sheet, rev, { 1185 - 400, 21, 75, 75 }, 0.0, 10.0, value, "REV " + juce::String (value));
    for (auto value : { 0.0, 5.0, 10.0 })
        placeKnob (sheet, kn, { 1099 - 400, 21, 75, 75 }, 0.0, 10.0, value, "Kn " + juce::String (value));
    for (auto value : { 0.0, 0.5, 1.0 })
        placeKnob (sheet, c, { 712, 542, 99, 84 }, 0.0, 1.0, value, "output " + juce::String (value));
    for (auto value : { 0.0, 0.5, 1.0 })
        placeKnob (sheet, a, { 114, 533, 465, 102 }, 0.0, 1.0, value, "drive " + juce::String (value));
    for (auto value : { 0.0, 50.0, 100.0 })
        placeKnob (sheet, d, { 662, 703, 129, 135 }, 0.0, 100.0, value, "dry mix " + juce::String (value));
    for (auto value : { -15.0, 0.0, 15.0 })
        placeKnob (sheet, e, { 535, 910, 130, 130 }, -15.0, 15.0, value, "EQ gain " + juce::String (value) + " dB");

    sheet.row ("Needle strip (0, 0.5, 1) and level meters (0, 0.5, clipping with the LED lit)");
    for (auto value : { 0.0f, 0.5f, 1.0f })
    {
        std::atomic<float> needle { value };
        FilmStripComponent strip (&needle, 1.0f);
        strip.setImage (resourceImage (BinaryData::GRedx_png, BinaryData::GRedx_pngSize), 60);
        strip.setBounds (0, 0, 231, 50);
        sheet.place (overBackground (strip, { 184, 408 }), "needle " + juce::String (value));
    }
    for (auto level : { 0.0f, 0.5f, 6.5f })
    {
        std::atomic<float> levels[2] { 0.0f, level };
        MeterComponent meter (levels);
        meter.setBounds (0, 0, 73, 248);
        runMessageLoopUntil ([&]
                             { return meter.getChildComponent (0)->isVisible() == (level > 6.0f); });
        sheet.place (overBackground (meter, { 634, 238 }), "level " + juce::String (level));
    }

    sheet.row ("Value bubble, tooltip, preset box and its menu");
    {
        juce::Component window;
        window.setBounds (0, 0, 926, 1200);
        FadeinPopupSlider dryMix (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
        window.addAndMakeVisible (dryMix);
        dryMix.setLookAndFeel (&d);
        dryMix.setRange (0.0, 100.0, 1.0);
        dryMix.setTextValueSuffix (" %");
        dryMix.setValue (50.0, juce::dontSendNotification);
        dryMix.setBounds (662, 703, 129, 135);
        dryMix.mouseEnter (mouseEventOn (dryMix));
        runMessageLoopUntil ([&]
                             { return window.getChildComponent (1)->getAlpha() == 1.0f; });
        sheet.place (snapshot (window).getClippedImage ({ 540, 690, 260, 160 }).createCopy(), "bubble left of the dry-mix knob");
        dryMix.mouseExit (mouseEventOn (dryMix));
        dryMix.setLookAndFeel (nullptr);
    }
    {
        CustomLookAndFeelTT tooltipLook;
        const juce::String tip ("Lo-Fi rate");
        const auto bounds = tooltipLook.getTooltipBounds (tip, { 0, 0 }, {});
        juce::Image picture (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
        juce::Graphics g (picture);
        tooltipLook.drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight());
        sheet.place (picture, "tooltip");
    }
    PresetLookAndFeel presetLook;
    {
        juce::ComboBox box;
        box.setLookAndFeel (&presetLook);
        box.addItem ("Default", 1);
        box.setSelectedId (1, juce::dontSendNotification);
        box.setText ("Default *", juce::dontSendNotification);
        box.setBounds (0, 0, 350, 120);
        sheet.place (overBackground (box, { 184, 1 }), "preset box");
        box.setLookAndFeel (nullptr);
    }
    {
        struct Item
        {
            const char* text;
            bool active, highlighted, ticked, subMenu;
        };
        const Item items[] = { { "Factory", true, false, false, true }, { "Default", true, false, true, false }, { "Warm Bass", true, true, false, false }, { "Wide Drums", true, false, false, false }, { "No Presets In Directory", false, false, false, false } };
        const int itemHeight = 22, menuWidth = 300;
        juce::Image menu (juce::Image::ARGB, menuWidth, itemHeight * 5 + 8, true);
        juce::Graphics g (menu);
        presetLook.drawPopupMenuBackground (g, menu.getWidth(), menu.getHeight());
        for (int i = 0; i < 5; ++i)
            presetLook.drawPopupMenuItem (g, { 0, 4 + i * itemHeight, menuWidth, itemHeight }, false, items[i].active, items[i].highlighted, items[i].ticked, items[i].subMenu, items[i].text, {}, nullptr, nullptr);
        sheet.place (menu, "menu: sub-menu, ticked, highlighted, plain, inactive");
    }

    return sheet.finished();
}
} // namespace

// Writes the contact sheet of every control to the file named by KORVALUNE_CONTROLS_PICTURE
// (the build's "korvalune_controls_picture" target points it at docs/controls.png), else to a temporary file.
TEST (ContactSheet, ShowsEveryControl)
{
    const auto sheet = composeSheet();
    ASSERT_GT (sheet.getHeight(), 1000);

    const auto* target = std::getenv ("KORVALUNE_CONTROLS_PICTURE");
    const auto file = target != nullptr ? juce::File (juce::String (target)) : juce::File::createTempFile (".png");

    file.deleteFile();
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, out));
    }

    const auto reread = juce::ImageFileFormat::loadFrom (file);
    EXPECT_TRUE (samePixels (reread.convertedToFormat (juce::Image::ARGB), sheet));

    if (target == nullptr)
        file.deleteFile();
}
