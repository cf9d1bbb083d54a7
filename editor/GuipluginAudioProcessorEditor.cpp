#include "GuipluginAudioProcessorEditor.h"

#include "FadeinPopupSlider.h"
#include "GuipluginAudioProcessor.h"
#include "ParameterIds.h"

#include <BinaryData.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
using Style = juce::Slider::SliderStyle;

const juce::Identifier sizeRatioKey { "sizeRatio" };
constexpr double defaultSizeRatio = 0.5;

juce::Image imageFromMemory (const void* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

//==============================================================================
enum class KnobLook
{
    none, // the framework's default look
    bidirectional,
    reverse,
    plain,
    fader,
    small,
    large,
    equaliser
};

struct Knob
{
    int index; // slot in editorSliders
    bool popup; // a FadeinPopupSlider; otherwise a plain juce::Slider
    const char* componentName;
    Style style;
    KnobLook look;
    double doubleClickValue; // what a bound knob's attachment replaces by the parameter's default
    const char* suffix;
    const char* attachmentId;
    juce::Rectangle<int> bounds; // design-canvas units
    bool setsTextBox; // passes read-only off, 150 x 100 with its NoTextBox
};

// In construction order, which is also the z-order. "LFFreqKnob", "HFFreqKnob", "lpKnob" and
// "hpKnob" lie right of the canvas and never show.
const Knob knobs[] {
    { 0, false, "driveKnob", Style::RotaryHorizontalDrag, KnobLook::fader, 0.5, "", "driveKnob", { 114, 533, 465, 102 }, true },
    { 1, false, "outpKnob", Style::RotaryVerticalDrag, KnobLook::small, 0.5, "", "outPKnob", { 712, 542, 99, 84 }, true },
    { 3, false, "reduxKnob", Style::RotaryVerticalDrag, KnobLook::large, 0.5, "", "reduxKnob", { 540, 703, 129, 135 }, true },
    { 2, false, "SdriveKnob", Style::RotaryVerticalDrag, KnobLook::large, 0.5, "", "SdriveKnob", { 412, 703, 129, 135 }, true },
    { 19, true, "", Style::RotaryVerticalDrag, KnobLook::large, 0.0, " %", "drymixKnob", { 662, 703, 129, 135 }, false },
    { 6, true, "", Style::RotaryVerticalDrag, KnobLook::equaliser, 1.0, " dB", "LFKnob", { 384, 910, 130, 130 }, false },
    { 8, true, "", Style::RotaryVerticalDrag, KnobLook::equaliser, 1.0, " dB", "MFKnob", { 535, 910, 130, 130 }, false },
    { 7, true, "", Style::RotaryVerticalDrag, KnobLook::equaliser, 1.0, " dB", "HFKnob", { 685, 910, 130, 130 }, false },
    { 9, true, "", Style::RotaryVerticalDrag, KnobLook::none, 1.0, " Hz", "LFFreqKnob", { 1308, 1108, 226, 245 }, false },
    { 10, true, "", Style::RotaryVerticalDrag, KnobLook::none, 1.0, " Hz", "HFFreqKnob", { 1308, 427, 226, 245 }, false },
    { 17, true, "", Style::RotaryVerticalDrag, KnobLook::bidirectional, 0.0, " dB", "intrimKnob", { 770, 38, 50, 50 }, false },
    { 18, true, "", Style::RotaryVerticalDrag, KnobLook::bidirectional, 0.0, " dB", "outtrimKnob", { 840, 38, 50, 50 }, true },
    { 4, true, "", Style::RotaryVerticalDrag, KnobLook::reverse, 1.0, " Hz", "lpKnob", { 1185, 21, 75, 75 }, false },
    { 5, true, "", Style::RotaryVerticalDrag, KnobLook::plain, 1.0, " Hz", "hpKnob", { 1099, 21, 75, 75 }, false },
};

const Knob& knobAt (int index)
{
    for (const auto& knob : knobs)
        if (knob.index == index)
            return knob;

    jassertfalse;
    return knobs[0];
}

// By knob index, in the order the attachments are made.
constexpr int sliderAttachmentOrder[] { 6, 8, 7, 9, 10, 0, 2, 1, 3, 17, 18, 19, 4, 5 };

// By knob index, in the order the layout places the knobs: the main knobs, then (after the
// type buttons) the trims and the two unbound ones.
constexpr int mainKnobLayoutOrder[] { 0, 1, 2, 3, 19, 6, 8, 7, 9, 10 };
constexpr int topKnobLayoutOrder[] { 17, 18, 4, 5 };

// The destructor takes the looks back in this order.
constexpr int knobLookResetOrder[] { 0, 1, 2, 3, 6, 8, 7, 9, 10, 17, 18, 19, 4, 5 };

//==============================================================================
struct TypeArt
{
    const char* screen;
    int screenSize;
    const char* button;
    int buttonSize;
};

const TypeArt typeArt[GuipluginAudioProcessorEditor::numTypes] {
    { BinaryData::A_scrn_png, BinaryData::A_scrn_pngSize, BinaryData::A_button_png, BinaryData::A_button_pngSize },
    { BinaryData::B_scrn_png, BinaryData::B_scrn_pngSize, BinaryData::B_button_png, BinaryData::B_button_pngSize },
    { BinaryData::C_scrn_png, BinaryData::C_scrn_pngSize, BinaryData::C_button_png, BinaryData::C_button_pngSize },
    { BinaryData::D_scrn_png, BinaryData::D_scrn_pngSize, BinaryData::D_button_png, BinaryData::D_button_pngSize },
    { BinaryData::E_scrn_png, BinaryData::E_scrn_pngSize, BinaryData::E_button_png, BinaryData::E_button_pngSize },
    { BinaryData::F_scrn_png, BinaryData::F_scrn_pngSize, BinaryData::F_button_png, BinaryData::F_button_pngSize },
    { BinaryData::G_scrn_png, BinaryData::G_scrn_pngSize, BinaryData::G_button_png, BinaryData::G_button_pngSize },
    { BinaryData::H_scrn_png, BinaryData::H_scrn_pngSize, BinaryData::H_button_png, BinaryData::H_button_pngSize },
};

const juce::Rectangle<int> typeButtonBounds[GuipluginAudioProcessorEditor::numTypes] {
    { 105, 666, 129, 106 },
    { 230, 666, 129, 106 },
    { 105, 765, 129, 106 },
    { 230, 765, 129, 106 },
    { 105, 864, 129, 106 },
    { 230, 864, 129, 106 },
    { 105, 962, 129, 106 },
    { 230, 962, 129, 106 },
};

// The other children's design rectangles.
const juce::Rectangle<int> gainReductionBounds { 184, 408, 231, 50 };
const juce::Rectangle<int> presetBoxBounds { 184, 1, 350, 120 };
const juce::Rectangle<int> meterLeftBounds { 634, 238, 73, 248 };
const juce::Rectangle<int> meterRightBounds { 716, 238, 73, 248 };
const juce::Rectangle<int> saveBounds { 610, 30, 66, 133 };
const juce::Rectangle<int> deleteBounds { 667, 30, 66, 133 };
const juce::Rectangle<int> previousBounds { 526, 32, 60, 120 };
const juce::Rectangle<int> nextBounds { 559, 32, 60, 120 };
const juce::Rectangle<int> agBounds { 611, 534, 101, 105 };
const juce::Rectangle<int> smBounds { 417, 682, 33, 35 };
const juce::Rectangle<int> sm2Bounds { 543, 682, 33, 35 };
const juce::Rectangle<int> powerBounds { 9, 40, 88, 42 };
const juce::Rectangle<int> screenBounds { 164, 255, 432, 224 };

const juce::Rectangle<int> otherChildBounds[] { gainReductionBounds, presetBoxBounds, meterLeftBounds, meterRightBounds, saveBounds, deleteBounds, previousBounds, nextBounds, agBounds, smBounds, sm2Bounds, powerBounds, screenBounds };

constexpr juce::uint64 gainReductionFrames = 60;

//==============================================================================
// The largest scale at which every child's shown rectangle still has int coordinates: the
// farthest design edge of any child (the knobs right of the canvas reach x 1534) times the scale
// stays within int. Beyond it the framework's float-to-int conversions of the children's bounds
// overflow. The framework transforms in single precision, whose steps are 128 just below 2^31: the
// limit keeps a few steps clear of INT_MAX, so a product rounded up still converts.
double largestLayoutScale()
{
    auto farthest = juce::jmax (GuipluginAudioProcessorEditor::designWidth, GuipluginAudioProcessorEditor::designHeight);
    const auto reach = [&farthest] (juce::Rectangle<int> bounds)
    { farthest = juce::jmax (farthest, bounds.getRight(), bounds.getBottom()); };

    for (const auto& knob : knobs)
        reach (knob.bounds);

    for (auto bounds : typeButtonBounds)
        reach (bounds);

    for (auto bounds : otherChildBounds)
        reach (bounds);

    constexpr double roundingRoom = 1024.0;
    return ((double) std::numeric_limits<int>::max() - roundingRoom) / (double) farthest;
}

// The window size for a stored ratio, truncated toward zero. A ratio that gives no window at all
// (not a number, zero, negative, less than a pixel wide) opens at the default size; one whose
// layout cannot be represented opens at the largest size the window can be dragged to.
juce::Point<int> windowSizeFor (double ratio)
{
    const auto width = (double) GuipluginAudioProcessorEditor::designWidth * ratio;
    const auto height = (double) GuipluginAudioProcessorEditor::designHeight * ratio;

    if (! (width >= 1.0 && height >= 1.0))
        return windowSizeFor (defaultSizeRatio);

    if (ratio > largestLayoutScale())
        return { GuipluginAudioProcessorEditor::designWidth, GuipluginAudioProcessorEditor::designHeight };

    return { (int) width, (int) height };
}

//==============================================================================
// How the design canvas is shown in a window of a given size.
//
// A window of the design's shape is scaled by its width alone, the canvas at its top left, as the
// corner and the host's size check keep it. Their sizes are whole pixels, so the shape is taken
// with a pixel's play: the width lies within one pixel of the design's width at the window's height,
// |1200 w - 926 h| <= 1200. That covers every size the constrainer, the VST3 client's size check
// (it rounds up) and a stored ratio (both sides truncated) give.
//
// Any other shape (a host that sizes the window without asking) shows the whole canvas at the
// largest scale that fits, centred on whole pixels; the margins are the window's grey.
struct CanvasPlacement
{
    float scale = 0.0f; // window pixels per design unit; no layout unless above zero
    juce::Point<float> origin; // where the canvas's top left lands, in whole pixels
    float rightMargin = 0.0f; // between the canvas and the window's right edge
    bool fitted = false; // the window is not of the design's shape

    juce::AffineTransform canvasTransform() const
    {
        const auto scaling = juce::AffineTransform::scale (scale);
        return fitted ? scaling.translated (origin) : scaling;
    }

    // For the children beyond the canvas's right edge: they stay beyond the window's, so a margin
    // never shows them.
    juce::AffineTransform beyondCanvasTransform() const
    {
        return fitted ? canvasTransform().translated (rightMargin, 0.0f) : canvasTransform();
    }
};

bool hasDesignShape (int width, int height)
{
    using Editor = GuipluginAudioProcessorEditor;
    return std::abs ((juce::int64) Editor::designHeight * width - (juce::int64) Editor::designWidth * height) <= (juce::int64) Editor::designHeight;
}

CanvasPlacement placementFor (int width, int height)
{
    using Editor = GuipluginAudioProcessorEditor;
    CanvasPlacement placement;

    // A host may give any size: beyond the largest layout that can be represented, the canvas is
    // placed in the top left part of that size, and the rest of the window is margin.
    const auto largest = largestLayoutScale();
    width = juce::jmin (width, (int) ((double) Editor::designWidth * largest));
    height = juce::jmin (height, (int) ((double) Editor::designHeight * largest));

    if (hasDesignShape (width, height))
    {
        placement.scale = (float) width / (float) Editor::designWidth;
        return placement;
    }

    placement.fitted = true;
    placement.scale = juce::jmin ((float) width / (float) Editor::designWidth, (float) height / (float) Editor::designHeight);

    const auto marginX = juce::jmax (0.0f, (float) width - (float) Editor::designWidth * placement.scale);
    const auto marginY = juce::jmax (0.0f, (float) height - (float) Editor::designHeight * placement.scale);
    placement.origin = { std::floor (marginX / 2.0f), std::floor (marginY / 2.0f) };
    placement.rightMargin = marginX - placement.origin.x;
    return placement;
}
} // namespace

