/*
 * Draws the documentation pictures: each control alone in its states, the contact sheet of those
 * shots, and the whole window. controlShots builds every control off-screen at zero origin with
 * its design size. Shots draws each one over the window's background, cut out at the control's
 * design rectangle, and keeps that cut alone as the "without" picture. contactSheet passes the
 * shots to SheetCanvas, which moves a cursor along titled rows and records where each picture
 * landed. drawWindow prepares and feeds the processor before it opens and snapshots the editor,
 * and writePng saves any of the pictures.
 */
#include "DocumentPictures.h"

#include "ControlSnapshots.h"
#include "MessageLoop.h"
#include "ParameterIds.h"
#include "ProcessorTestHelpers.h"
#include "SettingsFileGuard.h"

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

#include <atomic>
#include <cmath>

namespace DocumentPictures
{
namespace
{
    using ControlSnapshots::resourceImage;
    using ControlSnapshots::snapshot;

    // The meters look at their levels 120 times a second.
    constexpr int meterPeriodMilliseconds = 1000 / 120;

    // A contact sheet: rows of labelled pictures, left to right.
    class SheetCanvas
    {
    public:
        // The canvas is a fixed 1480 x 2600, cleared transparent and then filled dark. finished()
        // later crops it to the height the rows actually used.
        SheetCanvas() : image (juce::Image::ARGB, width, 2600, true), g (image) { g.fillAll (juce::Colour (0xFF24221E)); }

        void row (const juce::String& title)
        {
            // The first call finds rowHeight 0, so no gap is added and the title lands at margin -
            // gap = 2. After a row of 106-high type buttons, rowHeight is 126 and the next title
            // goes 126 + 14 below the last one.
            y += rowHeight + (rowHeight > 0 ? gap : 0);
            x = margin;
            rowHeight = 0;
            g.setColour (juce::Colour (0xFFE8E2D0));
            g.setFont (juce::Font (18.0f, juce::Font::bold));
            g.drawText (title, margin, y, width - 2 * margin, 24, juce::Justification::centredLeft);
            // The 28 covers the 24-high title plus 4 of space, so pictures start below it.
            y += 28;
        }

        // Returns where the picture went.
        juce::Rectangle<int> place (const juce::Image& picture, const juce::String& caption)
        {
            // Wraps within the current row's title when the picture would pass the right margin.
            // For example, at x 1400 a 129-wide picture would end at 1529, beyond 1464, so it
            // moves to x 16, one rowHeight + gap lower.
            if (x + picture.getWidth() > width - margin)
            {
                y += rowHeight + gap;
                x = margin;
                rowHeight = 0;
            }

            // This is in sheet coordinates and is what contactSheet records as the shot's
            // placement.
            const auto placed = picture.getBounds() + juce::Point<int> (x, y);
            g.setColour (juce::Colour (0xFF3A372F));
            // The frame is drawn one pixel outside the picture, so it never covers the picture's
            // own pixels.
            g.drawRect (x - 1, y - 1, picture.getWidth() + 2, picture.getHeight() + 2);
            g.drawImageAt (picture, x, y);
            g.setColour (juce::Colour (0xFFB8B2A0));
            g.setFont (juce::Font (13.0f));
            // The caption box is at least 80 wide, so small pictures still get a readable caption.
            // The cursor below advances by the same width.
            g.drawText (caption, x, y + picture.getHeight() + 3, juce::jmax (picture.getWidth(), 80), 16, juce::Justification::centredLeft);

            x += juce::jmax (picture.getWidth(), 80) + gap;
            // The extra 20 makes room for the caption: it starts 3 below the picture and is 16
            // high.
            rowHeight = juce::jmax (rowHeight, picture.getHeight() + 20);
            return placed;
        }

        juce::Image finished()
        {
            // Crops to the bottom of the last row plus a margin. createCopy detaches the result
            // from the canvas's pixel data.
            return image.getClippedImage ({ 0, 0, width, y + rowHeight + margin }).createCopy();
        }

    private:
        // The cursor starts at margin - gap in y, so the first row's title goes at 2, as traced in
        // row().
        static constexpr int width = 1480, margin = 16, gap = 14;
        juce::Image image;
        juce::Graphics g;
        int x = margin, y = margin - gap, rowHeight = 0;
    };

    // The window's background where the design puts the area.
    juce::Image backgroundAt (juce::Rectangle<int> designArea)
    {
        // The cut must lie within the background picture, which is why callers pass design
        // rectangles on the 926-wide canvas.
        const auto background = resourceImage (BinaryData::Korvalune_BG_png, BinaryData::Korvalune_BG_pngSize);
        // Converted to ARGB so the controls' transparent pixels blend over it when they are drawn
        // on a copy.
        return background.getClippedImage (designArea).createCopy().convertedToFormat (juce::Image::ARGB);
    }

