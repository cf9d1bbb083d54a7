#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace AudioTestSupport;

// The Drive value acts before the networks and, through the level stage, after them: with
// automatic gain on the level takes back about Drive^-0.9, with it off it applies the Drive again.
// While Drive moves, the two stages' ramps must not swell the level past where it rests at
// either end of the move (two opposite linear ramps once multiplied to a swell of up to 20 dB).

namespace
{
constexpr double windowSeconds = 0.01; // the RMS window the level is read in
constexpr float sineLevel = 0.251189f; // -12 dBFS
constexpr double sineFrequency = 1000.0;

enum class Move
{
    stepUp,
    stepDown,
    wobble // 4 Hz between the two values, from the low one to the high one
};

// Prepared twice, so that no stage still rises from the gain 0 it was built with: the level
// rests once the networks and filters have settled on the sine.
constexpr double moveStart = 0.15; // s
constexpr double wobbleSeconds = 0.375; // one and a half cycles at 4 Hz
constexpr double wobbleFrequency = 4.0; // Hz
constexpr double settleSeconds = 0.25; // after the move, before the level counts as resting again
constexpr double restSeconds = 0.1; // the resting level is read over this long

constexpr float lowDrive = 0.05f, highDrive = 2.0f; // the knob's ends

float driveAt (Move move, double t)
{
    if (t < moveStart)
        return move == Move::stepDown ? highDrive : lowDrive;

    if (move == Move::wobble && t < moveStart + wobbleSeconds)
    {
        const auto phase = juce::MathConstants<double>::twoPi * wobbleFrequency * (t - moveStart);
        return lowDrive + (highDrive - lowDrive) * static_cast<float> (0.5 * (1.0 - std::cos (phase)));
    }

    return move == Move::stepDown ? lowDrive : highDrive;
}

double moveEnd (Move move)
{
    return moveStart + (move == Move::wobble ? wobbleSeconds : 0.0);
}

// The output's RMS in dBFS over every window of windowSeconds ending in [from, to).
double loudestWindowDb (const std::vector<float>& output, double sampleRate, double from, double to)
{
    const auto window = static_cast<size_t> (windowSeconds * sampleRate);
    const auto first = std::max (static_cast<size_t> (from * sampleRate), window);
    const auto last = std::min (static_cast<size_t> (to * sampleRate), output.size());
    double sum = 0.0, loudest = 0.0;

    for (size_t i = first - window; i < first; ++i)
        sum += static_cast<double> (output[i]) * static_cast<double> (output[i]);

    for (size_t end = first; end < last; ++end)
    {
        loudest = std::max (loudest, sum);
        sum += static_cast<double> (output[end]) * static_cast<double> (output[end]);
        sum -= static_cast<double> (output[end - window]) * static_cast<double> (output[end - window]);
    }

    return 10.0 * std::log10 (std::max (loudest / static_cast<double> (window), 1.0e-30));
}

struct Setting
{
    double sampleRate;
    int blockSize;
};
} // namespace

TEST (DriveMove, LevelNeverSwellsPastItsRestingLevels)
{
    struct Case
    {
        int type; // 0 to 7 for A to H, -1 for none
        Setting setting;
    };

    std::vector<Case> cases;

    for (int type = -1; type < ParameterIds::numTypes; ++type)
        cases.push_back ({ type, { 48000.0, 512 } });

    // Another latency of the oversamplers and none (96 kHz); blocks small enough for the
    // automatic gain's first update to come in the middle of a move.
    for (const auto setting : { Setting { 44100.0, 96 }, Setting { 96000.0, 480 } })
        cases.push_back ({ 0, setting });

    for (const auto& c : cases)
    {
        for (const auto autoGainOn : { true, false })
        {
            for (const auto move : { Move::stepUp, Move::stepDown, Move::wobble })
            {
                auto processor = makeProcessor();
                setLayout (*processor, 1);
                setParameter (*processor, ParameterIds::typeAbutton, 0.0f);

                if (c.type >= 0)
                    setParameter (*processor, ParameterIds::typeButtons[c.type], 1.0f);

                setParameter (*processor, ParameterIds::AGButton, autoGainOn ? 1.0f : 0.0f);
                setParameter (*processor, ParameterIds::driveKnob, driveAt (move, 0.0));

                const auto sampleRate = c.setting.sampleRate;
                const auto blockSize = c.setting.blockSize;
                prepare (*processor, sampleRate, blockSize);
                prepare (*processor, sampleRate, blockSize);

                const auto end = moveEnd (move);
                const auto seconds = end + settleSeconds + restSeconds;
                std::vector<float> output;
                HostBlock block (1, blockSize);

                for (long long position = 0; position < static_cast<long long> (seconds * sampleRate); position += blockSize)
                {
                    setParameter (*processor, ParameterIds::driveKnob, driveAt (move, static_cast<double> (position) / sampleRate));
                    block.fill ([&] (int, int i)
                                { return sineLevel * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * sineFrequency * static_cast<double> (position + i) / sampleRate)); });
                    process (*processor, block.view());
                    output.insert (output.end(), block.channel (0), block.channel (0) + blockSize);
                }

                const auto before = loudestWindowDb (output, sampleRate, moveStart - restSeconds, moveStart);
                const auto after = loudestWindowDb (output, sampleRate, seconds - restSeconds, seconds);
                const auto during = loudestWindowDb (output, sampleRate, moveStart, seconds - restSeconds);

                EXPECT_LE (during, std::max (before, after) + 1.0)
                    << "type " << c.type << ", automatic gain " << autoGainOn << ", move " << static_cast<int> (move)
                    << ", " << sampleRate << " Hz, blocks of " << blockSize << ": resting at " << before << " and "
                    << after << " dBFS, " << during << " dBFS while Drive moves";
            }
        }
    }
}
