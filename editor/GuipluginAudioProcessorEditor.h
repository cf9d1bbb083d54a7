#pragma once

#include "CustomLookAndFeelA.h"
#include "CustomLookAndFeelBI.h"
#include "CustomLookAndFeelC.h"
#include "CustomLookAndFeelD.h"
#include "CustomLookAndFeelE.h"
#include "CustomLookAndFeelKn.h"
#include "CustomLookAndFeelREV.h"
#include "CustomLookAndFeelTT.h"
#include "FilmStripComponent.h"
#include "Machinetogglebutton.h"
#include "MeterComponent.h"
#include "PresetBox.h"
#include "PresetLookAndFeel.h"
#include "RetroCircuitSimpleButton.h"
#include "Retrotogglebutton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class GuipluginAudioProcessor;

//==============================================================================
// The plug-in's window: every control on a fixed 926 x 1200 design canvas shown through one uniform
// scale (width / 926 at the design's shape; any other shape fits the whole canvas, centred, in the
// window's grey), knobs and switches bound to the parameters, the preset box, the needle and the
// two meters. The last scale is kept as "sizeRatio" in the common settings file.
//
// The members are declared in the order the window relies on when they are destroyed (in reverse):
// the settings first, so a pending size is saved; attachments before the controls they watch; the
// looks after the controls that borrow them.
class GuipluginAudioProcessorEditor final : public juce::AudioProcessorEditor
{
public:
    explicit GuipluginAudioProcessorEditor (GuipluginAudioProcessor& processorToUse);
    ~GuipluginAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int designWidth = 926;
    static constexpr int designHeight = 1200;
    static constexpr int numTypes = 8;
    static constexpr int numKnobSlots = 20; // indexed by knob index; 0 to 10 and 17 to 19 in use

    // The options every window gives its settings: they name the settings files (the common one
    // and the user's), which all forms of the plug-in share.
    static juce::PropertiesFile::Options settingsOptions();

private:
    friend struct EditorInspector; // white-box access for the test suites

    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    void createKnobs();
    void createButtonAttachments();
    void createSliderAttachments();
    void applyStoredSize();
    juce::LookAndFeel* knobLook (int knobIndex) noexcept;

    // Click reactions.
    void onSaveButtonClicked();
    void onDeleteButtonClicked();
    void onPreviousPresetClicked();
    void onNextPresetClicked();
    void onAGButtonClicked();
    void onSmButtonClicked();
    void onSm2ButtonClicked();
    void onPowerButtonClicked();
    void onTypeButtonClicked (int type);
    void selectType (int type);
    void showScreenOfPlayingType();

    //==============================================================================
    juce::Image backgroundImage;
    std::array<juce::ImageComponent, numTypes> typeScreens; // A to H

    GuipluginAudioProcessor& processorRef;
    PresetBox presetBox;

    // Each is the opposite of its switch's toggle state once construction is over.
    bool agClickFlag = false, smClickFlag = false, sm2ClickFlag = false, powerClickFlag = false;

    // Each type button's toggle state as its click reaction last saw it (the buttons start off).
    std::array<bool, numTypes> typeButtonShownOn {};

    std::array<Machinetogglebutton, numTypes> typeButtons {
        Machinetogglebutton ("typeA Button"),
        Machinetogglebutton ("typeB Button"),
        Machinetogglebutton ("typeC Button"),
        Machinetogglebutton ("typeD Button"),
        Machinetogglebutton ("typeE Button"),
        Machinetogglebutton ("typeF Button"),
        Machinetogglebutton ("typeG Button"),
        Machinetogglebutton ("typeH Button"),
    };

    CustomLookAndFeelBI lookAndFeelBI;
    CustomLookAndFeelREV lookAndFeelREV;
    CustomLookAndFeelKn lookAndFeelKn;
    CustomLookAndFeelA lookAndFeelA;
    CustomLookAndFeelC lookAndFeelC;
    CustomLookAndFeelD lookAndFeelD;
    CustomLookAndFeelE lookAndFeelE;

    juce::TooltipWindow tooltipWindow { nullptr, 700 };
    CustomLookAndFeelTT tooltipLookAndFeel;
    PresetLookAndFeel presetLookAndFeel;

    Retrotogglebutton AGButton { "AGButton" };
    Retrotogglebutton smButton { "smButton" };
    Retrotogglebutton sm2Button { "sm2Button" };

    RetroCircuitSimpleButton saveButton { "Save Button" };
    RetroCircuitSimpleButton deleteButton { "Delete Button" };
    RetroCircuitSimpleButton previousPresetButton { "Previous Preset Button" };
    RetroCircuitSimpleButton nextPresetButton { "Next Preset Button" };

    Retrotogglebutton powerButton { "powerButton" };

    std::array<std::unique_ptr<juce::Slider>, numKnobSlots> editorSliders;

    // Slots 0 power, 1 AG, 2 sm, 3 sm2, 4 to 11 the types A to H; slider slot k belongs to knob k.
    struct Attachments
    {
        std::array<std::unique_ptr<ButtonAttachment>, 12> buttons;
        std::array<std::unique_ptr<SliderAttachment>, numKnobSlots> sliders;
    };
    Attachments editorAttachments;

    FilmStripComponent gainReductionStrip;
    MeterComponent outputMeterLeft, outputMeterRight;

    juce::ApplicationProperties appProperties;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GuipluginAudioProcessorEditor)
};