//==============================================================================
GuipluginAudioProcessorEditor::GuipluginAudioProcessorEditor (GuipluginAudioProcessor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse),
      backgroundImage (imageFromMemory (BinaryData::Korvalune_BG_png, BinaryData::Korvalune_BG_pngSize)),
      processorRef (processorToUse),
      presetBox (processorToUse.getPresetManager()),
      gainReductionStrip (&processorToUse.gainReductionDisplay, 1.0f),
      outputMeterLeft (processorToUse.leftMeterLevels),
      outputMeterRight (processorToUse.rightMeterLevels)
{
    tooltipWindow.setMillisecondsBeforeTipAppears (100);
    tooltipWindow.setLookAndFeel (&tooltipLookAndFeel);

    const auto gainReductionImage = imageFromMemory (BinaryData::GRedx_png, BinaryData::GRedx_pngSize);

    createKnobs();

    gainReductionStrip.setImage (gainReductionImage, gainReductionFrames);
    addAndMakeVisible (gainReductionStrip);

    addAndMakeVisible (presetBox);
    presetBox.setLookAndFeel (&presetLookAndFeel);

    addAndMakeVisible (outputMeterLeft);
    addAndMakeVisible (outputMeterRight);

    // Preset buttons: picture, cursor, reaction, then added.
    struct PresetButton
    {
        RetroCircuitSimpleButton& button;
        const char* image;
        int imageSize;
        void (GuipluginAudioProcessorEditor::*reaction)();
    };

    for (const auto& entry : { PresetButton { saveButton, BinaryData::Save_60x60_png, BinaryData::Save_60x60_pngSize, &GuipluginAudioProcessorEditor::onSaveButtonClicked },
                               PresetButton { deleteButton, BinaryData::Delete_60x60_png, BinaryData::Delete_60x60_pngSize, &GuipluginAudioProcessorEditor::onDeleteButtonClicked },
                               PresetButton { previousPresetButton, BinaryData::LeftPreset_60x60_png, BinaryData::LeftPreset_60x60_pngSize, &GuipluginAudioProcessorEditor::onPreviousPresetClicked },
                               PresetButton { nextPresetButton, BinaryData::RightPreset_60x60_png, BinaryData::RightPreset_60x60_pngSize, &GuipluginAudioProcessorEditor::onNextPresetClicked } })
    {
        entry.button.buttonImage = imageFromMemory (entry.image, entry.imageSize);
        entry.button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        entry.button.onClick = [this, reaction = entry.reaction]
        { (this->*reaction)(); };
        addAndMakeVisible (entry.button);
    }

    // Switches: on before their attachments exist, so that one whose parameter is off runs its
    // reaction once when the attachment turns it off.
    struct Switch
    {
        Retrotogglebutton& button;
        const char* image;
        int imageSize;
        void (GuipluginAudioProcessorEditor::*reaction)();
    };

    for (const auto& entry : { Switch { AGButton, BinaryData::AG_Button_png, BinaryData::AG_Button_pngSize, &GuipluginAudioProcessorEditor::onAGButtonClicked },
                               Switch { smButton, BinaryData::small_Button_png, BinaryData::small_Button_pngSize, &GuipluginAudioProcessorEditor::onSmButtonClicked },
                               Switch { sm2Button, BinaryData::small_Button_png, BinaryData::small_Button_pngSize, &GuipluginAudioProcessorEditor::onSm2ButtonClicked },
                               Switch { powerButton, BinaryData::main_power_switch_133x63_png, BinaryData::main_power_switch_133x63_pngSize, &GuipluginAudioProcessorEditor::onPowerButtonClicked } })
    {
        entry.button.buttonImage = imageFromMemory (entry.image, entry.imageSize);
        entry.button.setToggleState (true, juce::dontSendNotification);
        addAndMakeVisible (entry.button);
        entry.button.onClick = [this, reaction = entry.reaction]
        { (this->*reaction)(); };
    }

    for (int type = 0; type < numTypes; ++type)
        typeScreens[(size_t) type].setImage (imageFromMemory (typeArt[type].screen, typeArt[type].screenSize));

    for (auto& screen : typeScreens)
        addAndMakeVisible (screen);

    for (auto& screen : typeScreens)
        screen.setVisible (false);

    // Each type button shows its own parameter. A click does not toggle it: its reaction makes the
    // clicked type the only one on (selectType), so only the user's click ever writes a type.
    for (int type = 0; type < numTypes; ++type)
    {
        auto& button = typeButtons[(size_t) type];
        button.buttonImage = imageFromMemory (typeArt[type].button, typeArt[type].buttonSize);
        button.setClickingTogglesState (false);
        button.setToggleable (true);
        addAndMakeVisible (button);
        button.onClick = [this, type]
        { onTypeButtonClicked (type); };
    }

    // Every reaction is in place, so the attachments' first updates already run them.
    createButtonAttachments();
    createSliderAttachments();

    applyStoredSize();
}

