#include "ControlSnapshots.h"
#include "DocumentPictures.h"
#include "EditorInspector.h"
#include "MessageLoop.h"
#include "PrivateVarFolder.h"
#include "ProcessorTestHelpers.h"
#include "SettingsFileGuard.h"
#include "WithoutDocuments.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace
{
using testSupport::runMessageLoopUntil;
using Editor = GuipluginAudioProcessorEditor;
using Switch = EditorInspector::Switch;

const juce::Identifier presetName { "Current_Selected_Preset" };
const juce::Identifier presetModified { "Preset_Has_Been_Modified" };

constexpr const char* typeIds[] { "typeAbutton", "typeBbutton", "typeCbutton", "typeDbutton", "typeEbutton", "typeFbutton", "typeGbutton", "typeHbutton" };

// A press and release inside the button, as the mouse gives them.
void click (juce::Button& button)
{
    const auto event = ControlSnapshots::mouseEventOn (button);
    auto& component = static_cast<juce::Component&> (button);
    component.mouseDown (event);
    component.mouseUp (event);
}

void doubleClick (juce::Slider& slider)
{
    slider.mouseDoubleClick (ControlSnapshots::mouseEventOn (slider));
}

std::vector<int> visibleScreens (Editor& editor)
{
    std::vector<int> visible;

    for (int type = 0; type < Editor::numTypes; ++type)
        if (EditorInspector::screen (editor, type).isVisible())
            visible.push_back (type);

    return visible;
}

std::vector<int> litTypeButtons (Editor& editor)
{
    std::vector<int> lit;

    for (int type = 0; type < Editor::numTypes; ++type)
        if (EditorInspector::typeButton (editor, type).getToggleState())
            lit.push_back (type);

    return lit;
}

// What the parameters tell the host: every change of a type parameter, in order (type, on), and
// every gesture begun on any parameter.
struct ParameterTraffic final : juce::AudioProcessorParameter::Listener
{
    explicit ParameterTraffic (GuipluginAudioProcessor& processorToWatch) : processor (processorToWatch)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~ParameterTraffic() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int index, float value) override
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index])->paramID;

        for (int type = 0; type < Editor::numTypes; ++type)
            if (id == typeIds[type])
                typeWrites.emplace_back (type, value >= 0.5f);
    }

    void parameterGestureChanged (int, bool gestureIsStarting) override
    {
        if (gestureIsStarting)
            ++gesturesBegun;
    }

    GuipluginAudioProcessor& processor;
    std::vector<std::pair<int, bool>> typeWrites;
    std::atomic<int> gesturesBegun { 0 };
};

std::vector<int> typesOn (GuipluginAudioProcessor& processor)
{
    std::vector<int> on;

    for (int type = 0; type < Editor::numTypes; ++type)
        if (rawValue (processor, typeIds[type]) != 0.0f)
            on.push_back (type);

    return on;
}

void setTypes (GuipluginAudioProcessor& processor, const std::vector<int>& typesToTurnOn)
{
    for (int type = 0; type < Editor::numTypes; ++type)
        setParameter (processor, typeIds[type], std::find (typesToTurnOn.begin(), typesToTurnOn.end(), type) != typesToTurnOn.end() ? 1.0f : 0.0f);
}

// The processor's own state with only the given types on.
juce::MemoryBlock stateWithTypes (GuipluginAudioProcessor& processor, const std::vector<int>& typesToTurnOn)
{
    auto tree = treeOf (blobOf (processor));

    for (auto child : tree)
        for (int type = 0; type < Editor::numTypes; ++type)
            if (child["id"] == juce::var (typeIds[type]))
                child.setProperty ("value", std::find (typesToTurnOn.begin(), typesToTurnOn.end(), type) != typesToTurnOn.end() ? 1.0 : 0.0, nullptr);

    return bytesOf (tree);
}

// The screen of the type the processor plays: the first one on.
std::vector<int> screenOfFirst (const std::vector<int>& on)
{
    return on.empty() ? std::vector<int> {} : std::vector<int> { on.front() };
}

struct KnobId
{
    int index;
    const char* parameterId; // null for the two knobs that name no parameter
};

// Every knob, by knob index.
const KnobId knobIds[] {
    { 0, "driveKnob" },
    { 1, "outPKnob" },
    { 2, "SdriveKnob" },
    { 3, "reduxKnob" },
    { 4, nullptr },
    { 5, nullptr },
    { 6, "LFKnob" },
    { 7, "HFKnob" },
    { 8, "MFKnob" },
    { 9, "LFFreqKnob" },
    { 10, "HFFreqKnob" },
    { 17, "intrimKnob" },
    { 18, "outtrimKnob" },
    { 19, "drymixKnob" },
};

//==============================================================================
// A fresh preset folder holding only the "Default" preset.
struct EditorWindowTest : WithoutDocuments
{
    std::unique_ptr<Editor> openEditor()
    {
        auto* editor = dynamic_cast<Editor*> (processor->createEditor());
        EXPECT_NE (editor, nullptr);
        return std::unique_ptr<Editor> (editor);
    }

    juce::ValueTree& state() { return processor->getValueTreeState().state; }

    float parameterValue (const char* id) { return processor->getValueTreeState().getParameter (id)->getValue(); }

    void setTypes (const std::vector<int>& typesToTurnOn) { ::setTypes (*processor, typesToTurnOn); }

    // Writes the setting where the window will read it.
    static void storeSizeRatio (const juce::String& text)
    {
        ASSERT_TRUE (SettingsFileGuard::storeSizeRatio (text));
    }

