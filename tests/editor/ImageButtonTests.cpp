/*
 * Checks that three image button classes draw either the top or the bottom half of one picture,
 * chosen by their state. AnyButton builds any of the three behind a juce::Button pointer and
 * exposes its public buttonImage. This lets one parameterised test set the picture, bounds, toggle
 * state and mouse state for each class and compare a snapshot with the expected half. Further
 * tests cover an odd last row, buttons with no picture, the push button's hit area, and the toggle
 * classes' names and clicking.
 */
#include "ControlSnapshots.h"
#include "MessageLoop.h"

#include <BinaryData.h>
#include <Machinetogglebutton.h>
#include <RetroCircuitSimpleButton.h>
#include <Retrotogglebutton.h>

#include <memory>

using namespace ControlSnapshots;
using testSupport::runMessageLoopUntil;

namespace
{
enum class ButtonClass
{
    machineToggle,
    retroToggle,
    simple
};

// Owns one button of the chosen class and keeps a pointer to that object's buttonImage, so the
// picture can be set without knowing the type. The pointer stays valid only while button holds the
// object.
struct AnyButton
{
    explicit AnyButton (ButtonClass kind)
    {
        switch (kind)
        {
            case ButtonClass::machineToggle:
                button = std::make_unique<Machinetogglebutton> ("typeA Button");
                picture = &static_cast<Machinetogglebutton&> (*button).buttonImage;
                break;
            case ButtonClass::retroToggle:
                button = std::make_unique<Retrotogglebutton> ("powerButton");
                picture = &static_cast<Retrotogglebutton&> (*button).buttonImage;
                break;
            case ButtonClass::simple:
                button = std::make_unique<RetroCircuitSimpleButton> ("Save Button");
                picture = &static_cast<RetroCircuitSimpleButton&> (*button).buttonImage;
                break;
        }
    }

    std::unique_ptr<juce::Button> button;
    juce::Image* picture = nullptr;
};

// One table row. lowerLook names the expected half: the toggle classes take the lower half when
// on, whatever the mouse does, while the simple button takes it only while pressed and ignores its
// toggle state. drawnHeight is how far down the look is drawn: the full height for the toggles,
// and half the height rounded down for the simple button, so 133 gives 66, 120 gives 60 and 61
// gives 30.
struct ButtonCase
{
    const char* what;
    ButtonClass kind;
    const char* data;
    int size;
    int width, height;
    bool on;
    juce::Button::ButtonState mouse;
    bool lowerLook;
    int drawnHeight; // rows of the bounds the look is drawn into
};

void PrintTo (const ButtonCase& c, std::ostream* out) { *out << c.what; }

class ImageButtonLooks : public ::testing::TestWithParam<ButtonCase>
{
};

// Short names for the three mouse states used in the table.
constexpr auto up = juce::Button::buttonNormal;
constexpr auto over = juce::Button::buttonOver;
constexpr auto down = juce::Button::buttonDown;

// clang-format off
    const ButtonCase buttonCases[] = {
        { "type button off, natural size",            ButtonClass::machineToggle, BinaryData::A_button_png, BinaryData::A_button_pngSize, 129, 106, false, up,   false, 106 },
        { "type button on, natural size",             ButtonClass::machineToggle, BinaryData::A_button_png, BinaryData::A_button_pngSize, 129, 106, true,  up,   true,  106 },
        { "type button off under the mouse",          ButtonClass::machineToggle, BinaryData::H_button_png, BinaryData::H_button_pngSize, 129, 106, false, over, false, 106 },
        { "type button off while pressed",            ButtonClass::machineToggle, BinaryData::H_button_png, BinaryData::H_button_pngSize, 129, 106, false, down, false, 106 },
        { "type button on while pressed",             ButtonClass::machineToggle, BinaryData::H_button_png, BinaryData::H_button_pngSize, 129, 106, true,  down, true,  106 },
        { "type button on, other size",               ButtonClass::machineToggle, BinaryData::C_button_png, BinaryData::C_button_pngSize, 60, 90,   true,  up,   true,  90 },
        { "AG switch on, natural size",               ButtonClass::retroToggle, BinaryData::AG_Button_png, BinaryData::AG_Button_pngSize, 101, 105, true,  up,   true,  105 },
        { "sm switch off, shrunk to 33 x 35",         ButtonClass::retroToggle, BinaryData::small_Button_png, BinaryData::small_Button_pngSize, 33, 35, false, up, false, 35 },
        { "sm switch on, shrunk to 33 x 35",          ButtonClass::retroToggle, BinaryData::small_Button_png, BinaryData::small_Button_pngSize, 33, 35, true,  over, true, 35 },
        { "power switch on, shrunk to 88 x 42",       ButtonClass::retroToggle, BinaryData::main_power_switch_133x63_png, BinaryData::main_power_switch_133x63_pngSize, 88, 42, true, up, true, 42 },
        { "power switch off, shrunk to 88 x 42",      ButtonClass::retroToggle, BinaryData::main_power_switch_133x63_png, BinaryData::main_power_switch_133x63_pngSize, 88, 42, false, down, false, 42 },
        { "type picture on a switch, as the type button draws it", ButtonClass::retroToggle, BinaryData::A_button_png, BinaryData::A_button_pngSize, 129, 106, true, up, true, 106 },
        { "Save released, top 66 rows of 133",        ButtonClass::simple, BinaryData::Save_60x60_png, BinaryData::Save_60x60_pngSize, 66, 133, false, up,   false, 66 },
        { "Save pressed, top 66 rows of 133",         ButtonClass::simple, BinaryData::Save_60x60_png, BinaryData::Save_60x60_pngSize, 66, 133, false, down, true,  66 },
        { "Delete under the mouse is the released look", ButtonClass::simple, BinaryData::Delete_60x60_png, BinaryData::Delete_60x60_pngSize, 66, 133, false, over, false, 66 },
        { "Delete toggled on is still the released look", ButtonClass::simple, BinaryData::Delete_60x60_png, BinaryData::Delete_60x60_pngSize, 66, 133, true, up, false, 66 },
        { "Previous pressed, unscaled 60 x 60 of 120", ButtonClass::simple, BinaryData::LeftPreset_60x60_png, BinaryData::LeftPreset_60x60_pngSize, 60, 120, false, down, true, 60 },
        { "Next released, unscaled 60 x 60 of 120",   ButtonClass::simple, BinaryData::RightPreset_60x60_png, BinaryData::RightPreset_60x60_pngSize, 60, 120, false, up, false, 60 },
        { "Next pressed, odd height 61",              ButtonClass::simple, BinaryData::RightPreset_60x60_png, BinaryData::RightPreset_60x60_pngSize, 50, 61, false, down, true, 30 },
    };
// clang-format on
} // namespace

