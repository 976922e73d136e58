// Arbitrary bytes as a host session for the processor: a sequence of sample rates, layouts,
// values of every parameter (hostile ones included), a play head whose tempo, position and
// transport the bytes choose (present or absent, not a number, infinite, negative, huge, jumping
// between blocks, starting and stopping), blocks of every size with all kinds of input, and state
// round trips. The output is finite (a damaged sample passes unchanged only while the footswitch is
// off), and within bounds whenever the input has been sane long enough for damaged samples to have
// left the delay lines and the phaser.

#include "FuzzInput.h"
#include "reliability/HostScenario.h"

#include "framework/processor/PedalPluginProcessor.h"
#include "pedals/tessary/TessaryDescriptor.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
constexpr int maxBlockSize = 8192;
constexpr int maxSamplesPerInput = maxBlockSize; // one largest block: keeps each input quick
constexpr float outputBound = 4.0f;              // for input within -1 to 1
constexpr double hostRates[] = { 8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0 };

double pickSampleRate (FuzzInput& in)
{
    if (in.boolean())
        return in.pick (hostRates);
    return static_cast<double> (in.integer (1000, 768000));
}

float pickParameterValue (FuzzInput& in)
{
    constexpr float hostile[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(), 1.0e30f, -1.0f, 2.0f, 0.0f, 1.0f, 0.5f,
                                  std::numeric_limits<float>::denorm_min() };
    if (in.integer (0, 7) == 0)
        return in.pick (hostile);
    return in.unit();
}

/** The host's play head as the bytes make it: each field present or not, and moving on with the
    song between blocks while the transport plays. */
class FuzzPlayHead : public juce::AudioPlayHead
{
public:
    bool present = true;
    bool hasTempo = true, hasPosition = true, playing = true;
    double tempoBpm = 120.0, positionQuarters = 0.0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! present)
            return {};

        PositionInfo info;
        if (hasTempo)
            info.setBpm (tempoBpm);
        if (hasPosition)
            info.setPpqPosition (positionQuarters);
        info.setIsPlaying (playing);
        return info;
    }

    void change (FuzzInput& in)
    {
        constexpr double hostile[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                       -std::numeric_limits<double>::infinity(), 0.0, -1.0, 1.0e9, 1.0e12, -1.0e12, 1.0e300,
                                       std::numeric_limits<double>::denorm_min(), 2.0e-9 };
        switch (in.integer (0, 7))
        {
            case 0: present = ! present; break;
            case 1: playing = ! playing; break;
            case 2: hasTempo = ! hasTempo; break;
            case 3: hasPosition = ! hasPosition; break;
            case 4: tempoBpm = in.boolean() ? in.pick (hostile) : 1.0 + 400.0 * in.unit(); break;
            case 5: positionQuarters = in.boolean() ? in.pick (hostile) : 4096.0 * in.unit() - 64.0; break;
            case 6: positionQuarters += 0.25 * static_cast<double> (in.integer (-64, 64)); break; // a jump by sixteenths
            default: positionQuarters = static_cast<double> (in.bits (4)) * 1.0e3; break;         // far into the song
        }
    }

    void advance (int numSamples, double sampleRate)
    {
        if (playing && present)
            positionQuarters += static_cast<double> (numSamples) * tempoBpm / (60.0 * sampleRate);
    }
};