    std::unique_ptr<GuipluginAudioProcessor> processor = makeProcessor();
    SettingsFileGuard settingsGuard; // once the processor is made; it outlives every window
};
} // namespace

//==============================================================================
TEST_F (EditorWindowTest, TheProcessorMakesANewWindowEachTime)
{
    EXPECT_TRUE (processor->hasEditor());

    auto first = openEditor();
    const auto* firstAddress = first.get();
    auto second = openEditor();

    EXPECT_NE (second.get(), firstAddress);
    EXPECT_EQ (second->getAudioProcessor(), processor.get());
}

TEST_F (EditorWindowTest, ChildrenAreStackedInConstructionOrder)
{
    auto editor = openEditor();
    std::vector<juce::Component*> expected;

    for (auto index : { 0, 1, 3, 2, 19, 6, 8, 7, 9, 10, 17, 18, 4, 5 })
        expected.push_back (&EditorInspector::knob (*editor, index));

    expected.push_back (&EditorInspector::gainReductionStrip (*editor));
    expected.push_back (&EditorInspector::presetBox (*editor));
    expected.push_back (&EditorInspector::meter (*editor, true));
    expected.push_back (&EditorInspector::meter (*editor, false));
    expected.push_back (&EditorInspector::saveButton (*editor));
    expected.push_back (&EditorInspector::deleteButton (*editor));
    expected.push_back (&EditorInspector::previousButton (*editor));
    expected.push_back (&EditorInspector::nextButton (*editor));

    for (auto s : { Switch::autoGain, Switch::dust, Switch::loFi, Switch::power })
        expected.push_back (&EditorInspector::switchButton (*editor, s));

    for (int type = 0; type < Editor::numTypes; ++type)
        expected.push_back (&EditorInspector::screen (*editor, type));

    for (int type = 0; type < Editor::numTypes; ++type)
        expected.push_back (&EditorInspector::typeButton (*editor, type));

    // The framework's resizer corner comes last, on top of everything.
    ASSERT_EQ (editor->getNumChildComponents(), (int) expected.size() + 1);

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (editor->getChildComponent ((int) i), expected[i]) << "child " << i;

    EXPECT_NE (dynamic_cast<juce::ResizableCornerComponent*> (editor->getChildComponent ((int) expected.size())), nullptr);
}

TEST_F (EditorWindowTest, KnobsAndSwitchesAreBoundToTheirParameters)
{
    auto editor = openEditor();

    for (const auto& knob : knobIds)
    {
        SCOPED_TRACE (knob.index);
        ASSERT_TRUE (EditorInspector::knobSlotUsed (*editor, knob.index));
        auto& slider = EditorInspector::knob (*editor, knob.index);
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ (EditorInspector::sliderAttached (*editor, knob.index), knob.parameterId != nullptr);

        if (knob.parameterId == nullptr)
        {
            // No parameter: the framework's default range and the table's double-click value.
            EXPECT_EQ (slider.getMinimum(), 0.0);
            EXPECT_EQ (slider.getMaximum(), 10.0);
            EXPECT_EQ (slider.getValue(), 0.0);
            EXPECT_EQ (slider.getDoubleClickReturnValue(), 1.0);
            continue;
        }

        auto* parameter = processor->getValueTreeState().getParameter (knob.parameterId);
        EXPECT_EQ (slider.getMinimum(), parameter->getNormalisableRange().start);
        EXPECT_EQ (slider.getMaximum(), parameter->getNormalisableRange().end);
        EXPECT_FLOAT_EQ ((float) slider.getDoubleClickReturnValue(), parameter->convertFrom0to1 (parameter->getDefaultValue()));

        // The knob follows the parameter and writes it.
        setParameter (*processor, knob.parameterId, parameter->convertFrom0to1 (0.75f));
        EXPECT_NEAR (slider.getValue(), parameter->convertFrom0to1 (parameter->getValue()), 1.0e-6);
        slider.setValue (parameter->convertFrom0to1 (0.25f), juce::sendNotificationSync);
        EXPECT_NEAR (parameter->getValue(), 0.25f, 1.0e-3f);
    }

    for (int slot = 0; slot < 12; ++slot)
        EXPECT_TRUE (EditorInspector::buttonAttached (*editor, slot)) << slot;

    for (auto unused : { 11, 12, 13, 14, 15, 16 })
        EXPECT_FALSE (EditorInspector::knobSlotUsed (*editor, unused)) << unused;
}

TEST_F (EditorWindowTest, DoubleClickingAKnobSetsItsParameterDefault)
{
    auto editor = openEditor();

    for (const auto& knob : knobIds)
    {
        SCOPED_TRACE (knob.index);
        auto& slider = EditorInspector::knob (*editor, knob.index);
        slider.setValue (slider.proportionOfLengthToValue (0.9), juce::sendNotificationSync);

        doubleClick (slider);

        if (knob.parameterId == nullptr)
        {
            EXPECT_EQ (slider.getValue(), 1.0);
            continue;
        }

        auto* parameter = processor->getValueTreeState().getParameter (knob.parameterId);
        EXPECT_FLOAT_EQ (parameter->getValue(), parameter->getDefaultValue());
    }
}