TEST_P (ImageButtonLooks, DrawTheLookOfTheirStateFromTheSamePicture)
{
    const auto& c = GetParam();
    AnyButton b (c.kind);
    const auto picture = resourceImage (c.data, c.size);
    ASSERT_TRUE (picture.isValid());

    *b.picture = picture;
    b.button->setBounds (0, 0, c.width, c.height);
    // dontSendNotification sets the toggle state without notifying listeners or calling onClick.
    b.button->setToggleState (c.on, juce::dontSendNotification);
    // setState forces the mouse state directly, with no mouse events.
    b.button->setState (c.mouse);

    // The halving uses integer division, so an odd height leaves its last row out of both looks.
    // With 5 rows the looks are rows 0-1 and 2-3, as AnOddLastRowBelongsToNeitherLook checks.
    const auto half = picture.getHeight() / 2;
    const juce::Rectangle<int> look { 0, c.lowerLook ? half : 0, picture.getWidth(), half };
    const auto expected = drawnRegion (c.width, c.height, picture, look, { 0, 0, c.width, c.drawnHeight });

    // The two looks differ, so the comparison tells them apart.
    const auto otherLook = drawnRegion (c.width, c.height, picture, look.withY (c.lowerLook ? 0 : half), { 0, 0, c.width, c.drawnHeight });
    // Without this guard, a picture whose two halves draw alike would pass whichever half the
    // button picked.
    ASSERT_FALSE (samePixels (otherLook, expected));

    EXPECT_TRUE (samePixels (snapshot (*b.button), expected));
}

INSTANTIATE_TEST_SUITE_P (Buttons, ImageButtonLooks, ::testing::ValuesIn (buttonCases));