GuipluginAudioProcessorEditor::~GuipluginAudioProcessorEditor()
{
    // An open preset menu uses the preset look, which goes before the box that would close it.
    presetBox.hidePopup();
    presetBox.setLookAndFeel (nullptr);

    for (auto index : knobLookResetOrder)
        editorSliders[(size_t) index]->setLookAndFeel (nullptr);

    // The tooltip look goes before the tooltip window: the window must not be left using it.
    tooltipWindow.setLookAndFeel (nullptr);

    processorRef.editorClosed();
}

//==============================================================================
void GuipluginAudioProcessorEditor::createKnobs()
{
    for (const auto& knob : knobs)
    {
        auto& slot = editorSliders[(size_t) knob.index];

        if (knob.popup)
            slot = std::make_unique<FadeinPopupSlider> (knob.style, juce::Slider::NoTextBox);
        else
            slot = std::make_unique<juce::Slider> (knob.componentName);

        auto& slider = *slot;
        addAndMakeVisible (slider);

        if (! knob.popup)
            slider.setSliderStyle (knob.style);

        if (knob.setsTextBox)
            slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 150, 100);

        if (auto* look = knobLook (knob.index))
            slider.setLookAndFeel (look);

        slider.setDoubleClickReturnValue (true, knob.doubleClickValue, juce::ModifierKeys::altModifier);

        if (*knob.suffix != 0)
            slider.setTextValueSuffix (knob.suffix);
    }
}

