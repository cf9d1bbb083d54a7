#include "FuzzSupport.h"
#include "GuipluginAudioProcessor.h"

// Bytes as a host's saved state: whatever is accepted must come back byte for byte when it is
// written and read again, and must play finite audio in blocks of every size. The processor stays
// prepared for the whole run, as in a host that restores a state while playing; each input starts
// from the same restored state.
namespace
{
struct Target
{
    Target()
    {
        fuzzSupport::prepare (processor);
    }

    GuipluginAudioProcessor processor;
    juce::MemoryBlock initialState = fuzzSupport::stateOf (processor);
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& target = fuzzSupport::targetForTheRun<Target>();
    auto& processor = target.processor;
    processor.setStateInformation (data, (int) size);

    const auto written = fuzzSupport::stateOf (processor);
    processor.setStateInformation (written.getData(), (int) written.getSize());
    fuzzSupport::check (fuzzSupport::stateOf (processor) == written, "a written state reads back byte for byte");

    fuzzSupport::playBlocks (processor);
    fuzzSupport::endInput (processor, target.initialState);
    return 0;
}