//==============================================================================
// Opening the window, a restore and automation with it open leave every parameter as with it
// closed: the window begins no gesture. Each type button shows its own parameter; the screen shows
// the type the processor plays, the first one on.
TEST_F (EditorWindowTest, TheWindowChangesNoParameterOnOpeningRestoreOrAutomation)
{
    using Change = std::function<void (GuipluginAudioProcessor&)>;

    const auto restore = [] (std::vector<int> typesToRestore) -> Change
    {
        return [typesToRestore] (GuipluginAudioProcessor& p)
        { readBlob (p, stateWithTypes (p, typesToRestore)); };
    };

    const auto automate = [] (int type, bool on) -> Change
    {
        return [type, on] (GuipluginAudioProcessor& p)
        { setParameter (p, typeIds[type], on ? 1.0f : 0.0f); };
    };

    // The attachment then follows on the message thread, later.
    const auto automateFromAnotherThread = [] (int type, bool on) -> Change
    {
        return [type, on] (GuipluginAudioProcessor& p)
        {
            std::thread host ([&]
                              { setParameter (p, typeIds[type], on ? 1.0f : 0.0f); });
            host.join();
        };
    };

    struct Case
    {
        const char* what;
        std::vector<int> typesOnOpening;
        Change change; // with the window open; none when only opening
        std::vector<int> on;
    };

    const Case cases[] {
        { "opening with no type on", {}, {}, {} },
        { "opening with A on", { 0 }, {}, { 0 } },
        { "opening with B and E on", { 1, 4 }, {}, { 1, 4 } },
        { "opening with C and H on", { 2, 7 }, {}, { 2, 7 } },
        { "opening with every type on", { 0, 1, 2, 3, 4, 5, 6, 7 }, {}, { 0, 1, 2, 3, 4, 5, 6, 7 } },
        { "restoring A and C", { 0 }, restore ({ 0, 2 }), { 0, 2 } },
        { "restoring B and E over A", { 0 }, restore ({ 1, 4 }), { 1, 4 } },
        { "restoring no type", { 0 }, restore ({}), {} },
        { "automation turning C on beside A", { 0 }, automate (2, true), { 0, 2 } },
        { "automation turning A off beside C", { 0, 2 }, automate (0, false), { 2 } },
        { "automation turning the only type off", { 3 }, automate (3, false), {} },
        { "automation from another thread turning G on beside B", { 1 }, automateFromAnotherThread (6, true), { 1, 6 } },
    };

    auto closed = makeProcessor(); // the same steps with no window

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setTypes (c.typesOnOpening);
        ::setTypes (*closed, c.typesOnOpening);

        ParameterTraffic traffic (*processor);
        auto editor = openEditor();

        if (c.change)
        {
            c.change (*processor);
            c.change (*closed);
        }

        EXPECT_TRUE (runMessageLoopUntil ([&]
                                          { return litTypeButtons (*editor) == c.on; }));
        EXPECT_EQ (typesOn (*processor), c.on);
        EXPECT_EQ (typesOn (*closed), c.on);

        for (int i = 0; i < processor->getParameters().size(); ++i)
            EXPECT_EQ (processor->getParameters()[i]->getValue(), closed->getParameters()[i]->getValue()) << processor->getParameters()[i]->getName (100);

        EXPECT_EQ (traffic.gesturesBegun, 0);
        EXPECT_EQ (visibleScreens (*editor), screenOfFirst (c.on));
    }
}

TEST_F (EditorWindowTest, ASwitchShowsItsParameterAndItsReactionRanOnlyWhenItWasOff)
{
    struct Case
    {
        Switch which;
        const char* id;
    };

    for (const auto& c : { Case { Switch::autoGain, "AGButton" }, Case { Switch::dust, "smButton" }, Case { Switch::loFi, "sm2Button" }, Case { Switch::power, "powerButton" } })
    {
        for (auto on : { false, true })
        {
            SCOPED_TRACE (juce::String (c.id) + (on ? " on" : " off"));
            setParameter (*processor, c.id, on ? 1.0f : 0.0f);

            auto editor = openEditor();
            auto& button = EditorInspector::switchButton (*editor, c.which);

            EXPECT_EQ (button.getToggleState(), on);
            EXPECT_EQ (EditorInspector::clickFlag (*editor, c.which), ! on); // the reaction flips it once
            EXPECT_EQ (parameterValue (c.id), on ? 1.0f : 0.0f);

            // Clicks and host changes keep picture, state and parameter together.
            for (int i = 0; i < 3; ++i)
            {
                click (button);
                EXPECT_EQ (parameterValue (c.id), button.getToggleState() ? 1.0f : 0.0f);
                EXPECT_NE (EditorInspector::clickFlag (*editor, c.which), button.getToggleState());

                setParameter (*processor, c.id, button.getToggleState() ? 0.0f : 1.0f);
                EXPECT_EQ (parameterValue (c.id), button.getToggleState() ? 1.0f : 0.0f);
                EXPECT_NE (EditorInspector::clickFlag (*editor, c.which), button.getToggleState());
            }
        }
    }
}

