#include "GuipluginAudioProcessor.h"
#include "ParameterIds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

// The block callback under RealtimeSanitizer (clang's runtime, linked into this binary): inside the
// real-time section any allocation, lock or other blocking call ends the process with a report.
// Everything a host changes between blocks (parameters, type switches, power, a restored state,
// a new preparation) happens outside the section, as it would on another thread.
extern "C"
{
    void __rtsan_realtime_enter();
    void __rtsan_realtime_exit();
}

namespace
{
// The host's side of the call: nothing but the section around the callback, no lock taken.
template <typename Action>
void inRealtimeSection (Action&& action)
{
    __rtsan_realtime_enter();
    action();
    __rtsan_realtime_exit();
}

// The host's own buffer, as hosts built on the framework pass it (it owns its memory).
void processRealtime (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    inRealtimeSection ([&]
                       { processor.processBlock (buffer, midi); });
}

void set (GuipluginAudioProcessor& processor, const char* id, float normalised)
{
    processor.getValueTreeState().getParameter (id)->setValueNotifyingHost (normalised);
}

void fillSine (juce::AudioBuffer<float>& buffer, int& position)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i, ++position)
    {
        const auto sample = 0.25f * std::sin (0.0575f * (float) position);
        buffer.setSample (0, i, sample);
        buffer.setSample (1, i, -sample);
    }
}

constexpr double rates[] { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0, 705600.0, 768000.0 };
constexpr int blockSizes[] { 1, 2, 3, 16, 32, 64, 75, 128, 441, 512, 1000, 1024, 2048, 4096 };
} // namespace

TEST (RealtimeSanitizerDeathTest, CanariesProveTheSectionIsWatched)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    EXPECT_DEATH (inRealtimeSection ([]
                                     {
                                         std::mutex mutex;
                                         const std::lock_guard<std::mutex> lock (mutex); }),
                  "Real-time violation.*pthread_mutex_lock");

    EXPECT_DEATH (inRealtimeSection ([]
                                     {
                                         auto* volatile block = std::malloc (64);
                                         std::free (block); }),
                  "Real-time violation.*malloc");
}

TEST (RealtimeSanitizer, DefaultsAtEveryRateAndBlockSize)
{
    auto processor = std::make_unique<GuipluginAudioProcessor>();

    for (const auto rate : rates)
    {
        SCOPED_TRACE (rate);
        processor->setRateAndBufferSizeDetails (rate, 4096);
        processor->prepareToPlay (rate, 4096);

        int position = 0;

        for (const auto size : blockSizes)
        {
            juce::AudioBuffer<float> buffer (2, size);
            fillSine (buffer, position);
            processRealtime (*processor, buffer);
        }
    }
}

TEST (RealtimeSanitizer, ChangesInFlightAtEveryRateAndBlockSize)
{
    auto processor = std::make_unique<GuipluginAudioProcessor>();

    // A state of other values to restore now and then.
    set (*processor, ParameterIds::driveKnob, 0.8f);
    set (*processor, ParameterIds::typeAbutton, 0.0f);
    set (*processor, ParameterIds::typeEbutton, 1.0f);
    set (*processor, ParameterIds::sm2Button, 1.0f);
    juce::MemoryBlock otherState;
    processor->getStateInformation (otherState);

    const char* knobs[] { ParameterIds::intrimKnob, ParameterIds::outtrimKnob, ParameterIds::drymixKnob, ParameterIds::driveKnob, ParameterIds::outPKnob, ParameterIds::reduxKnob, ParameterIds::SdriveKnob, ParameterIds::LFFreqKnob, ParameterIds::HFFreqKnob, ParameterIds::LFKnob, ParameterIds::MFKnob, ParameterIds::HFKnob };
    const char* switches[] { ParameterIds::smButton, ParameterIds::sm2Button, ParameterIds::powerButton, ParameterIds::AGButton };

    juce::Random random (7);
    int step = 0;

    for (const auto rate : rates)
    {
        // Prepared for the largest block, then for less than the host sends.
        for (const auto prepared : { 4096, 256 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, prepared for " + juce::String (prepared));
            processor->setRateAndBufferSizeDetails (rate, prepared);
            processor->prepareToPlay (rate, prepared);

            int position = 0;

            for (const auto size : blockSizes)
            {
                for (int repeat = 0; repeat < 3; ++repeat, ++step)
                {
                    set (*processor, knobs[random.nextInt ((int) std::size (knobs))], random.nextFloat());

                    if (step % 3 == 0)
                        set (*processor, switches[random.nextInt ((int) std::size (switches))], random.nextBool() ? 1.0f : 0.0f);

                    if (step % 5 == 0)
                    {
                        const auto type = random.nextInt (ParameterIds::numTypes);

                        for (int t = 0; t < ParameterIds::numTypes; ++t)
                            set (*processor, ParameterIds::typeButtons[t], t == type ? 1.0f : 0.0f);
                    }

                    if (step % 11 == 0)
                        processor->setStateInformation (otherState.getData(), (int) otherState.getSize());

                    juce::AudioBuffer<float> buffer (2, size);
                    fillSine (buffer, position);
                    processRealtime (*processor, buffer);
                }
            }
        }
    }
}
