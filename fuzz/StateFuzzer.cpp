#include "FuzzSupport.h"
#include "GuipluginAudioProcessor.h"

// Bytes as a host's saved state: whatever is accepted must come back byte for byte when it is
// written and read again, and must play finite audio in blocks of every size.
namespace
{
struct Target
{
    GuipluginAudioProcessor processor;
    juce::MemoryBlock initialState = fuzzSupport::stateOf (processor);
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& target = fuzzSupport::targetForTheRun<Target>();
    auto& processor = target.processor;
    processor.setStateInformation (target.initialState.getData(), (int) target.initialState.getSize());

    processor.setStateInformation (data, (int) size);

    const auto written = fuzzSupport::stateOf (processor);
    processor.setStateInformation (written.getData(), (int) written.getSize());
    fuzzSupport::check (fuzzSupport::stateOf (processor) == written, "a written state reads back byte for byte");

    fuzzSupport::processBlocks (processor);
    return 0;
}