// Only the user's click writes a type: it makes the clicked type the only one on, the others
// switched off first, each change one gesture. A type already on is written on again, which the
// framework skips as its value does not change: nothing reaches the host.
TEST_F (EditorWindowTest, AClickOnATypeMakesItTheOnlyOneOn)
{
    using Writes = std::vector<std::pair<int, bool>>;

    struct Case
    {
        const char* what;
        std::vector<int> typesOn;
        int clicked;
        Writes writes;
    };

    const Case cases[] {
        { "B while A is on", { 0 }, 1, { { 0, false }, { 1, true } } },
        { "B while B is on", { 1 }, 1, {} },
        { "A while A and C are on", { 0, 2 }, 0, { { 2, false } } },
        { "D while B and F are on", { 1, 5 }, 3, { { 1, false }, { 5, false }, { 3, true } } },
        { "E with no type on", {}, 4, { { 4, true } } },
    };

    // The mouse clicks at once; the return key and assistive technology's press and toggle click
    // the button later, from the message loop.
    // The handler a screen reader would be given (the framework hands one out only to a window on
    // a desktop).
    const auto assistive = [] (Machinetogglebutton& button, juce::AccessibilityActionType action)
    { return button.createAccessibilityHandler()->getActions().invoke (action); };

    const std::pair<const char*, std::function<bool (Machinetogglebutton&)>> ways[] {
        { "by the mouse", [] (juce::Button& button)
          {
              click (button);
              return true;
          } },
        { "by the return key", [] (juce::Button& button)
          { return static_cast<juce::Component&> (button).keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); } },
        { "by an assistive press", [&] (Machinetogglebutton& button)
          { return assistive (button, juce::AccessibilityActionType::press); } },
        { "by an assistive toggle", [&] (Machinetogglebutton& button)
          { return assistive (button, juce::AccessibilityActionType::toggle); } },
    };

    for (const auto& [way, press] : ways)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + ", " + way);
            setTypes (c.typesOn);
            auto editor = openEditor();
            ASSERT_EQ (visibleScreens (*editor), screenOfFirst (c.typesOn));

            ParameterTraffic traffic (*processor);
            auto& button = EditorInspector::typeButton (*editor, c.clicked);
            ASSERT_TRUE (press (button));
            EXPECT_TRUE (runMessageLoopUntil ([&]
                                              { return traffic.typeWrites.size() == c.writes.size() && litTypeButtons (*editor) == std::vector<int> { c.clicked }; }));

            // Nothing more: whatever the click and its writes posted has been delivered.
            EXPECT_TRUE (testSupport::deliverPostedMessages());

            EXPECT_EQ (traffic.typeWrites, c.writes);
            EXPECT_EQ (traffic.gesturesBegun, (int) c.writes.size());
            EXPECT_EQ (typesOn (*processor), std::vector<int> { c.clicked });
            EXPECT_EQ (litTypeButtons (*editor), std::vector<int> { c.clicked });
            EXPECT_EQ (visibleScreens (*editor), std::vector<int> { c.clicked });
        }
    }
}

TEST_F (EditorWindowTest, ThePresetButtonsDriveTheBox)
{
    auto& manager = processor->getPresetManager();
    setParameter (*processor, "LFKnob", 3.0f);
    manager.savePresetToFile (manager.presetFolder.getChildFile ("a.rcp"));
    setParameter (*processor, "LFKnob", -3.0f);
    manager.savePresetToFile (manager.presetFolder.getChildFile ("b.rcp"));

    auto editor = openEditor();
    auto& box = EditorInspector::presetBox (*editor);
    ASSERT_EQ (box.getText(), "b"); // items a, b, Default
    ASSERT_EQ (box.getSelectedItemIndex(), 1);

    click (EditorInspector::nextButton (*editor));
    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      { return state()[presetName] == juce::var ("Default"); }));
    EXPECT_EQ (box.getSelectedItemIndex(), 2);

    click (EditorInspector::nextButton (*editor)); // wraps round
    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      { return state()[presetName] == juce::var ("a"); }));
    EXPECT_FLOAT_EQ (rawValue (*processor, "LFKnob"), 3.0f);

    click (EditorInspector::previousButton (*editor)); // wraps round
    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      { return state()[presetName] == juce::var ("Default"); }));

    click (EditorInspector::previousButton (*editor));
    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      { return state()[presetName] == juce::var ("b"); }));
    EXPECT_FLOAT_EQ (rawValue (*processor, "LFKnob"), -3.0f);

    click (EditorInspector::deleteButton (*editor));
    EXPECT_FALSE (manager.presetFolder.getChildFile ("b.rcp").exists());
    EXPECT_EQ (state()[presetName], juce::var (""));
    EXPECT_EQ (box.getNumItems(), 2);
}

//==============================================================================
TEST_F (EditorWindowTest, EveryChildSitsAtItsDesignRectangleThroughOneScale)
{
    auto editor = openEditor();

    for (auto width : { 926, 463, 800, 308, 1852 })
    {
        SCOPED_TRACE (width);
        editor->setSize (width, width * 1200 / 926);
        const auto scale = (float) width / 926.0f;

        for (int i = 0; i < editor->getNumChildComponents(); ++i)
        {
            auto* child = editor->getChildComponent (i);

            if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
                continue;

            EXPECT_EQ (child->getTransform(), juce::AffineTransform::scale (scale)) << i;
            EXPECT_EQ (child->getTransform().isIdentity(), width == 926) << i;

            // Shown at the design rectangle times the scale.
            const auto shown = child->getBoundsInParent().toFloat();
            const auto design = child->getBounds().toFloat();
            // Rounded out to whole pixels.
            EXPECT_NEAR (shown.getX(), design.getX() * scale, 1.0f) << i;
            EXPECT_NEAR (shown.getWidth(), design.getWidth() * scale, 2.0f) << i;
        }

        EXPECT_EQ (EditorInspector::typeButton (*editor, 7).getBounds(), juce::Rectangle<int> (230, 962, 129, 106));
        EXPECT_EQ (EditorInspector::presetBox (*editor).getBounds(), juce::Rectangle<int> (184, 1, 350, 120));
        EXPECT_EQ (EditorInspector::knob (*editor, 0).getBounds(), juce::Rectangle<int> (114, 533, 465, 102));

        // The knobs right of the canvas never show, at any scale.
        for (auto index : { 4, 5, 9, 10 })
            EXPECT_GE (EditorInspector::knob (*editor, index).getBoundsInParent().getX(), editor->getWidth()) << index;
    }
}

