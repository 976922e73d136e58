#pragma once

// What the reliability tests feed the plug-in: the sample rates hosts run at, block sizes from
// zero to the largest a host asks for, noise, and the checks made on every output block. All
// choices come from seeded dice, so every run sees the same sequence.

#include "support/ProcessorHelpers.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <vector>

namespace reliability
{
inline constexpr double sampleRates[] = { 8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0 };

inline constexpr int maxBlockSize = 8192;

/** One input and one output bus of the same width: mono or stereo. */
inline juce::AudioProcessor::BusesLayout layoutOf (int channels)
{
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return layout;
}

/** The loudest output sample accepted for input within -1 to 1: the interpolated delay reads, the
    phaser and the mix together stay well inside it; a voice running away does not. */
inline constexpr float outputBound = 4.0f;

/** Deterministic choices; std::mt19937 gives the same sequence everywhere. */
class Dice
{
public:
    explicit Dice (std::uint32_t seed) : engine (seed) {}

    /** 0 to n - 1. */
    int below (int n) { return static_cast<int> (engine() % static_cast<std::uint32_t> (n)); }

    bool oneIn (int n) { return below (n) == 0; }

    /** 0 to 1, both ends included. */
    float unit() { return static_cast<float> (engine() % 1000001u) / 1.0e6f; }

    /** -1 to 1. */
    float signedUnit() { return 2.0f * unit() - 1.0f; }

    std::uint32_t next() { return engine(); }

private:
    std::mt19937 engine;
};

/** Block sizes as hosts use them: empty blocks, single samples, the sizes around the engine's
    internal chunk of 64, common buffer sizes, odd ones, the largest, and random ones. */
inline int nextBlockSize (Dice& dice)
{
    static constexpr int notable[] = { 0, 1, 2, 3, 4, 5, 31, 63, 64, 65, 127, 128, 129, 160, 256, 441,
                                       480, 512, 997, 1024, 2048, 4096, 8191, maxBlockSize };
    constexpr int numNotable = static_cast<int> (sizeof (notable) / sizeof (notable[0]));

    if (dice.oneIn (3))
        return 1 + dice.below (maxBlockSize);

    return notable[dice.below (numNotable)];
}

inline void fillNoise (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, Dice& dice)
{
    for (int c = 0; c < numChannels; ++c)
    {
        auto* samples = buffer.getWritePointer (c);
        for (int i = 0; i < numSamples; ++i)
            samples[i] = dice.signedUnit();
    }
}

/** A host's transport as a hostile host reports it: mostly a song that plays on at a tempo,
    block by block, and now and then a locate (backwards too), a stop or start, a new tempo, a field
    left out, or a value no host should send (not a number, infinite, negative, zero or huge tempi,
    positions 10^12 quarter notes and more into the song). */
class HostileTransport
{
public:
    std::optional<double> tempoBpm = 120.0;
    std::optional<double> positionQuarters = 0.0;
    bool playing = true;

    /** Moves the song on past a block of @p numSamples, as a playing host does. */
    void advance (int numSamples, double sampleRate)
    {
        if (playing && tempoBpm && positionQuarters)
            *positionQuarters += static_cast<double> (numSamples) * *tempoBpm / (60.0 * sampleRate);
    }

    /** Now and then, one of the changes above. */
    void perturb (Dice& dice)
    {
        if (! dice.oneIn (4))
            return;

        static constexpr double hostileNumbers[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                                     -std::numeric_limits<double>::infinity(), -1.0, 0.0, 1.0e9, 1.0e12, -1.0e12,
                                                     1.0e300, std::numeric_limits<double>::denorm_min() };
        const auto hostile = [&dice] { return hostileNumbers[dice.below (static_cast<int> (std::size (hostileNumbers)))]; };

        switch (dice.below (8))
        {
            case 0: positionQuarters = dice.unit() * 4096.0 - 64.0; break; // a locate, maybe before the song
            case 1: playing = ! playing; break;
            case 2: tempoBpm = 20.0 + dice.unit() * 280.0; break;
            case 3: tempoBpm = hostile(); break;
            case 4: positionQuarters = hostile(); break;
            case 5: tempoBpm.reset(); break;
            case 6: positionQuarters.reset(); break;
            default:
                tempoBpm = 120.0;
                positionQuarters = 0.0;
                playing = true;
                break;
        }
    }
};

/** A JUCE play head that reports a HostileTransport, for processors driven directly; the thread
    that processes is the one that moves it. */
class HostilePlayHead : public juce::AudioPlayHead
{
public:
    HostileTransport transport;
    bool present = true; // some hosts have no position at all in some blocks
    juce::int64 samplesPlayed = 0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! present)
            return {};

        PositionInfo info;
        info.setTimeInSamples (samplesPlayed); // a JUCE host always knows it
        if (transport.tempoBpm)
            info.setBpm (*transport.tempoBpm);
        if (transport.positionQuarters)
            info.setPpqPosition (*transport.positionQuarters);
        info.setIsPlaying (transport.playing);
        return info;
    }

    /** Before a block: now and then a change, or a block without a position. */
    void beforeBlock (Dice& dice)
    {
        transport.perturb (dice);
        present = ! dice.oneIn (16);
    }

    /** After a block of @p numSamples: the song moves on. */
    void afterBlock (int numSamples, double sampleRate)
    {
        transport.advance (numSamples, sampleRate);
        samplesPlayed += numSamples;
    }
};

/** What a block of output looked like. */
struct BlockCheck
{
    bool finite = true;
    float peak = 0.0f;

    void add (const float* samples, int numSamples)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = samples[i];
            finite = finite && std::isfinite (x);
            peak = std::max (peak, std::abs (x));
        }
    }

    /** The first @p numSamples of channels 0 to numChannels - 1. */
    void add (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
    {
        for (int c = 0; c < numChannels; ++c)
            add (buffer.getReadPointer (c), numSamples);
    }

    bool sane() const { return finite && peak <= outputBound; }
};

inline BlockCheck checkBlock (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    BlockCheck check;
    check.add (buffer, numChannels, numSamples);
    return check;
}

/** The states a host saved along the way, for it to restore one of them at random later. */
class SavedStates
{
public:
    void save (juce::AudioProcessor& processor) { states.push_back (saveState (processor)); }

    bool empty() const { return states.empty(); }

    /** One of the saved states, chosen by @p dice; there must be one. */
    void restoreOne (juce::AudioProcessor& processor, Dice& dice) const
    {
        restoreState (processor, states[static_cast<size_t> (dice.below (static_cast<int> (states.size())))]);
    }

private:
    std::vector<juce::MemoryBlock> states;
};
} // namespace reliability