    // Collects the shots row by row.
    struct Shots
    {
        // Only remembers the title. Every shot added after this carries it until the next call.
        void row (const juce::String& title) { currentRow = title; }

        void add (const juce::String& control, const juce::String& caption, const juce::Image& picture, const juce::Image& without)
        {
            list.push_back ({ currentRow, control, caption, picture, without });
        }

        // The component over the window's background where the design puts it.
        void addOverBackground (const juce::String& control, const juce::String& caption, juce::Component& c, juce::Point<int> designPosition)
        {
            // The control sits at zero origin with its design size, so its local bounds shifted by
            // the design position give its design rectangle on the background.
            const auto background = backgroundAt (c.getLocalBounds() + designPosition);
            // Drawing goes into a copy, so the background stays untouched as the shot's "without"
            // picture.
            auto picture = background.createCopy();
            {
                // The Graphics lives in its own scope, so it is gone before the picture is stored.
                juce::Graphics g (picture);
                g.drawImageAt (snapshot (c), 0, 0);
            }
            add (control, caption, picture, background);
        }

        juce::String currentRow;
        std::vector<Shot> list;
    };

    // Builds one button of the given type, sized and placed at zero origin, and draws it in the
    // given toggle and mouse state. The bounds' position is used only to cut the background.
    template <typename ButtonType>
    void addButton (Shots& shots, const juce::String& control, const char* data, int size, const juce::String& name, juce::Rectangle<int> bounds, bool on, juce::Button::ButtonState state, const juce::String& caption)
    {
        ButtonType button (name);
        button.buttonImage = resourceImage (data, size);
        button.setBounds (bounds.withZeroOrigin());
        button.setToggleState (on, juce::dontSendNotification);
        // Sets the mouse state directly, so a pressed look is drawn without any mouse event.
        button.setState (state);
        shots.addOverBackground (control, caption, button, bounds.getPosition());
    }