// A host may give the window any size. Within a pixel of the design's shape (every size the corner
// and the VST3 client's size check give; they round the other side) the width sets the scale, as
// it always did; any other shape shows the whole canvas at the largest scale that fits, centred on
// whole pixels. Every child on the canvas lies inside the window; those right of it stay beyond.
TEST_F (EditorWindowTest, AnyWindowShapeShowsTheWholeDesignInsideTheWindow)
{
    auto editor = openEditor();

    struct Case
    {
        int width, height;
        bool designShape;
    };

    const Case cases[] {
        { 926, 1200, true },
        { 463, 600, true },
        { 800, 1036, true }, // the VST3 client's size check from 1036 high: 799.4 wide, rounded up
        { 800, 1037, true }, // the corner (to the nearest) or the size check (up) from 800 wide: 1036.7
        { 562, 727, true }, // the size check's widest rounding: from 727 high, 561.002 wide, up to 562
        { 309, 400, true }, // the smallest
        { 277, 360, true }, // a stored 0.3
        { 1852, 2400, true }, // a stored 2.0
        { 800, 700, false },
        { 900, 1200, false },
        { 419, 399, false },
        { 926, 1198, false },
        { 2000, 300, false },
        { 300, 2000, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        editor->setSize (c.width, c.height);

        const auto transform = EditorInspector::typeButton (*editor, 0).getTransform();
        const auto scale = c.designShape ? (float) c.width / 926.0f : juce::jmin ((float) c.width / 926.0f, (float) c.height / 1200.0f);
        EXPECT_EQ (transform.mat00, scale);
        EXPECT_EQ (transform.mat11, scale);
        EXPECT_EQ (transform.mat01, 0.0f);
        EXPECT_EQ (transform.mat10, 0.0f);
        EXPECT_DOUBLE_EQ (EditorInspector::settings (*editor)->getDoubleValue ("sizeRatio"), (double) scale); // through its text

        const auto canvas = juce::Rectangle<float> (926.0f, 1200.0f).transformedBy (transform);

        if (c.designShape)
        {
            EXPECT_EQ (transform, juce::AffineTransform::scale (scale));
        }
        else
        {
            // Centred on whole pixels (the odd part of a margin goes right or below), inside the
            // window, filling it one way.
            EXPECT_EQ (canvas.getX(), std::floor (canvas.getX()));
            EXPECT_EQ (canvas.getY(), std::floor (canvas.getY()));
            const auto extraRight = (float) c.width - canvas.getRight() - canvas.getX();
            const auto extraBelow = (float) c.height - canvas.getBottom() - canvas.getY();
            EXPECT_TRUE (extraRight >= 0.0f && extraRight < 2.0f) << extraRight;
            EXPECT_TRUE (extraBelow >= 0.0f && extraBelow < 2.0f) << extraBelow;
            EXPECT_TRUE (canvas.getWidth() > (float) c.width - 0.01f || canvas.getHeight() > (float) c.height - 0.01f);
        }

        for (int i = 0; i < editor->getNumChildComponents(); ++i)
        {
            auto* child = editor->getChildComponent (i);

            if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
                continue;

            const auto shown = child->getBoundsInParent();

            if (child->getX() >= 926)
                EXPECT_GE (shown.getX(), c.width) << i; // never shown, never clicked
            else
                EXPECT_TRUE (editor->getLocalBounds().contains (shown)) << i << ": " << shown.toString();
        }
    }

    // The corner gives the design's shape at any size it is asked for.
    for (auto request : { juce::Point<int> (5000, 5000), juce::Point<int> (10, 10), juce::Point<int> (700, 2000), juce::Point<int> (2000, 700), juce::Point<int> (517, 600) })
    {
        editor->setBoundsConstrained ({ 0, 0, request.x, request.y });
        SCOPED_TRACE (editor->getBounds().toString());
        EXPECT_EQ (EditorInspector::typeButton (*editor, 0).getTransform(), juce::AffineTransform::scale ((float) editor->getWidth() / 926.0f));
    }
}

TEST_F (EditorWindowTest, TheBackgroundFillsTheWindowAtEveryScale)
{
    const auto background = juce::ImageCache::getFromMemory (BinaryData::Korvalune_BG_png, BinaryData::Korvalune_BG_pngSize);
    auto editor = openEditor();

    const auto paintedBackground = [&editor]
    {
        juce::Image painted (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (painted);
        editor->paint (g);
        return painted;
    };

    // The design's shape: stretched over the whole window, as it always was.
    for (auto size : { juce::Point<int> (926, 1200), juce::Point<int> (463, 600), juce::Point<int> (800, 1037) })
    {
        SCOPED_TRACE (size.toString());
        editor->setSize (size.x, size.y);
        const auto painted = paintedBackground();

        juce::Image expected (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        {
            juce::Graphics g (expected);
            g.drawImage (background, 0, 0, editor->getWidth(), editor->getHeight(), 0, 0, 926, 1200);
        }

        for (int y = 0; y < painted.getHeight(); y += 37)
            for (int x = 0; x < painted.getWidth(); x += 29)
                ASSERT_EQ (painted.getPixelAt (x, y).getARGB(), expected.getPixelAt (x, y).getARGB()) << x << ", " << y;
    }

    // Any other shape: the background on the fitted canvas, the margins in the window's grey.
    for (auto size : { juce::Point<int> (800, 700), juce::Point<int> (419, 399), juce::Point<int> (900, 1200) })
    {
        SCOPED_TRACE (size.toString());
        editor->setSize (size.x, size.y);
        const auto painted = paintedBackground();
        const auto canvas = juce::Rectangle<float> (926.0f, 1200.0f).transformedBy (EditorInspector::typeButton (*editor, 0).getTransform());

        juce::Image expected (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        {
            juce::Graphics g (expected);
            g.drawImage (background, canvas);
        }

        for (int y = 0; y < painted.getHeight(); y += 7)
        {
            for (int x = 0; x < painted.getWidth(); x += 5)
            {
                const auto pixel = juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f);

                if (! canvas.reduced (1.0f).contains (pixel) && canvas.expanded (1.0f).contains (pixel))
                    continue; // edge pixels blend the two

                const auto shown = painted.getPixelAt (x, y);
                const auto wanted = canvas.contains (pixel) ? expected.getPixelAt (x, y) : juce::Colours::darkgrey;
                ASSERT_NEAR (shown.getRed(), wanted.getRed(), 2) << x << ", " << y;
                ASSERT_NEAR (shown.getGreen(), wanted.getGreen(), 2) << x << ", " << y;
                ASSERT_NEAR (shown.getBlue(), wanted.getBlue(), 2) << x << ", " << y;
                ASSERT_EQ (shown.getAlpha(), 255) << x << ", " << y;
            }
        }
    }
}

//==============================================================================
TEST_F (EditorWindowTest, TheFirstWindowOpensAtHalfSizeAndStoresItsRatio)
{
    {
        auto editor = openEditor();
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 463, 600));

        auto* settings = EditorInspector::settings (*editor);
        ASSERT_NE (settings, nullptr);
        if (settings->getFile() == SettingsFileGuard::commonSettingsFile())
        {
            EXPECT_TRUE (settings->getFile().existsAsFile()); // the probe wrote it, without the key
        }

        EXPECT_TRUE (settings->needsToBeSaved()); // the layout added the key

        auto* constrainer = editor->getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 926.0 / 1200.0);
        EXPECT_EQ (constrainer->getMinimumWidth(), 308);
        EXPECT_EQ (constrainer->getMinimumHeight(), 400);
        EXPECT_EQ (constrainer->getMaximumWidth(), 926);
        EXPECT_EQ (constrainer->getMaximumHeight(), 1200);
        EXPECT_TRUE (editor->isResizable());
    }

    // Saved when the window closed.
    EXPECT_EQ (SettingsFileGuard::storedSizeRatio(), "0.5");
}

