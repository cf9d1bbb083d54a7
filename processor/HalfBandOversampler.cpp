#include "HalfBandOversampler.h"

#include "HalfBandSums.h"
#include "simd/VectorWidth.h"

#include <algorithm>

namespace
{
// The framework's maximum-quality design for its first (here only) 2x stage: transition
// widths of 0.1 up and 0.12 down, halved for the first stage; stopbands at -90 and -75 dB.
constexpr float upTransitionWidth = 0.10f * 0.5f;
constexpr float downTransitionWidth = 0.12f * 0.5f;
constexpr float upStopbandDb = -90.0f;
constexpr float downStopbandDb = -75.0f;

halfBand::SumsFunction widestSums() noexcept
{
    switch (simd::widestWidth())
    {
        case 16:
            return halfBand::sumsSixteenWide;
        case 8:
            return halfBand::sumsEightWide;
        default:
            return halfBand::sumsFourWide;
    }
}
} // namespace

//==============================================================================
void HalfBandOversampler::HalfBand::design (float transitionWidth, float stopbandDb)
{
    const auto coefficients = juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (transitionWidth, stopbandDb);
    const auto* fir = coefficients->getRawCoefficients();
    order = static_cast<int> (coefficients->getFilterOrder());

    // The design always has 4k + 3 taps: the odd taps vanish but for the centre, so each phase
    // of the oversampled signal meets a filter of its own, and the centre sits on an odd place.
    jassert (order % 4 == 2);

    span = order / 2;
    centreTap = fir[span];
    pairTaps.clear();

    for (int k = 0; k < span; k += 2)
        pairTaps.push_back (fir[k]);
}

//==============================================================================
void HalfBandOversampler::prepare (int numChannels, int numStages, int maximumBlockSize)
{
    jassert (numChannels > 0 && (numStages == 0 || numStages == 1) && maximumBlockSize > 0);

    factor = numStages > 0 ? 2 : 1;
    maximumSamples = std::max (maximumBlockSize, 0);
    latency = 0.0f;

    up = {};
    down = {};

    if (factor == 2)
    {
        up.design (upTransitionWidth, upStopbandDb);
        down.design (downTransitionWidth, downStopbandDb);

        // The framework's sum: the stage's latency at the high rate over the factor, in float.
        const auto stageLatency = static_cast<float> (up.order + down.order) * 0.5f;
        latency += stageLatency / static_cast<float> (factor);
    }

    const auto padded = [this] (int history)
    { return static_cast<size_t> (history + maximumSamples + halfBand::maxTile); };

    channels.resize (static_cast<size_t> (numChannels));

    for (auto& channel : channels)
    {
        channel.upHistory.assign (padded (up.span), 0.0f);
        channel.downEvenHistory.assign (padded (down.span), 0.0f);
        channel.downOddHistory.assign (padded ((down.span + 1) / 2), 0.0f);
    }

    sums.assign (padded (0), 0.0f);
    oversampled.setSize (numChannels, maximumSamples * factor, false, false, true);
    sumsFunction = widestSums();
    isReady = true;
    reset();
}

void HalfBandOversampler::reset() noexcept
{
    for (auto& channel : channels)
        for (auto* history : { &channel.upHistory, &channel.downEvenHistory, &channel.downOddHistory })
            std::fill (history->begin(), history->end(), 0.0f);

    oversampled.clear();
}

//==============================================================================
juce::dsp::AudioBlock<float> HalfBandOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& inputBlock) noexcept
{
    if (! isReady)
        return {};

    const auto numSamples = std::min (static_cast<int> (inputBlock.getNumSamples()), maximumSamples);
    const auto numChannels = std::min (inputBlock.getNumChannels(), channels.size());

    // An empty block has no channel pointers to ask for (the framework's blocks assert on it).
    if (numSamples <= 0)
        return juce::dsp::AudioBlock<float> (oversampled).getSubBlock (0, 0);

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        const auto* input = inputBlock.getChannelPointer (channel);
        auto* output = oversampled.getWritePointer (static_cast<int> (channel));

        if (factor == 2)
            upsample (channels[channel], input, output, numSamples);
        else
            std::copy (input, input + numSamples, output);
    }

    return juce::dsp::AudioBlock<float> (oversampled).getSubBlock (0, static_cast<size_t> (numSamples * factor));
}

void HalfBandOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& outputBlock) noexcept
{
    if (! isReady)
        return;

    const auto numSamples = std::min (static_cast<int> (outputBlock.getNumSamples()), maximumSamples);
    const auto numChannels = std::min (outputBlock.getNumChannels(), channels.size());

    if (numSamples <= 0)
        return;

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        const auto* input = oversampled.getReadPointer (static_cast<int> (channel));
        auto* output = outputBlock.getChannelPointer (channel);

        if (factor == 2)
            downsample (channels[channel], input, output, numSamples);
        else
            std::copy (input, input + numSamples, output);
    }
}

//==============================================================================
// Only every other place of the framework's delay line holds a sample of a phase. For output i
// the newest sample of the phase is history[span + i], and the line's places 2m and order - 2m
// are history[i + m] and history[i + span - m].

void HalfBandOversampler::upsample (Channel& channel, const float* input, float* output, int numSamples) noexcept
{
    auto* history = channel.upHistory.data();
    const auto span = up.span;

    for (int i = 0; i < numSamples; ++i)
        history[span + i] = 2 * input[i];

    sumsFunction (history, span, up.pairTaps.data(), static_cast<int> (up.pairTaps.size()), nullptr, 0.0f, sums.data(), numSamples);

    // The odd outputs are the centre tap on the line's middle sample.
    const auto* middle = history + (span + 1) / 2;

    for (int i = 0; i < numSamples; ++i)
    {
        output[2 * i] = sums[(size_t) i];
        output[2 * i + 1] = middle[i] * up.centreTap;
    }

    std::copy (history + numSamples, history + numSamples + span, history);
}

void HalfBandOversampler::downsample (Channel& channel, const float* input, float* output, int numSamples) noexcept
{
    auto* even = channel.downEvenHistory.data();
    auto* odd = channel.downOddHistory.data();
    const auto span = down.span;
    const auto oddDelay = (span + 1) / 2; // the odd phase meets only the centre tap, this many samples late

    for (int i = 0; i < numSamples; ++i)
    {
        even[span + i] = input[2 * i];
        odd[oddDelay + i] = input[2 * i + 1];
    }

    sumsFunction (even, span, down.pairTaps.data(), static_cast<int> (down.pairTaps.size()), odd, down.centreTap, sums.data(), numSamples);
    std::copy (sums.begin(), sums.begin() + numSamples, output);

    std::copy (even + numSamples, even + numSamples + span, even);
    std::copy (odd + numSamples, odd + numSamples + oddDelay, odd);
}