TEST (ImageButtons, AnOddLastRowBelongsToNeitherLook)
{
    // Rows 0-1 red (off), rows 2-3 green (on), row 4 blue: a 4 x 5 picture.
    juce::Image picture (juce::Image::ARGB, 4, 5, true);
    {
        juce::Graphics g (picture);
        g.setColour (juce::Colours::red);
        g.fillRect (0, 0, 4, 2);
        g.setColour (juce::Colours::lime);
        g.fillRect (0, 2, 4, 2);
        g.setColour (juce::Colours::blue);
        g.fillRect (0, 4, 4, 1);
    }

    // At 4 × 2 the on look is drawn unscaled, so any trace of the blue row 4 would show as a pixel
    // that is not exactly lime.
    Retrotogglebutton toggle ("smButton");
    toggle.buttonImage = picture;
    toggle.setBounds (0, 0, 4, 2);
    toggle.setToggleState (true, juce::dontSendNotification);

    juce::Image exactlyGreen (juce::Image::ARGB, 4, 2, true);
    exactlyGreen.clear (exactlyGreen.getBounds(), juce::Colours::lime);
    EXPECT_TRUE (samePixels (snapshot (toggle), exactlyGreen));

    RetroCircuitSimpleButton push ("Next Preset Button");
    push.buttonImage = picture;
    // At 4 × 4 the pressed look fills the top 2 rows, and the bottom 2 rows must stay transparent.
    push.setBounds (0, 0, 4, 4);
    push.setState (juce::Button::buttonDown);

    juce::Image greenOnTop (juce::Image::ARGB, 4, 4, true);
    greenOnTop.clear ({ 0, 0, 4, 2 }, juce::Colours::lime);
    EXPECT_TRUE (samePixels (snapshot (push), greenOnTop));
}

TEST (ImageButtons, WithoutAPictureDrawNothingAndStillClick)
{
    // Each class goes through all six pairs of toggle state and mouse state with no picture set.
    for (auto kind : { ButtonClass::machineToggle, ButtonClass::retroToggle, ButtonClass::simple })
    {
        AnyButton b (kind);
        b.button->setBounds (0, 0, 66, 133);

        for (auto on : { false, true })
            for (auto state : { up, over, down })
            {
                b.button->setToggleState (on, juce::dontSendNotification);
                b.button->setState (state);
                EXPECT_TRUE (isFullyTransparent (snapshot (*b.button)));
            }

        // Resetting to off and released means each toggle class should read true after exactly one
        // click.
        b.button->setState (up);
        b.button->setToggleState (false, juce::dontSendNotification);

        int clicks = 0;
        b.button->onClick = [&]
        { ++clicks; };
        // triggerClick delivers the click asynchronously, so the message loop runs until onClick
        // has been called once.
        b.button->triggerClick();
        ASSERT_TRUE (runMessageLoopUntil ([&]
                                          { return clicks == 1; }));

        // The toggle classes flip their state before the click message; the push button never does.
        EXPECT_EQ (b.button->getToggleState(), kind != ButtonClass::simple);
    }
}

TEST (ImageButtons, PushButtonTakesClicksOverItsWholeBounds)
{
    RetroCircuitSimpleButton save ("Save Button");
    save.buttonImage = resourceImage (BinaryData::Save_60x60_png, BinaryData::Save_60x60_pngSize);
    save.setBounds (0, 0, 66, 133);

    EXPECT_EQ (save.getName(), "Save Button");
    EXPECT_FALSE (save.getClickingTogglesState());

    // Rows 0 and 65 lie in the drawn look and rows 66 and 132 below it, so clicks must land
    // anywhere in all 133 rows even though only the top 66 are drawn.
    for (auto y : { 0, 65, 66, 132 })
        EXPECT_TRUE (save.hitTest (33, y)) << y;

    // Nothing is drawn below the look.
    const auto picture = snapshot (save);
    // The clipped area starts at row 66 and runs 67 rows, to the bottom of the 133.
    EXPECT_TRUE (isFullyTransparent (picture.getClippedImage ({ 0, 66, 66, 67 })));
}

TEST (ImageButtons, ToggleClassesToggleOnClickAndKeepTheirName)
{
    // The name passed in must also be the button text, and each class starts with an invalid
    // picture.
    Machinetogglebutton type ("typeB Button");
    Retrotogglebutton power ("powerButton");

    EXPECT_EQ (type.getName(), "typeB Button");
    EXPECT_EQ (type.getButtonText(), "typeB Button");
    EXPECT_EQ (power.getName(), "powerButton");
    EXPECT_TRUE (type.getClickingTogglesState());
    EXPECT_TRUE (power.getClickingTogglesState());
    EXPECT_FALSE (type.buttonImage.isValid());
    EXPECT_FALSE (power.buttonImage.isValid());
}