// The guard keeps the files that the window's own settings options name: the file a window writes
// is one of them (the common one wherever it can be written), and the guard started the test
// without either.
TEST_F (EditorWindowTest, TheSettingsGuardKeepsTheFileThatTheWindowWrites)
{
    const auto common = SettingsFileGuard::commonSettingsFile();
    const auto user = SettingsFileGuard::userSettingsFile();
    ASSERT_FALSE (common.exists());
    ASSERT_FALSE (user.exists());

    juce::File written;
    {
        auto editor = openEditor();
        written = EditorInspector::settings (*editor)->getFile();
    }

    ASSERT_TRUE (written == common || written == user) << written.getFullPathName();
    EXPECT_EQ (written == common, common.getParentDirectory().hasWriteAccess());
    EXPECT_TRUE (written.existsAsFile());
    EXPECT_FALSE ((written == common ? user : common).exists());
    EXPECT_TRUE (written.loadFileAsString().contains ("sizeRatio")) << written.loadFileAsString();

    // In a /var of the process's own the file lands in the process's folder, not in the real /var.
    if (PrivateVarFolder::holds() && written == common)
    {
        EXPECT_TRUE (PrivateVarFolder::changesLandIn().getChildFile (common.getRelativePathFrom (juce::File ("/var"))).existsAsFile());
    }
}

TEST_F (EditorWindowTest, TheStoredRatioSetsTheSize)
{
    struct Case
    {
        const char* stored;
        juce::Rectangle<int> bounds;
    };

    const Case cases[] {
        { "0.5", { 463, 600 } },
        { "2.0", { 1852, 2400 } }, // beyond the limits until the next constrained resize
        { "0.3", { 277, 360 } },
        { "0.86393088", { 799, 1036 } },
        { "1", { 926, 1200 } },
        // Values that give no window open at the default size...
        { "0", { 463, 600 } },
        { "-0.5", { 463, 600 } },
        { "0.0001", { 463, 600 } },
        { "nan", { 463, 600 } },
        { "-inf", { 463, 600 } },
        { "not a number", { 463, 600 } },
        { "", { 463, 600 } },
        // ...and ratios whose layout leaves the range of int at the largest the window can be
        // dragged to. The farthest design edge, the knobs right of the canvas at x 1534, reaches
        // INT_MAX at the ratio 2147483647 / 1534 = 1399924.15 (less a few single-precision steps,
        // 1399923.48, since the framework transforms in floats): the window fits in int well beyond.
        { "1399923", { (int) (926.0 * 1399923.0), (int) (1200.0 * 1399923.0) } },
        { "1399924", { 926, 1200 } },
        { "1399924.1", { 926, 1200 } },
        { "1399925", { 926, 1200 } },
        { "1500000", { 926, 1200 } },
        { "1650000", { 926, 1200 } },
        { "1789000", { 926, 1200 } },
        { "inf", { 926, 1200 } },
        { "1e300", { 926, 1200 } },
        { "3000000", { 926, 1200 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        storeSizeRatio (c.stored);

        auto editor = openEditor();
        EXPECT_EQ (editor->getBounds(), c.bounds);

        // The layout ran at a finite, positive scale.
        const auto& transform = EditorInspector::typeButton (*editor, 0).getTransform();
        EXPECT_TRUE (std::isfinite (transform.mat00) && transform.mat00 > 0.0f);
    }
}

TEST_F (EditorWindowTest, AnUnchangedRatioSchedulesNoSave)
{
    storeSizeRatio ("0.5");

    auto editor = openEditor();
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (463, 600));
    EXPECT_FALSE (EditorInspector::settings (*editor)->needsToBeSaved());
}

TEST_F (EditorWindowTest, ADraggedSizeIsStoredAsTheSinglePrecisionRatioAndReopens)
{
    {
        auto editor = openEditor();
        editor->setSize (800, 1036);
        EXPECT_EQ (EditorInspector::settings (*editor)->getDoubleValue ("sizeRatio"), (double) (800.0f / 926.0f));
    }

    {
        // 926 times that ratio truncates to 799.
        auto editor = openEditor();
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (799, 1036));
        EXPECT_EQ (EditorInspector::settings (*editor)->getDoubleValue ("sizeRatio"), (double) (799.0f / 926.0f));
    }

    // Widths whose stored ratio gives the same width again.
    for (auto width : { 463, 648, 700, 926 })
    {
        SCOPED_TRACE (width);
        openEditor()->setSize (width, width * 1200 / 926);
        EXPECT_EQ (openEditor()->getWidth(), width);
    }
}