/** Fills the block with one kind of input; returns whether it is damaged (beyond -1 to 1). */
bool fillInput (juce::AudioBuffer<float>& buffer, int channels, int n, FuzzInput& in, std::uint32_t& seed)
{
    const auto kind = in.integer (0, 6);
    const auto level = in.unit();
    const auto step = 0.001f + 0.5f * in.unit();
    constexpr float damage[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(), 1.0e30f, -std::numeric_limits<float>::max(), 1.0e7f };
    const auto bad = in.pick (damage);
    const auto badEvery = in.integer (1, 64);

    for (int c = 0; c < channels; ++c)
    {
        auto* x = buffer.getWritePointer (c);
        for (int i = 0; i < n; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            const auto noise = static_cast<float> (seed >> 8) / 8388608.0f - 1.0f;
            switch (kind)
            {
                case 0: x[i] = level * noise; break;
                case 1: x[i] = 0.0f; break;
                case 2: x[i] = c == 0 ? level : -level; break;
                case 3: x[i] = level * std::sin (step * static_cast<float> (i)); break;
                case 4: x[i] = level * noise * std::numeric_limits<float>::denorm_min() * 1000.0f; break;
                case 5: x[i] = i % badEvery == 0 ? bad : level * noise; break;
                default: x[i] = bad; break;
            }
        }
    }

    return kind >= 5 && n > 0;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Parameters and the value-tree state expect JUCE's message manager. It stays for
    // the life of the process: shutting it down while exiting races the other static objects.
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    FuzzInput in (data, size);
    PedalPluginProcessor processor (createTessaryDescriptor());
    auto& parameters = processor.getParameters();

    auto sampleRate = pickSampleRate (in);
    auto channels = in.boolean() ? 1 : 2;
    FUZZ_CHECK (processor.setBusesLayout (reliability::layoutOf (channels)));
    processor.prepareToPlay (sampleRate, maxBlockSize);

    FuzzPlayHead playHead;
    if (in.boolean())
        processor.setPlayHead (&playHead);

    juce::AudioBuffer<float> buffer (2, maxBlockSize), input (2, maxBlockSize);
    juce::MidiBuffer midi;
    std::uint32_t seed = in.bits (4);
    double samplesSinceDamage = std::numeric_limits<double>::infinity();
    int samplesLeft = maxSamplesPerInput;

    while (in.remainingBytes() > 0 && samplesLeft > 0)
    {
        switch (in.integer (0, 7))
        {
            case 0:
            case 1:
                parameters[in.integer (0, parameters.size() - 1)]->setValueNotifyingHost (pickParameterValue (in));
                break;

            case 5:
                playHead.change (in);
                break;

            case 2:
                sampleRate = pickSampleRate (in);
                processor.prepareToPlay (sampleRate, maxBlockSize);
                samplesSinceDamage = std::numeric_limits<double>::infinity(); // the lines start silent
                break;

            case 3:
                processor.releaseResources();
                channels = 3 - channels;
                FUZZ_CHECK (processor.setBusesLayout (reliability::layoutOf (channels)));
                processor.prepareToPlay (sampleRate, maxBlockSize);
                samplesSinceDamage = std::numeric_limits<double>::infinity();
                break;

            case 4:
            {
                juce::MemoryBlock saved, again;
                processor.getStateInformation (saved);
                processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
                processor.getStateInformation (again);
                FUZZ_CHECK (saved == again);
                break;
            }

            default:
            {
                const auto n = std::min (samplesLeft, in.integer (0, maxBlockSize));
                samplesLeft -= std::max (n, 1);
                buffer.setSize (channels, n, false, false, true);
                const auto damaged = fillInput (buffer, channels, n, in, seed);
                input.makeCopyOf (buffer, true);
                processor.processBlock (buffer, midi);
                playHead.advance (n, sampleRate);

                samplesSinceDamage = damaged ? 0.0 : samplesSinceDamage + n;
                // Damage stays in the delay lines for 30 ms and in the phaser for a little longer.
                const auto settled = samplesSinceDamage > 0.25 * sampleRate + n;

                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < n; ++i)
                    {
                        // With the footswitch off the block passes as it came, damage included.
                        const auto y = buffer.getSample (c, i);
                        const auto x = input.getSample (c, i);
                        FUZZ_CHECK (std::isfinite (y) || (! std::isfinite (x) && std::memcmp (&x, &y, sizeof (y)) == 0));
                        if (settled)
                            FUZZ_CHECK (std::abs (y) <= outputBound);
                    }
                break;
            }
        }
    }

    return 0;
}