juce::LookAndFeel* GuipluginAudioProcessorEditor::knobLook (int knobIndex) noexcept
{
    switch (knobAt (knobIndex).look)
    {
        case KnobLook::bidirectional:
            return &lookAndFeelBI;
        case KnobLook::reverse:
            return &lookAndFeelREV;
        case KnobLook::plain:
            return &lookAndFeelKn;
        case KnobLook::fader:
            return &lookAndFeelA;
        case KnobLook::small:
            return &lookAndFeelC;
        case KnobLook::large:
            return &lookAndFeelD;
        case KnobLook::equaliser:
            return &lookAndFeelE;
        case KnobLook::none:
            break;
    }

    return nullptr;
}

void GuipluginAudioProcessorEditor::createButtonAttachments()
{
    auto& parameters = processorRef.getValueTreeState();
    auto& slots = editorAttachments.buttons;

    for (int type = 0; type < numTypes; ++type)
        slots[(size_t) (4 + type)] = std::make_unique<ButtonAttachment> (parameters, ParameterIds::typeButtons[type], typeButtons[(size_t) type]);

    slots[1] = std::make_unique<ButtonAttachment> (parameters, ParameterIds::AGButton, AGButton);
    slots[2] = std::make_unique<ButtonAttachment> (parameters, ParameterIds::smButton, smButton);
    slots[3] = std::make_unique<ButtonAttachment> (parameters, ParameterIds::sm2Button, sm2Button);
    slots[0] = std::make_unique<ButtonAttachment> (parameters, ParameterIds::powerButton, powerButton);
}

