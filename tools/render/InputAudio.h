#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <memory>

/** The audio to render, read from its start block by block, so that a render holds one block of
    it at a time whatever its length. */
class InputAudio
{
public:
    virtual ~InputAudio() = default;

    int getNumChannels() const noexcept { return numChannels; }
    double getSampleRate() const noexcept { return sampleRate; }
    juce::int64 getLength() const noexcept { return length; }

    /** Reads the next @p numSamples into the start of @p block, whose channels are the input's;
        throws a RenderFailure when the source turns out to hold less than it claimed. */
    virtual void read (juce::AudioBuffer<float>& block, int numSamples) = 0;

    /** Goes back to the first sample. */
    virtual void rewind() = 0;

protected:
    int numChannels = 0;
    double sampleRate = 0.0;
    juce::int64 length = 0;
};

/** A WAV, AIFF, FLAC or Ogg Vorbis file, whatever its extension says: mono or stereo, 22.05 to
    192 kHz, and holding every sample its header claims. Throws a RenderFailure naming the problem
    otherwise. */
std::unique_ptr<InputAudio> openInputFile (const juce::File& file);

/** Audio held in memory (the demo riff). */
std::unique_ptr<InputAudio> inputFromMemory (juce::AudioBuffer<float> samples, double sampleRate);
