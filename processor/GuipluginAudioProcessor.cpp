#include "GuipluginAudioProcessor.h"

#include "GuipluginAudioProcessorEditor.h"
#include "LargeObjectMemory.h"
#include "ParameterChildren.h"
#include "StateBlobReader.h"
#include "presets/ProcessorPresetManager.h"

#include <utility>

#if ! JUCE_WINDOWS
#include <sys/stat.h>
#endif

namespace
{
const juce::Identifier stateType { "KORVALUNE" };

struct FloatParameter
{
    const char* id;
    const char* name;
    float start, end, step, defaultValue;
};

struct SwitchParameter
{
    const char* id;
    const char* name;
    bool defaultValue;
};

// In the order hosts list them, continuous ones first. Ranges are linear (skew 1).
// "reduxKnob"'s default lies below its range and takes effect as the range start, 0.01.
const FloatParameter floatParameters[] {
    { ParameterIds::intrimKnob, "Input Adj", -12.0f, 12.0f, 0.1f, 0.0f },
    { ParameterIds::outtrimKnob, "Output Adj", -12.0f, 12.0f, 0.1f, 0.0f },
    { ParameterIds::drymixKnob, "Dry Mix", 0.0f, 100.0f, 0.001f, 100.0f },
    { ParameterIds::driveKnob, "Drive", 0.05f, 2.0f, 0.0001f, 0.05f },
    { ParameterIds::outPKnob, "Output", 0.0f, 2.0f, 0.0001f, 1.0f },
    { ParameterIds::reduxKnob, "Lo-Fi", 0.01f, 1.0f, 0.0001f, 0.0f },
    { ParameterIds::SdriveKnob, "Dust", 0.2f, 20.0f, 0.0001f, 0.2f },
    { ParameterIds::LFFreqKnob, "Low Shelf Freq", 160.0f, 320.0f, 1.0f, 160.0f },
    { ParameterIds::HFFreqKnob, "High Shelf Freq", 5000.0f, 16000.0f, 1.0f, 16000.0f },
    { ParameterIds::LFKnob, "Low Shelf Filter", -15.0f, 15.0f, 0.001f, 0.0f },
    { ParameterIds::MFKnob, "Mid Filter", -15.0f, 15.0f, 0.001f, 0.0f },
    { ParameterIds::HFKnob, "High Shelf Filter", -15.0f, 15.0f, 0.001f, 0.0f },
};

const SwitchParameter switchParameters[] {
    { ParameterIds::smButton, "Drive On/Off", false },
    { ParameterIds::sm2Button, "Lofi On/Off", false },
    { ParameterIds::powerButton, "Power Switch", true },
    { ParameterIds::AGButton, "AUTOGAIN", true },
    { ParameterIds::typeAbutton, "Type A", true },
    { ParameterIds::typeBbutton, "Type B", false },
    { ParameterIds::typeCbutton, "Type C", false },
    { ParameterIds::typeDbutton, "Type D", false },
    { ParameterIds::typeEbutton, "Type E", false },
    { ParameterIds::typeFbutton, "Type F", false },
    { ParameterIds::typeGbutton, "Type G", false },
    { ParameterIds::typeHbutton, "Type H", false },
};

// Gives the folder's owner write access and leaves everyone else's as it was. The framework's
// setReadOnly (false) would also make it writable for the group and all other users here.
void makeWritableForOwner (const juce::File& folder)
{
#if JUCE_WINDOWS
    folder.setReadOnly (false, false);
#else
    struct stat info;

    if (::stat (folder.getFullPathName().toRawUTF8(), &info) == 0)
        ::chmod (folder.getFullPathName().toRawUTF8(), (info.st_mode & 07777) | S_IWUSR);
#endif
}

using ModelBank = std::array<NeuralModel, ModelCatalogue::numSlots>;

template <size_t... slot>
ModelBank makeBank (bool memoryIsZeroed, std::index_sequence<slot...>)
{
    if (memoryIsZeroed)
        return { { ((void) slot, NeuralModel (inZeroedMemory))... } };

    return { { ((void) slot, NeuralModel())... } };
}

// Each slot is made in place in the bank's memory.
ModelBank makeBank (bool memoryIsZeroed)
{
    return makeBank (memoryIsZeroed, std::make_index_sequence<ModelCatalogue::numSlots>());
}
} // namespace

//==============================================================================
GuipluginAudioProcessor::GuipluginAudioProcessor()
    : GuipluginAudioProcessor (largeObjectMemory::takeZeroedBlock (this, sizeof (GuipluginAudioProcessor)))
{
}

