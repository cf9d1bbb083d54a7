#include "FuzzSupport.h"
#include "models/NeuralModel.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

// Bytes as a network text: the reader either loads it or throws one of its documented exceptions,
// and the slot then runs a block for the input size it reports.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& slot = fuzzSupport::targetForTheRun<NeuralModel>(); // large: the networks live inline

    try
    {
        slot.loadFromJson (juce::MemoryBlock (data, size));
    }
    catch (const nlohmann::json::exception&)
    {
    }
    catch (const std::invalid_argument&)
    {
    }

    constexpr int numSamples = 64;
    float input[numSamples], output[numSamples];

    for (int i = 0; i < numSamples; ++i)
        input[i] = 0.5f * std::sin (0.1f * (float) i);

    slot.reset();

    switch (slot.getInputSize())
    {
        case 2:
            slot.process (input, 0.5f, output, numSamples);
            break;
        case 3:
            slot.process (input, 0.5f, 0.25f, output, numSamples);
            break;
        default:
            slot.process (input, output, numSamples);
            break;
    }

    return 0;
}
