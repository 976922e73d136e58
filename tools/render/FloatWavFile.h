#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

/** The header of a 32-bit float WAV file as strict readers expect it: a RIFF "WAVE" file with an
    18-byte "fmt " chunk (WAVE_FORMAT_IEEE_FLOAT, format tag 3, with cbSize 0), a "fact" chunk
    with the number of frames, as every format but PCM needs, and the "data" chunk's header; the
    samples follow it, interleaved, little-endian. (sox warns of a WAVE_FORMAT_EXTENSIBLE float
    file as of a 16-byte "fmt " chunk: it looks for a second extension.) Audio of more than 4 GiB
    gets an RF64 file with a "ds64" chunk instead, whose 32-bit sizes then read 0xFFFFFFFF. */
juce::MemoryBlock floatWavHeader (int numChannels, int sampleRate, juce::int64 numFrames);

/** Writes a 32-bit float WAV file into a stream: the header for the frames it is told to expect,
    then the samples block by block. Writes nothing but the samples' own bits: a float written is
    the float read. */
class FloatWavWriter
{
public:
    FloatWavWriter (juce::OutputStream& stream, int numChannels, int sampleRate, juce::int64 expectedFrames);

    /** False when the stream refused a write. */
    bool write (const juce::AudioBuffer<float>& block, int numSamples);

    /** Rewrites the header when the frames written are not those expected; false when the stream
        refused, or when that many frames need a header of another size. */
    bool finish();

private:
    juce::OutputStream& stream;
    int channels, rate;
    juce::int64 expected, written = 0;
    bool ok = true;
    juce::HeapBlock<float> interleaved;
    size_t interleavedSize = 0;
};
