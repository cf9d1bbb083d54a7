/*
 * Draws a type button as one of two stacked looks chosen by its toggle state. It also gives
 * assistive technology a handler that reports the button as a checkable toggle, titles it from the
 * button text when no title is set, and routes press and toggle actions to the wrapped button.
 */
#include "Machinetogglebutton.h"

#include "TwoLookPicture.h"

Machinetogglebutton::Machinetogglebutton (const juce::String& buttonName)
    : juce::ToggleButton (buttonName)
{
}

Machinetogglebutton::~Machinetogglebutton() = default;

void Machinetogglebutton::paintButton (juce::Graphics& g, bool, bool)
{
    // Only the toggle state picks the look, so hovering or pressing the button draws nothing
    // different.
    TwoLookPicture::draw (g, buttonImage, getToggleState(), getWidth(), getHeight());
}

namespace
{
class TypeButtonAccessibility final : public juce::AccessibilityHandler
{
public:
    explicit TypeButtonAccessibility (juce::Button& buttonToWrap)
        : juce::AccessibilityHandler (buttonToWrap, juce::AccessibilityRole::toggleButton, actionsFor (buttonToWrap)),
          button (buttonToWrap)
    {
    }

    juce::AccessibleState getCurrentState() const override
    {
        const auto state = juce::AccessibilityHandler::getCurrentState().withCheckable();
        // Checked is added only while the toggle is on, so an off button is reported as checkable
        // but unchecked.
        return button.getToggleState() ? state.withChecked() : state;
    }

    juce::String getTitle() const override
    {
        const auto title = juce::AccessibilityHandler::getTitle();
        return title.isNotEmpty() ? title : button.getButtonText();
    }

private:
    static juce::AccessibilityActions actionsFor (juce::Button& button)
    {
        return juce::AccessibilityActions()
            .addAction (juce::AccessibilityActionType::press, [&button]
                        { button.triggerClick(); })
            .addAction (juce::AccessibilityActionType::toggle, [&button]
                        {
                            // A button whose clicks toggle it is flipped directly, with a
                            // notification, so listeners still hear the change; otherwise a click
                            // is triggered and the owner's click reaction decides what toggling
                            // means.
                            if (button.getClickingTogglesState())
                                button.setToggleState (! button.getToggleState(), juce::sendNotification);
                            else
                                button.triggerClick(); });
    }

    juce::Button& button;
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> Machinetogglebutton::createAccessibilityHandler()
{
    return std::make_unique<TypeButtonAccessibility> (*this);
}
