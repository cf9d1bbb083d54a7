/*
 * Compares LoFiLowPass with juce::dsp::IIR::Filter<float> given the same first-order low-pass
 * coefficients, bit for bit, and checks that an undesigned section passes its input unchanged.
 * Samples go through the running object returned by start(). finish() takes that object back, and
 * the test calls it after every block so the next start() continues from the carried state.
 */
#include "LoFiLowPass.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace
{
std::uint32_t bitsOf (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

// The section against the framework's filter, sample by sample, bit for bit: blocks of varying
// lengths, the coefficients rewritten in place between blocks (the state carried on), and a reset.
TEST (LoFiLowPass, GivesTheFrameworkFiltersBits)
{
    struct Design
    {
        double sampleRate;
        float cutoff;
    };

    // Designs and block lengths pair by index: 666 Hz at 44.1 kHz runs 1 sample, and 10 Hz at 96
    // kHz runs 3.
    const Design designs[] { { 44100.0, 666.0f }, { 44100.0, 14559.0f }, { 48000.0, 15846.0f }, { 96000.0, 16333.0f }, { 96000.0, 10.0f } };
    const int blockLengths[] { 1, 7, 32, 512, 3 };

    LoFiLowPass section;
    juce::dsp::IIR::Filter<float> reference;
    std::mt19937 random (17);
    std::uniform_real_distribution<float> signal (-1.5f, 1.5f);
    std::vector<float> inputs;

    // Round 1 repeats every design after both filters are reset, with new random inputs.
    for (int round = 0; round < 2; ++round)
    {
        for (size_t d = 0; d < std::size (designs); ++d)
        {
            // The same coefficient array is written in place into both filters, so only the
            // section's arithmetic can differ.
            const auto coefficients = juce::dsp::IIR::ArrayCoefficients<float>::makeFirstOrderLowPass (designs[d].sampleRate, designs[d].cutoff);
            *section.coefficients = coefficients;
            *reference.coefficients = coefficients;

            inputs.resize (static_cast<size_t> (blockLengths[d]));

            for (auto& x : inputs)
                x = signal (random);

            if (d == 2)
                inputs[0] = 0.0f; // a silent sample, and a tiny one
            if (d == 3)
                inputs[1] = 1.0e-30f;

            auto running = section.start();

            for (size_t i = 0; i < inputs.size(); ++i)
                ASSERT_EQ (bitsOf (running.process (inputs[i])), bitsOf (reference.processSample (inputs[i]))) << "design " << d << ", sample " << i << ", round " << round;

            section.finish (running);
        }

        section.reset();
        reference.reset();
    }
}

// No coefficients are ever assigned here. 3.0e-39 is a subnormal float, so passthrough must hold
// below the normal range too.
TEST (LoFiLowPass, PassesItsInputUntilDesigned)
{
    LoFiLowPass section;
    auto running = section.start();

    for (float x : { 0.25f, -1.0f, 3.0e-39f })
        EXPECT_EQ (bitsOf (running.process (x)), bitsOf (x));
}
} // namespace