void GuipluginAudioProcessorEditor::createSliderAttachments()
{
    auto& parameters = processorRef.getValueTreeState();

    for (auto index : sliderAttachmentOrder)
    {
        const auto& knob = knobAt (index);

        // "lpKnob" and "hpKnob" name no parameter: their slots stay empty, which is what an
        // attachment to an unknown id amounts to (the framework would also assert on it), and the
        // knobs keep the range 0 to 10 and their double-click value.
        if (parameters.getParameter (knob.attachmentId) != nullptr)
            editorAttachments.sliders[(size_t) index] = std::make_unique<SliderAttachment> (parameters, knob.attachmentId, *editorSliders[(size_t) index]);
    }
}

//==============================================================================
// The same file for every form of the plug-in: named after the product, common to all users.
juce::PropertiesFile::Options GuipluginAudioProcessorEditor::settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Korvalune";
    options.filenameSuffix = "settings";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = true;
    return options;
}

void GuipluginAudioProcessorEditor::applyStoredSize()
{
    appProperties.setStorageParameters (settingsOptions());

    if (auto* sizeConstrainer = getConstrainer())
    {
        sizeConstrainer->setFixedAspectRatio ((double) designWidth / (double) designHeight);
        sizeConstrainer->setSizeLimits (308, 400, designWidth, designHeight);
    }

    // The common file, or the user's when the common one cannot be written.
    auto ratio = defaultSizeRatio;

    if (auto* settings = appProperties.getCommonSettings (true))
        ratio = settings->getDoubleValue (sizeRatioKey, defaultSizeRatio);

    setResizable (true, true);

    // Not held to the limits: the next constrained resize brings the window within them.
    const auto size = windowSizeFor (ratio);
    setSize (size.x, size.y);
}

void GuipluginAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Opaque, so the background is drawn at full opacity; also the margins' colour.
    g.setColour (juce::Colours::darkgrey);
    const auto placement = placementFor (getWidth(), getHeight());

    if (! placement.fitted)
    {
        g.drawImage (backgroundImage, 0, 0, getWidth(), getHeight(), 0, 0, designWidth, designHeight);
        return;
    }

    g.fillAll();

    if (placement.scale > 0.0f)
        g.drawImageTransformed (backgroundImage, placement.canvasTransform());
}

void GuipluginAudioProcessorEditor::resized()
{
    const auto placement = placementFor (getWidth(), getHeight());

    // Below one pixel there is no scale to lay out at (the transform would have no inverse); the
    // children keep the last layout and nothing is stored.
    if (! (placement.scale > 0.0f))
        return;

    // Every layout stores its scale, so a resize is remembered even if the window closes at once.
    if (auto* settings = appProperties.getCommonSettings (true))
        settings->setValue (sizeRatioKey, (double) placement.scale);

    const auto transform = placement.canvasTransform();
    const auto beyondCanvas = placement.beyondCanvasTransform();
    const auto place = [&transform, &beyondCanvas] (juce::Component& child, juce::Rectangle<int> bounds)
    {
        child.setBounds (bounds);
        child.setTransform (bounds.getX() >= designWidth ? beyondCanvas : transform);
    };

    for (auto index : mainKnobLayoutOrder)
        place (*editorSliders[(size_t) index], knobAt (index).bounds);

    for (int type = 0; type < numTypes; ++type)
        place (typeButtons[(size_t) type], typeButtonBounds[type]);

    for (auto index : topKnobLayoutOrder)
        place (*editorSliders[(size_t) index], knobAt (index).bounds);

    place (AGButton, agBounds);
    place (smButton, smBounds);
    place (sm2Button, sm2Bounds);
    place (presetBox, presetBoxBounds);
    place (saveButton, saveBounds);
    place (deleteButton, deleteBounds);
    place (previousPresetButton, previousBounds);
    place (nextPresetButton, nextBounds);
    place (powerButton, powerBounds);
    place (outputMeterLeft, meterLeftBounds);
    place (outputMeterRight, meterRightBounds);
    place (gainReductionStrip, gainReductionBounds);

    for (auto& screen : typeScreens)
        place (screen, screenBounds);
}