TEST_F (EditorWindowTest, SizesOutsideTheLimitsNeverBreakTheLayout)
{
    auto editor = openEditor();

    // The corner and the host go through the constrainer.
    editor->setBoundsConstrained ({ 0, 0, 5000, 5000 });
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (926, 1200));
    editor->setBoundsConstrained ({ 0, 0, 10, 10 });
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (309, 400)); // 308.7 wide at the aspect ratio

    // Unconstrained sizes: no scale at zero width, so the last layout and ratio stay.
    const auto storedBefore = EditorInspector::settings (*editor)->getValue ("sizeRatio");

    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (0, 500), juce::Point<int> (-20, -20) })
    {
        editor->setSize (size.x, size.y);
        EXPECT_EQ (EditorInspector::settings (*editor)->getValue ("sizeRatio"), storedBefore);
    }

    struct Size
    {
        int width, height;
        float scale;
    };

    // Within a pixel of the design's shape, the width sets the scale; otherwise the whole canvas
    // fits. A host may give sizes whose layout could not be represented (beyond 1399923 times the
    // design): the canvas then stops at the largest layout that can.
    constexpr auto largest = (float) ((2147483647.0 - 1024.0) / 1534.0);
    for (auto size : { Size { 1, 1, 1.0f / 926.0f },
                       Size { 1, 0, 1.0f / 926.0f },
                       Size { 100000, 3, 3.0f / 1200.0f },
                       Size { 1500000000, 1943844492, largest },
                       Size { 2000000000, 2000000000, largest },
                       Size { 2147483647, 2147483647, largest },
                       Size { 2147483647, 1200, 1.0f } })
    {
        SCOPED_TRACE (juce::String (size.width) + " x " + juce::String (size.height));
        editor->setSize (size.width, size.height);
        const auto scale = EditorInspector::typeButton (*editor, 0).getTransform().mat00;
        EXPECT_TRUE (std::isfinite (scale) && scale > 0.0f);
        EXPECT_FLOAT_EQ (scale, size.scale);
    }

    // Painting at any of these sizes is harmless.
    editor->setSize (0, 0);
    juce::Image image (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (image);
    editor->paintEntireComponent (g, false);
}

//==============================================================================
TEST_F (EditorWindowTest, ClosingTakesEveryLookBack)
{
    auto editor = openEditor();
    auto& presetLook = EditorInspector::presetLook (*editor);
    auto& tooltipLook = EditorInspector::tooltipLook (*editor);
    ASSERT_EQ (&EditorInspector::presetBox (*editor).getLookAndFeel(), &presetLook);
    ASSERT_EQ (&EditorInspector::tooltipWindow (*editor).getLookAndFeel(), &tooltipLook);

    std::set<juce::LookAndFeel*> knobLooks;
    for (const auto& knob : knobIds)
        knobLooks.insert (&EditorInspector::knob (*editor, knob.index).getLookAndFeel());
    EXPECT_EQ (knobLooks.size(), 8u); // seven film-strip looks and the default

    // The framework asserts (and would crash in use) on a look destroyed while a component still
    // holds it; the destructor must leave none of them in use.
    editor.reset();
    SUCCEED();
}

TEST_F (EditorWindowTest, AStateSavedOnAnotherThreadMarksThePresetOnTheMessageThread)
{
    auto editor = openEditor();
    ASSERT_EQ (state()[presetModified], juce::var (false));

    // Pending in the parameter, not yet in the tree: the host's save writes it there.
    setParameter (*processor, "driveKnob", 1.25f);

    juce::MemoryBlock saved;
    std::thread host ([&]
                      { processor->getStateInformation (saved); });
    host.join();

    // The box heard the write on the host's thread and left the mark to the message thread.
    EXPECT_EQ (state()[presetModified], juce::var (false));
    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      { return state()[presetModified] == juce::var (true); }));

    auto restored = makeProcessor();
    readBlob (*restored, saved);
    EXPECT_FLOAT_EQ (rawValue (*restored, "driveKnob"), 1.25f);
}