GuipluginAudioProcessor::GuipluginAudioProcessor (bool memoryIsZeroed)
    : juce::AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true).withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      leftModels (makeBank (memoryIsZeroed)),
      rightModels (makeBank (memoryIsZeroed))
{
    loadModels();

    valueTreeState = std::make_unique<juce::AudioProcessorValueTreeState> (*this, nullptr, stateType, createParameterLayout());

    // The manager may already write the "Default" preset from the state tree.
    presetManager = std::make_unique<ProcessorPresetManager> (*this, *valueTreeState, stateLock, getPresetFolder(), ".rcp");

    auto& parameters = *valueTreeState;
    outtrimKnobValue = parameters.getRawParameterValue (ParameterIds::outtrimKnob);
    intrimKnobValue = parameters.getRawParameterValue (ParameterIds::intrimKnob);
    drymixKnobValue = parameters.getRawParameterValue (ParameterIds::drymixKnob);
    driveKnobValue = parameters.getRawParameterValue (ParameterIds::driveKnob);
    outPKnobValue = parameters.getRawParameterValue (ParameterIds::outPKnob);
    reduxKnobValue = parameters.getRawParameterValue (ParameterIds::reduxKnob);
    sdriveKnobValue = parameters.getRawParameterValue (ParameterIds::SdriveKnob);
    lfKnobValue = parameters.getRawParameterValue (ParameterIds::LFKnob);
    hfKnobValue = parameters.getRawParameterValue (ParameterIds::HFKnob);
    mfKnobValue = parameters.getRawParameterValue (ParameterIds::MFKnob);
    lfFreqKnobValue = parameters.getRawParameterValue (ParameterIds::LFFreqKnob);
    hfFreqKnobValue = parameters.getRawParameterValue (ParameterIds::HFFreqKnob);
    powerButtonValue = parameters.getRawParameterValue (ParameterIds::powerButton);
    agButtonValue = parameters.getRawParameterValue (ParameterIds::AGButton);
    smButtonValue = parameters.getRawParameterValue (ParameterIds::smButton);
    sm2ButtonValue = parameters.getRawParameterValue (ParameterIds::sm2Button);

    for (int type = 0; type < ParameterIds::numTypes; ++type)
        typeButtonValues[type] = parameters.getRawParameterValue (ParameterIds::typeButtons[type]);
}

// The preset manager, declared after the parameter state it refers to, goes first.
GuipluginAudioProcessor::~GuipluginAudioProcessor() = default;

void* GuipluginAudioProcessor::operator new (std::size_t size)
{
    return largeObjectMemory::allocate (size, alignof (GuipluginAudioProcessor));
}

void* GuipluginAudioProcessor::operator new (std::size_t size, std::align_val_t alignment)
{
    return largeObjectMemory::allocate (size, static_cast<std::size_t> (alignment));
}

// The class is final: whatever pointer it is deleted through, the block is one processor's.
void GuipluginAudioProcessor::operator delete (void* memory) noexcept
{
    largeObjectMemory::release (memory, sizeof (GuipluginAudioProcessor), alignof (GuipluginAudioProcessor));
}

void GuipluginAudioProcessor::operator delete (void* memory, std::align_val_t alignment) noexcept
{
    largeObjectMemory::release (memory, sizeof (GuipluginAudioProcessor), static_cast<std::size_t> (alignment));
}

// Memory given by its caller may hold anything, even a block of operator new written since.
void* GuipluginAudioProcessor::operator new (std::size_t, void* place) noexcept
{
    largeObjectMemory::forget (place);
    return place;
}

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout GuipluginAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Hosts show the label after the value; here it is the identifier itself.
    for (const auto& p : floatParameters)
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { p.id },
                                                                 p.name,
                                                                 juce::NormalisableRange<float> (p.start, p.end, p.step),
                                                                 p.defaultValue,
                                                                 juce::AudioParameterFloatAttributes().withLabel (p.id)));

    for (const auto& p : switchParameters)
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { p.id },
                                                                p.name,
                                                                p.defaultValue,
                                                                juce::AudioParameterBoolAttributes().withLabel (p.id)));

    return layout;
}

//==============================================================================
void GuipluginAudioProcessor::loadModels()
{
    // Each text was read once for the whole process; both banks load their slots from that.
    for (const auto& text : ModelCatalogue::getSharedWeights())
    {
        leftModels[(size_t) text.slot].load (*text.weights);
        rightModels[(size_t) text.slot].load (*text.weights);
    }
}

//==============================================================================
const juce::String GuipluginAudioProcessor::getName() const
{
    return "Korvalune";
}

double GuipluginAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool GuipluginAudioProcessor::acceptsMidi() const
{
    return false;
}

bool GuipluginAudioProcessor::producesMidi() const
{
    return false;
}

bool GuipluginAudioProcessor::isMidiEffect() const
{
    return false;
}

// A new window each time; the caller owns it.
juce::AudioProcessorEditor* GuipluginAudioProcessor::createEditor()
{
    return new GuipluginAudioProcessorEditor (*this);
}

bool GuipluginAudioProcessor::hasEditor() const
{
    return true;
}

int GuipluginAudioProcessor::getNumPrograms()
{
    return 1;
}

int GuipluginAudioProcessor::getCurrentProgram()
{
    return 0;
}

void GuipluginAudioProcessor::setCurrentProgram (int) {}

const juce::String GuipluginAudioProcessor::getProgramName (int)
{
    return {};
}

void GuipluginAudioProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
// Exactly two layouts: mono to mono and stereo to stereo.
bool GuipluginAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

//==============================================================================
// The blob is the state tree in the framework's tree stream format, nothing else. The state lock
// serialises every use of the tree by the host's threads and by the preset manager; the copy and
// the replacement also take the parameter state's own lock against its timer. The audio thread
// never touches the tree.
void GuipluginAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Writes from the block's start; closing the stream trims the block to the blob.
    juce::MemoryOutputStream stream (destData, false);
    const juce::ScopedLock lock (stateLock);
    valueTreeState->copyState().writeToStream (stream);
}

void GuipluginAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    // The root's type is not checked: any readable tree becomes the state.
    auto tree = readStateBlob (data, (size_t) sizeInBytes);

    if (! tree.isValid())
        return;

    const juce::ScopedLock lock (stateLock);
    prepareParameterChildren (tree, *valueTreeState);
    valueTreeState->replaceState (tree);
}

juce::File GuipluginAudioProcessor::getPresetFolder()
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    makeWritableForOwner (documents);
    return documents.getChildFile ("Quillmarch/Presets/KORVALUNE/");
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new GuipluginAudioProcessor();
}