//==============================================================================
void GuipluginAudioProcessorEditor::onSaveButtonClicked()
{
    presetBox.saveCurrentPreset();
}

void GuipluginAudioProcessorEditor::onDeleteButtonClicked()
{
    presetBox.deleteSelectedPreset();
}

void GuipluginAudioProcessorEditor::onPreviousPresetClicked()
{
    presetBox.selectPreviousPreset();
}

void GuipluginAudioProcessorEditor::onNextPresetClicked()
{
    presetBox.selectNextPreset();
}

namespace
{
// Shows the state the switch already has (the flag is its opposite) and restores that invariant
// for the new state: the reaction never changes the switch or its parameter.
void followSwitch (juce::Button& button, bool& clickFlag)
{
    button.setToggleState (clickFlag, juce::dontSendNotification);
    clickFlag = ! clickFlag;
}
} // namespace

void GuipluginAudioProcessorEditor::onAGButtonClicked()
{
    followSwitch (AGButton, agClickFlag);
}

void GuipluginAudioProcessorEditor::onSmButtonClicked()
{
    followSwitch (smButton, smClickFlag);
}

void GuipluginAudioProcessorEditor::onSm2ButtonClicked()
{
    followSwitch (sm2Button, sm2ClickFlag);
}

void GuipluginAudioProcessorEditor::onPowerButtonClicked()
{
    followSwitch (powerButton, powerClickFlag);
}

void GuipluginAudioProcessorEditor::onTypeButtonClicked (int type)
{
    const auto isOn = typeButtons[(size_t) type].getToggleState();
    auto& shownOn = typeButtonShownOn[(size_t) type];

    // A click does not toggle the button, so a click message with the state unchanged is the
    // user's (mouse, keyboard or accessibility press); a changed state comes from the parameter
    // (its attachment, on any host change, restore or preset load) or from selectType.
    if (isOn == shownOn)
    {
        selectType (type);
        return;
    }

    shownOn = isOn;
    showScreenOfPlayingType();
}

// The user's choice of a type: every other type that is on goes off, then this one on, each written
// to its parameter by its attachment as one gesture. A type already on stays on (its parameter
// keeps its value, so nothing is written).
void GuipluginAudioProcessorEditor::selectType (int type)
{
    for (int other = 0; other < numTypes; ++other)
        if (other != type)
            typeButtons[(size_t) other].setToggleState (false, juce::sendNotification);

    typeButtons[(size_t) type].setToggleState (true, juce::sendNotification);
}

// The processor plays the first type that is on, A to H: its screen alone shows; none with no
// type on.
void GuipluginAudioProcessorEditor::showScreenOfPlayingType()
{
    int playing = -1;

    for (int type = numTypes; --type >= 0;)
        if (typeButtons[(size_t) type].getToggleState())
            playing = type;

    for (int screen = 0; screen < numTypes; ++screen)
        typeScreens[(size_t) screen].setVisible (screen == playing);
}