TEST_F (EditorWindowTest, HostSavesOnAnotherThreadWhileTheWindowIsUsed)
{
    auto editor = openEditor();
    auto& drive = EditorInspector::knob (*editor, 0);
    std::atomic<bool> running { true };
    std::atomic<int> saves { 0 };

    std::thread host ([&]
                      {
                          juce::MemoryBlock blob;
                          while (running)
                          {
                              processor->getStateInformation (blob);
                              ++saves;
                          } });

    // The window keeps working meanwhile: knobs move, the preset box refreshes, the timers run.
    for (int i = 0; (i < 200 || saves < 200) && i < 100000; ++i)
    {
        drive.setValue (drive.proportionOfLengthToValue ((i % 50) / 50.0), juce::sendNotificationSync);
        if (i % 20 == 0)
            EditorInspector::presetBox (*editor).refresh();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    running = false;
    host.join();

    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      { return state()[presetModified] == juce::var (true); }));

    // What the window shows round-trips through a fresh instance with its own window open: types
    // A and C on, the screen of A, which plays.
    setParameter (*processor, "typeCbutton", 1.0f);
    const auto blob = blobOf (*processor);
    auto other = makeProcessor();
    auto otherEditor = std::unique_ptr<Editor> (dynamic_cast<Editor*> (other->createEditor()));
    readBlob (*other, blob);

    EXPECT_EQ (blobOf (*other), blob);
    EXPECT_EQ (litTypeButtons (*otherEditor), (std::vector<int> { 0, 2 }));
    EXPECT_EQ (visibleScreens (*otherEditor), std::vector<int> { 0 });
    EXPECT_NEAR (EditorInspector::knob (*otherEditor, 0).getValue(), drive.getValue(), 1.0e-6);
}

//==============================================================================
// The README's picture of the window, as the picture tool draws it: every control shows where the
// layout puts it, as it draws itself. Wherever no later child lies over it, each pixel a child
// draws opaquely is that pixel of the window's picture; every child shown draws some, and not all
// of them the background's colours.
TEST_F (EditorWindowTest, ThePictureOfTheWindowShowsEveryControlWhereTheLayoutPutsIt)
{
    const auto window = DocumentPictures::drawWindow (*processor);
    ASSERT_NE (window.editor, nullptr);
    auto& editor = *window.editor;
    ASSERT_EQ (editor.getBounds(), juce::Rectangle<int> (926, 1200));
    ASSERT_EQ (visibleScreens (editor), std::vector<int> { 0 });
    ASSERT_EQ (EditorInspector::presetBox (editor).getText(), "Default");
    ASSERT_EQ (window.picture.getBounds(), editor.getLocalBounds());

    juce::Image background (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);
    {
        juce::Graphics g (background);
        editor.paint (g);
    }

    // A picture drawn scaled resamples a level apart here and there at another offset.
    constexpr int resamplingTolerance = 2;
    const auto channelsApart = [] (juce::Colour a, juce::Colour b)
    { return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue())); };

    struct Shown
    {
        juce::Component* child;
        int ownPixels = 0; // opaque pixels of its own that nothing lies over
        int wrong = 0; // of those, the ones the picture shows otherwise (beyond rounding)
        int notBackground = 0; // of those, the ones that are not the background's
    };

    // From the top of the stack down, what each visible child on the canvas shows.
    const auto shownChildren = [&editor, &background, &channelsApart] (const juce::Image& picture)
    {
        std::vector<Shown> shown;
        std::vector<bool> covered ((size_t) (editor.getWidth() * editor.getHeight()), false);

        for (int i = editor.getNumChildComponents(); --i >= 0;)
        {
            auto* child = editor.getChildComponent (i);
            const auto area = child->getBoundsInParent().getIntersection (editor.getLocalBounds());

            if (! child->isVisible() || area.isEmpty())
                continue;

            const auto own = child->createComponentSnapshot (child->getLocalBounds(), true, 1.0f);
            Shown s { child };

            for (int y = area.getY(); y < area.getBottom(); ++y)
            {
                for (int x = area.getX(); x < area.getRight(); ++x)
                {
                    const auto ownPixel = own.getPixelAt (x - child->getX(), y - child->getY());
                    auto&& isCovered = covered[(size_t) (y * editor.getWidth() + x)];

                    if (! isCovered && ownPixel.getAlpha() == 255)
                    {
                        ++s.ownPixels;
                        s.wrong += channelsApart (picture.getPixelAt (x, y), ownPixel) > resamplingTolerance ? 1 : 0;
                        s.notBackground += background.getPixelAt (x, y).getARGB() != ownPixel.getARGB() ? 1 : 0;
                    }

                    if (ownPixel.getAlpha() > 0)
                        isCovered = true;
                }
            }

            shown.push_back (s);
        }

        return shown;
    };

    const auto describe = [&editor] (const juce::Component* child)
    {
        return (child->getName().isNotEmpty() ? child->getName() : juce::String ("unnamed")) + " (child " + juce::String (editor.getIndexOfChildComponent (child)) + ")";
    };

    const auto shown = shownChildren (window.picture);

    // Every child but the seven hidden screens and the four knobs right of the canvas.
    EXPECT_EQ (shown.size(), (size_t) (editor.getNumChildComponents() - 7 - 4));

    for (const auto& s : shown)
    {
        SCOPED_TRACE (describe (s.child));
        EXPECT_GT (s.ownPixels, 0) << "shows nothing of its own";
        EXPECT_EQ (s.wrong, 0);
        EXPECT_GT (s.notBackground, 0) << "shows only the background";
    }

    // The check sees a control that draws nothing: the power switch without its picture.
    auto& power = EditorInspector::switchButton (editor, EditorInspector::Switch::power);
    power.buttonImage = {};
    const auto withoutPower = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f).convertedToFormat (juce::Image::RGB);

    const auto withoutItsPicture = shownChildren (withoutPower);
    const auto powerShown = std::find_if (withoutItsPicture.begin(), withoutItsPicture.end(), [&power] (const Shown& s)
                                          { return s.child == &power; });
    ASSERT_NE (powerShown, withoutItsPicture.end());
    EXPECT_EQ (powerShown->ownPixels, 0);
}