    // Draws a rotary knob at one value with the given look.
    void addKnob (Shots& shots, const juce::String& control, juce::LookAndFeel& look, juce::Rectangle<int> bounds, double minimum, double maximum, double value, const juce::String& caption)
    {
        juce::Slider knob (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
        // An interval of 0 keeps the value exact, so 0.1 or -0.2 are drawn as given.
        knob.setRange (minimum, maximum, 0.0);
        knob.setValue (value, juce::dontSendNotification);
        knob.setLookAndFeel (&look);
        knob.setBounds (bounds.withZeroOrigin());
        shots.addOverBackground (control, caption, knob, bounds.getPosition());
        // Hands the look back before the knob is destroyed. The looks outlive every knob in
        // controlShots.
        knob.setLookAndFeel (nullptr);
    }

    // A transparent "without" picture for parts drawn on their own, with no background behind
    // them.
    juce::Image nothingOfSize (const juce::Image& picture)
    {
        return juce::Image (juce::Image::ARGB, picture.getWidth(), picture.getHeight(), true);
    }
} // namespace

//==============================================================================
std::vector<Shot> controlShots()
{
    Shots shots;
    const auto up = juce::Button::buttonNormal;
    const auto down = juce::Button::buttonDown;

    shots.row ("Type buttons (129 x 106): off, on");
    const char* const typePictures[] = { BinaryData::A_button_png, BinaryData::B_button_png, BinaryData::C_button_png, BinaryData::D_button_png };
    const int typeSizes[] = { BinaryData::A_button_pngSize, BinaryData::B_button_pngSize, BinaryData::C_button_pngSize, BinaryData::D_button_pngSize };
    // Lays the four buttons out two by two: x is 105 or 230 by column, y is 666 or 765 by row. For
    // example, D (i = 3) sits at 230, 765.
    for (int i = 0; i < 4; ++i)
    {
        const auto letter = juce::String::charToString ((juce::juce_wchar) ('A' + i));
        for (auto on : { false, true })
            addButton<Machinetogglebutton> (shots, "type " + letter, typePictures[i], typeSizes[i], "type", { 105 + 125 * (i % 2), 666 + 99 * (i / 2), 129, 106 }, on, up, letter + (on ? " on" : " off"));
    }

    shots.row ("Switches: off, on (hover and press change nothing)");
    addButton<Retrotogglebutton> (shots, "power", BinaryData::main_power_switch_133x63_png, BinaryData::main_power_switch_133x63_pngSize, "powerButton", { 9, 40, 88, 42 }, false, up, "power off");
    // The "on" shot is also taken in the down state. The row title says pressing changes nothing
    // for these switches.
    addButton<Retrotogglebutton> (shots, "power", BinaryData::main_power_switch_133x63_png, BinaryData::main_power_switch_133x63_pngSize, "powerButton", { 9, 40, 88, 42 }, true, down, "power on");
    addButton<Retrotogglebutton> (shots, "AUTOGAIN", BinaryData::AG_Button_png, BinaryData::AG_Button_pngSize, "AGButton", { 611, 534, 101, 105 }, false, up, "AUTOGAIN off");
    addButton<Retrotogglebutton> (shots, "AUTOGAIN", BinaryData::AG_Button_png, BinaryData::AG_Button_pngSize, "AGButton", { 611, 534, 101, 105 }, true, up, "AUTOGAIN on");
    addButton<Retrotogglebutton> (shots, "sm", BinaryData::small_Button_png, BinaryData::small_Button_pngSize, "smButton", { 417, 682, 33, 35 }, false, up, "sm off");
    addButton<Retrotogglebutton> (shots, "sm", BinaryData::small_Button_png, BinaryData::small_Button_pngSize, "smButton", { 417, 682, 33, 35 }, true, up, "sm on");

    shots.row ("Preset buttons: released, pressed (drawn into the top half of their bounds)");
    // Each bounds is about twice as high as the 60 x 60 picture, and the button draws into the top
    // half.
    addButton<RetroCircuitSimpleButton> (shots, "Save", BinaryData::Save_60x60_png, BinaryData::Save_60x60_pngSize, "Save Button", { 610, 30, 66, 133 }, false, up, "Save");
    addButton<RetroCircuitSimpleButton> (shots, "Save", BinaryData::Save_60x60_png, BinaryData::Save_60x60_pngSize, "Save Button", { 610, 30, 66, 133 }, false, down, "Save pressed");
    addButton<RetroCircuitSimpleButton> (shots, "Delete", BinaryData::Delete_60x60_png, BinaryData::Delete_60x60_pngSize, "Delete Button", { 667, 30, 66, 133 }, false, up, "Delete");
    addButton<RetroCircuitSimpleButton> (shots, "Delete", BinaryData::Delete_60x60_png, BinaryData::Delete_60x60_pngSize, "Delete Button", { 667, 30, 66, 133 }, false, down, "pressed");
    addButton<RetroCircuitSimpleButton> (shots, "Previous", BinaryData::LeftPreset_60x60_png, BinaryData::LeftPreset_60x60_pngSize, "Previous Preset Button", { 526, 32, 60, 120 }, false, up, "Previous");
    addButton<RetroCircuitSimpleButton> (shots, "Previous", BinaryData::LeftPreset_60x60_png, BinaryData::LeftPreset_60x60_pngSize, "Previous Preset Button", { 526, 32, 60, 120 }, false, down, "pressed");
    addButton<RetroCircuitSimpleButton> (shots, "Next", BinaryData::RightPreset_60x60_png, BinaryData::RightPreset_60x60_pngSize, "Next Preset Button", { 559, 32, 60, 120 }, false, up, "Next");
    addButton<RetroCircuitSimpleButton> (shots, "Next", BinaryData::RightPreset_60x60_png, BinaryData::RightPreset_60x60_pngSize, "Next Preset Button", { 559, 32, 60, 120 }, false, down, "pressed");

    shots.row ("Knob looks: range start, middle, end");
    CustomLookAndFeelBI bi;
    CustomLookAndFeelREV rev;
    CustomLookAndFeelKn kn;
    CustomLookAndFeelA a;
    CustomLookAndFeelC c;
    CustomLookAndFeelD d;
    CustomLookAndFeelE e;
    // The trim knob gets five values, including two just either side of 0 dB.
    for (auto [value, caption] : { std::pair { -12.0, "trim -12 dB" }, { -0.2, "-0.2 dB" }, { 0.0, "0 dB" }, { 0.1, "+0.1 dB" }, { 12.0, "+12 dB" } })
        addKnob (shots, "trim", bi, { 770, 38, 50, 50 }, -12.0, 12.0, value, caption);
    // Subtracting 400 from x keeps this 75-wide cut inside the 926-wide background.
    for (auto value : { 0.0, 5.0, 10.0 })
        addKnob (shots, "REV", rev, { 1185 - 400, 21, 75, 75 }, 0.0, 10.0, value, "REV " + juce::String (value));
    for (auto value : { 0.0, 5.0, 10.0 })
        addKnob (shots, "Kn", kn, { 1099 - 400, 21, 75, 75 }, 0.0, 10.0, value, "Kn " + juce::String (value));
    for (auto value : { 0.0, 0.5, 1.0 })
        addKnob (shots, "output", c, { 712, 542, 99, 84 }, 0.0, 1.0, value, "output " + juce::String (value));
    for (auto value : { 0.0, 0.5, 1.0 })
        addKnob (shots, "drive", a, { 114, 533, 465, 102 }, 0.0, 1.0, value, "drive " + juce::String (value));
    for (auto value : { 0.0, 50.0, 100.0 })
        addKnob (shots, "dry mix", d, { 662, 703, 129, 135 }, 0.0, 100.0, value, "dry mix " + juce::String (value));
    for (auto value : { -15.0, 0.0, 15.0 })
        addKnob (shots, "EQ gain", e, { 535, 910, 130, 130 }, -15.0, 15.0, value, "EQ gain " + juce::String (value) + " dB");

    shots.row ("Needle strip (0, 0.5, 1) and level meters (0, 0.5, clipping with the LED lit)");
    for (auto value : { 0.0f, 0.5f, 1.0f })
    {
        // The strip reads its value through this atomic, so each value needs a strip of its own.
        std::atomic<float> needle { value };
        FilmStripComponent strip (&needle, 1.0f);
        strip.setImage (resourceImage (BinaryData::GRedx_png, BinaryData::GRedx_pngSize), 60);
        strip.setBounds (0, 0, 231, 50);
        shots.addOverBackground ("needle", "needle " + juce::String (value), strip, { 184, 408 });
    }
    for (auto level : { 0.0f, 0.5f, 6.5f })
    {
        // The second channel carries the level. 6.5 is the level for the clipping shot with the
        // LED lit.
        std::atomic<float> levels[2] { 0.0f, level };
        MeterComponent meter (levels);
        meter.setBounds (0, 0, 73, 248);
        testSupport::runTimersOfPeriod (meterPeriodMilliseconds); // the LED shows lit until then
        shots.addOverBackground ("meter", "level " + juce::String (level), meter, { 634, 238 });
    }

    shots.row ("Value bubble, tooltip, preset box and its menu");
    {
        // The window is large enough that the value bubble, placed left of the knob, has room to
        // appear.
        juce::Component window;
        window.setBounds (0, 0, 926, 1200);
        FadeinPopupSlider dryMix (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
        window.addAndMakeVisible (dryMix);
        dryMix.setLookAndFeel (&d);
        dryMix.setRange (0.0, 100.0, 1.0);
        dryMix.setTextValueSuffix (" %");
        dryMix.setValue (50.0, juce::dontSendNotification);
        dryMix.setBounds (662, 703, 129, 135);

        // The area covers the knob and the space left of it, where the bubble shows.
        const juce::Rectangle<int> area (540, 690, 260, 160);
        // Taken before the mouse enters, so it shows the same area without the bubble.
        const auto without = snapshot (window).getClippedImage (area).createCopy();
        dryMix.mouseEnter (ControlSnapshots::mouseEventOn (dryMix));
        // The knob is child 0, so child 1 is what the mouse entry added. The loop waits until its
        // fade-in reaches full alpha before the shot.
        testSupport::runMessageLoopUntil ([&]
                                          { return window.getChildComponent (1)->getAlpha() == 1.0f; });
        shots.add ("bubble", "bubble left of the dry-mix knob", snapshot (window).getClippedImage (area).createCopy(), without);
        // The mouse leaves and the look is handed back before dryMix and then the window are
        // destroyed.
        dryMix.mouseExit (ControlSnapshots::mouseEventOn (dryMix));
        dryMix.setLookAndFeel (nullptr);
    }
    {
        CustomLookAndFeelTT tooltipLook;
        const juce::String tip ("Lo-Fi rate");
        // Asks the look for the tooltip's size at the origin, with no parent area. The picture
        // then gets exactly that size.
        const auto bounds = tooltipLook.getTooltipBounds (tip, { 0, 0 }, {});
        juce::Image picture (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
        {
            juce::Graphics g (picture);
            tooltipLook.drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight());
        }
        shots.add ("tooltip", "tooltip", picture, nothingOfSize (picture));
    }
    // Declared outside both blocks below, so it outlives the box and the menu drawing.
    PresetLookAndFeel presetLook;
    {
        juce::ComboBox box;
        box.setLookAndFeel (&presetLook);
        box.addItem ("Default", 1);
        box.setSelectedId (1, juce::dontSendNotification);
        // Overrides the shown text after the selection, so the box shows "Default *" rather than
        // just the item's name.
        box.setText ("Default *", juce::dontSendNotification);
        box.setBounds (0, 0, 350, 120);
        shots.addOverBackground ("preset box", "preset box", box, { 184, 1 });
        box.setLookAndFeel (nullptr);
    }
    {
        struct Item
        {
            const char* text;
            bool active, highlighted, ticked, subMenu;
        };
        // Five items, one for each flag combination listed in the caption: sub-menu, ticked,
        // highlighted, plain and inactive.
        const Item items[] = { { "Factory", true, false, false, true }, { "Default", true, false, true, false }, { "Warm Bass", true, true, false, false }, { "Wide Drums", true, false, false, false }, { "No Presets In Directory", false, false, false, false } };
        const int itemHeight = 22, menuWidth = 300;
        // The height is 5 x 22 + 8 = 118, which leaves 4 pixels above and below the items.
        juce::Image menu (juce::Image::ARGB, menuWidth, itemHeight * 5 + 8, true);
        {
            juce::Graphics g (menu);
            presetLook.drawPopupMenuBackground (g, menu.getWidth(), menu.getHeight());
            for (int i = 0; i < 5; ++i)
                presetLook.drawPopupMenuItem (g, { 0, 4 + i * itemHeight, menuWidth, itemHeight }, false, items[i].active, items[i].highlighted, items[i].ticked, items[i].subMenu, items[i].text, {}, nullptr, nullptr);
        }
        shots.add ("menu", "menu: sub-menu, ticked, highlighted, plain, inactive", menu, nothingOfSize (menu));
    }

    return shots.list;
}

// Opens a titled row whenever a shot's row differs from the previous one. placements gets one
// entry per shot, in order.
Sheet contactSheet (const std::vector<Shot>& shots)
{
    SheetCanvas canvas;
    Sheet sheet;
    juce::String row;

    for (size_t i = 0; i < shots.size(); ++i)
    {
        // The i == 0 test also gives the first shot a title when its row is the empty string,
        // which would match the initial value.
        if (i == 0 || shots[i].row != row)
            canvas.row (row = shots[i].row);

        sheet.placements.push_back (canvas.place (shots[i].picture, shots[i].caption));
    }

    sheet.image = canvas.finished();
    return sheet;
}

//==============================================================================
Window drawWindow (GuipluginAudioProcessor& processor)
{
    // A ratio of 1 makes the window open at the full 926 x 1200.
    SettingsFileGuard::storeSizeRatio ("1");

    // Only type 0 (A) is switched on, so the picture shows its screen.
    for (int type = 0; type < ParameterIds::numTypes; ++type)
        setParameter (processor, ParameterIds::typeButtons[type], type == 0 ? 1.0f : 0.0f);

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    // As a host does: the rate and block size first, then the preparation.
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    // 48000 / 512 gives 93 blocks, or 47616 samples, just under a second.
    for (int block = 0; block < (int) sampleRate / blockSize; ++block)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto t = (double) (block * blockSize + i) / sampleRate;
            // Two sines at 110 and 277.2 Hz, with amplitudes 0.05 and 0.03, so the peak stays at
            // 0.08. The right channel is 0.9 of the left.
            const auto chord = 0.05 * std::sin (juce::MathConstants<double>::twoPi * 110.0 * t) + 0.03 * std::sin (juce::MathConstants<double>::twoPi * 277.2 * t);
            buffer.setSample (0, i, (float) chord);
            buffer.setSample (1, i, (float) (0.9 * chord));
        }

        // processBlock works in place, which is why the buffer is refilled before every block.
        processor.processBlock (buffer, midi);
    }

    Window window;
    window.editor.reset (dynamic_cast<GuipluginAudioProcessorEditor*> (processor.createEditor()));

    // If the editor is not a GuipluginAudioProcessorEditor, the cast gives null and the window
    // comes back with no picture.
    if (window.editor == nullptr)
        return window;

    // The meters' clip lamps show lit until their timers first look at the levels.
    testSupport::runTimersOfPeriod (meterPeriodMilliseconds);

    // Converted to RGB, so the picture has no alpha channel.
    window.picture = window.editor->createComponentSnapshot (window.editor->getLocalBounds(), true, 1.0f).convertedToFormat (juce::Image::RGB);
    return window;
}

//==============================================================================
bool writePng (const juce::Image& picture, const juce::File& file)
{
    // The old file is deleted first, because FileOutputStream would otherwise write after its
    // existing contents.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    // Returns false when the stream did not open or the PNG could not be written.
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (picture, stream);
}
} // namespace DocumentPictures
