#include "support/AudioPathInspector.h"
#include "support/AudioTestSupport.h"

#include "TestNetworks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iomanip>
#include <sstream>

using namespace AudioTestSupport;
using Inspector = AudioPathInspector;

// The block callback's output, bit for bit, against digests recorded from an earlier build: a
// guard for changes that must not change the sound (speed work on the oversamplers, the network
// step and the stages around them). The type slots hold fixed test networks, so the digests do
// not follow the compiled-in networks. When the sound is meant to change, the failure messages
// give the new digests to record.

namespace
{
// FNV-1a over the bit patterns of the values it is given.
struct Digest
{
    void add (float x) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));

        for (int byte = 0; byte < 4; ++byte)
        {
            value ^= (bits >> (8 * byte)) & 0xffu;
            value *= 0x100000001b3ull;
        }
    }

    std::uint64_t value = 0xcbf29ce484222325ull;
};

std::string hex (std::uint64_t value)
{
    std::ostringstream s;
    s << "0x" << std::hex << std::setw (16) << std::setfill ('0') << value;
    return s.str();
}

// Types A and B run one-input networks, type C two-input ones; every slot its own, and the banks
// the same ones (as the compiled-in networks are loaded) or others.
void loadTestNetworks (GuipluginAudioProcessor& processor, bool sameInBothBanks)
{
    const int inputSizes[] { 1, 1, 2 };

    for (int type = 0; type < 3; ++type)
    {
        const auto slot = ModelCatalogue::firstTypeSlot + type;
        const auto seed = 7000u + 10u * (std::uint32_t) type;
        const auto leftText = testNetworks::makeModelText (inputSizes[type], seed, 0.3f);
        const auto rightText = testNetworks::makeModelText (inputSizes[type], sameInBothBanks ? seed : seed + 1, 0.3f);
        Inspector::leftModel (processor, slot).loadFromJson (testNetworks::toBlock (leftText));
        Inspector::rightModel (processor, slot).loadFromJson (testNetworks::toBlock (rightText));
    }
}

struct Change
{
    double seconds;
    const char* id;
    float value;
};

// Knobs and switches across the path, a type switch to one-input and one to two-input networks.
const Change changes[] {
    { 0.30, ParameterIds::driveKnob, 1.6f },
    { 0.30, ParameterIds::intrimKnob, 4.0f },
    { 0.60, ParameterIds::LFKnob, 6.0f },
    { 0.60, ParameterIds::MFKnob, -4.5f },
    { 0.60, ParameterIds::HFKnob, 5.0f },
    { 0.60, ParameterIds::HFFreqKnob, 9000.0f },
    { 0.60, ParameterIds::LFFreqKnob, 250.0f },
    { 0.90, ParameterIds::sm2Button, 1.0f },
    { 0.90, ParameterIds::reduxKnob, 0.35f },
    { 1.10, ParameterIds::smButton, 1.0f },
    { 1.10, ParameterIds::SdriveKnob, 6.0f },
    { 1.30, ParameterIds::typeBbutton, 1.0f },
    { 1.30, ParameterIds::typeAbutton, 0.0f },
    { 1.60, ParameterIds::sm2Button, 0.0f },
    { 1.80, ParameterIds::AGButton, 0.0f },
    { 1.80, ParameterIds::drymixKnob, 65.0f },
    { 2.00, ParameterIds::typeCbutton, 1.0f },
    { 2.00, ParameterIds::typeBbutton, 0.0f },
    { 2.30, ParameterIds::driveKnob, 0.7f },
    { 2.50, ParameterIds::outtrimKnob, -3.0f },
    { 2.50, ParameterIds::outPKnob, 1.4f },
    { 2.70, ParameterIds::powerButton, 0.0f },
    { 2.80, ParameterIds::powerButton, 1.0f },
};

struct Case
{
    const char* name;
    double sampleRate;
    int numChannels, preparedSize;
    std::vector<int> blockSizes; // host blocks in turn, repeated
    bool sameNetworksInBothBanks;
    double seconds;
    std::uint64_t expected;
};

// Runs the case from construction: output samples of every channel and the display values
// after every block go into the digest.
std::uint64_t runCase (const Case& c)
{
    auto processor = makeProcessor();
    setLayout (*processor, c.numChannels);
    loadTestNetworks (*processor, c.sameNetworksInBothBanks);
    prepare (*processor, c.sampleRate, c.preparedSize);

    Digest digest;
    const auto totalSamples = (long long) (c.seconds * c.sampleRate);
    size_t nextChange = 0, nextSize = 0;

    for (long long position = 0; position < totalSamples;)
    {
        while (nextChange < std::size (changes) && changes[nextChange].seconds * c.sampleRate <= (double) position)
        {
            setParameter (*processor, changes[nextChange].id, changes[nextChange].value);
            ++nextChange;
        }

        const auto size = c.blockSizes[nextSize++ % c.blockSizes.size()];
        HostBlock block (c.numChannels, size);
        block.fill ([&] (int ch, int i)
                    { return testSignal (ch, position + i, c.sampleRate, 0.4f); });
        process (*processor, block.view());

        for (int ch = 0; ch < c.numChannels; ++ch)
            for (int i = 0; i < size; ++i)
                digest.add (block.channel (ch)[i]);

        for (const auto* display : { &processor->gainReductionDisplay, &processor->leftMeterLevels[1], &processor->rightMeterLevels[1] })
            digest.add (display->load());

        position += size;
    }

    return digest.value;
}
} // namespace

//==============================================================================
TEST (GoldenOutput, BlockCallbackGivesTheRecordedBits)
{
    const Case cases[] {
        { "48 kHz stereo, host blocks of 512", 48000.0, 2, 512, { 512 }, false, 3.0, 0xb73cb28d4d81ee53ull },
        { "48 kHz stereo, blocks of every size up to 512", 48000.0, 2, 512, { 512, 1, 17, 300, 511, 64, 2, 129 }, false, 3.0, 0x55928fb8f8266df1ull },
        { "44.1 kHz mono, blocks of 256 and less", 44100.0, 1, 256, { 256, 100, 3 }, false, 3.0, 0x4ff6552c0f772c4eull },
        { "96 kHz stereo, blocks of 512 and less", 96000.0, 2, 512, { 512, 480, 33 }, false, 3.0, 0xabb4ce518ec80936ull },
        { "48 kHz stereo, both banks alike, host blocks of 512", 48000.0, 2, 512, { 512 }, true, 3.0, 0xd636a9690f275deaull },
        { "48 kHz stereo, both banks alike, blocks of every size up to 512", 48000.0, 2, 512, { 512, 1, 17, 300, 511, 64, 2, 129 }, true, 3.0, 0xe2c40340750851c4ull },
        { "96 kHz stereo, both banks alike, blocks of 512 and less", 96000.0, 2, 512, { 512, 480, 33 }, true, 3.0, 0x76978597b078ca35ull },
    };

    for (const auto& c : cases)
        EXPECT_EQ (hex (runCase (c)), hex (c.expected)) << c.name;
}
