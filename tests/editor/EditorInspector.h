/*
 * Gives tests named access to the editor's private children, attachments, flags, looks and
 * settings. Every member is a static function that takes the editor and returns a reference or
 * value read from it, so each reference is valid only while that editor lives.
 */
#pragma once

#include "GuipluginAudioProcessorEditor.h"

// White-box access to the window's members for the test suites (a friend of the editor).
struct EditorInspector
{
    using Editor = GuipluginAudioProcessorEditor;

    // Names the four toggle switches, so tests can pick a button and its click flag through one
    // value.
    enum class Switch
    {
        autoGain,
        dust,
        loFi,
        power
    };

    // The type or index goes to the container unchecked, so callers keep it within the editor's
    // range.
    static juce::ImageComponent& screen (Editor& e, int type) { return e.typeScreens[(size_t) type]; }
    static Machinetogglebutton& typeButton (Editor& e, int type) { return e.typeButtons[(size_t) type]; }
    static PresetBox& presetBox (Editor& e) { return e.presetBox; }
    // Dereferences the slot. Call knobSlotUsed first for slots that may be empty.
    static juce::Slider& knob (Editor& e, int index) { return *e.editorSliders[(size_t) index]; }
    static bool knobSlotUsed (Editor& e, int index) { return e.editorSliders[(size_t) index] != nullptr; }
    static bool sliderAttached (Editor& e, int index) { return e.editorAttachments.sliders[(size_t) index] != nullptr; }
    static bool buttonAttached (Editor& e, int slot) { return e.editorAttachments.buttons[(size_t) slot] != nullptr; }

    static Retrotogglebutton& switchButton (Editor& e, Switch s)
    {
        // Each switch maps to its own button. Power falls through to the return after the switch,
        // so every path returns a button.
        switch (s)
        {
            case Switch::autoGain:
                return e.AGButton;
            case Switch::dust:
                return e.smButton;
            case Switch::loFi:
                return e.sm2Button;
            case Switch::power:
                break;
        }

        return e.powerButton;
    }

    static bool clickFlag (Editor& e, Switch s)
    {
        // Uses the same mapping as switchButton, but returns the flag that goes with each button.
        switch (s)
        {
            case Switch::autoGain:
                return e.agClickFlag;
            case Switch::dust:
                return e.smClickFlag;
            case Switch::loFi:
                return e.sm2ClickFlag;
            case Switch::power:
                break;
        }

        return e.powerClickFlag;
    }

    static RetroCircuitSimpleButton& saveButton (Editor& e) { return e.saveButton; }
    static RetroCircuitSimpleButton& deleteButton (Editor& e) { return e.deleteButton; }
    static RetroCircuitSimpleButton& previousButton (Editor& e) { return e.previousPresetButton; }
    static RetroCircuitSimpleButton& nextButton (Editor& e) { return e.nextPresetButton; }
    static FilmStripComponent& gainReductionStrip (Editor& e) { return e.gainReductionStrip; }
    // Picks the left output meter when true, otherwise the right one.
    static MeterComponent& meter (Editor& e, bool left) { return left ? e.outputMeterLeft : e.outputMeterRight; }
    static juce::TooltipWindow& tooltipWindow (Editor& e) { return e.tooltipWindow; }
    static juce::LookAndFeel& tooltipLook (Editor& e) { return e.tooltipLookAndFeel; }
    static juce::LookAndFeel& presetLook (Editor& e) { return e.presetLookAndFeel; }

    // The settings file the window reads and writes: the common one, or the user's when the common
    // one cannot be written.
    static juce::PropertiesFile* settings (Editor& e) { return e.appProperties.getCommonSettings (true); }
};
