/*
 * Writes 32-bit float WAV data to a stream, with the header first and sized for the expected
 * number of frames. When that number proves right, the stream never has to seek. Otherwise finish
 * goes back and replaces the header, which works only while the new one is as long as the old. A
 * failed write is remembered in ok and makes the later calls return false.
 */
#include "FloatWavFile.h"

#include <cstring>

namespace
{
constexpr juce::uint32 bytesPerSample = 4;
constexpr juce::uint32 ieeeFloatFormatTag = 3;
constexpr juce::uint64 largest32 = 0xffffffffu;

// Collects header fields in little-endian order on any machine. The integer methods cut their
// argument to the field's width, so callers must pass values that fit.
class HeaderBytes
{
public:
    void tag (const char* fourLetters) { block.append (fourLetters, 4); }
    void u16 (juce::uint32 value) { append (juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint16> (value))); }
    void u32 (juce::uint64 value) { append (juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (value))); }
    void u64 (juce::uint64 value) { append (juce::ByteOrder::swapIfBigEndian (value)); }

    juce::MemoryBlock block;

private:
    template <typename Value>
    void append (Value value)
    {
        block.append (&value, sizeof (value));
    }
};

/** The size of the header floatWavHeader writes for these many frames. */
size_t headerSize (int numChannels, juce::int64 numFrames) { return floatWavHeader (numChannels, 44100, numFrames).getSize(); }
} // namespace

juce::MemoryBlock floatWavHeader (int numChannels, int sampleRate, juce::int64 numFrames)
{
    const auto channels = static_cast<juce::uint32> (numChannels);
    const auto frameBytes = channels * bytesPerSample;
    const auto dataBytes = static_cast<juce::uint64> (numFrames) * frameBytes;
    constexpr juce::uint64 formatChunk = 8 + 18, factChunk = 8 + 4, dataChunkHeader = 8, ds64Chunk = 8 + 28;
    // This is the file's size less the first eight bytes. The plain header takes 58 bytes, hence
    // 50 plus the data.
    const auto riffBytes = 4 + formatChunk + factChunk + dataChunkHeader + dataBytes;
    // The extra chunk is counted even when it is not used, so the switch comes slightly early. In
    // stereo, 536870901 frames still make a plain RIFF file and one more makes RF64.
    const auto rf64 = riffBytes + ds64Chunk > largest32;

    HeaderBytes h;
    if (rf64)
    {
        h.tag ("RF64");
        // All ones in a 32-bit size tells the reader to take the real value from the ds64 chunk.
        h.u32 (largest32);
        h.tag ("WAVE");
        h.tag ("ds64");
        h.u32 (28);
        h.u64 (riffBytes + ds64Chunk);
        h.u64 (dataBytes);
        h.u64 (static_cast<juce::uint64> (numFrames));
        h.u32 (0); // no table of other chunks' sizes
    }
    else
    {
        h.tag ("RIFF");
        h.u32 (riffBytes);
        h.tag ("WAVE");
    }

    h.tag ("fmt ");
    h.u32 (18);
    h.u16 (ieeeFloatFormatTag);
    h.u16 (channels);
    h.u32 (static_cast<juce::uint32> (sampleRate));
    // Bytes per second: 44100 Hz in stereo gives 44100 * 8 = 352800.
    h.u32 (static_cast<juce::uint32> (sampleRate) * frameBytes);
    h.u16 (frameBytes);
    h.u16 (bytesPerSample * 8);
    h.u16 (0); // cbSize: no extension

    h.tag ("fact");
    h.u32 (4);
    h.u32 (rf64 ? largest32 : static_cast<juce::uint64> (numFrames));

    h.tag ("data");
    h.u32 (rf64 ? largest32 : dataBytes);
    return std::move (h.block);
}

FloatWavWriter::FloatWavWriter (juce::OutputStream& out, int numChannels, int sampleRate, juce::int64 expectedFrames)
    : stream (out), channels (numChannels), rate (sampleRate), expected (expectedFrames)
{
    const auto header = floatWavHeader (channels, rate, expected);
    ok = stream.write (header.getData(), header.getSize());
}

bool FloatWavWriter::write (const juce::AudioBuffer<float>& block, int numSamples)
{
    if (! ok)
        return false;
    const auto needed = static_cast<size_t> (numSamples) * static_cast<size_t> (channels);
    // The scratch buffer only grows, so blocks of equal size allocate once.
    if (needed > interleavedSize)
    {
        interleaved.malloc (needed);
        interleavedSize = needed;
    }
    // The channel count comes from the constructor; the block must have at least that many
    // channels and numSamples samples in each.
    for (int c = 0; c < channels; ++c)
    {
        const auto* source = block.getReadPointer (c);
        for (int i = 0; i < numSamples; ++i)
        {
            juce::uint32 bits;
            std::memcpy (&bits, source + i, sizeof (bits));
            bits = juce::ByteOrder::swapIfBigEndian (bits);
            // Frame 3 of the right channel in stereo lands at index 3 * 2 + 1 = 7.
            std::memcpy (interleaved + static_cast<size_t> (i * channels + c), &bits, sizeof (bits));
        }
    }
    ok = stream.write (interleaved.get(), needed * sizeof (float));
    written += numSamples;
    return ok;
}

bool FloatWavWriter::finish()
{
    if (! ok)
        return false;
    if (written == expected)
        return true;
    // A plain header has 58 bytes and an RF64 one 94, so swapping one for the other would
    // overwrite samples or leave a gap before them.
    if (headerSize (channels, written) != headerSize (channels, expected))
        return false;
    const auto end = stream.getPosition();
    const auto header = floatWavHeader (channels, rate, written);
    // The position returns to the end, so that whatever the caller writes next does not land on
    // the samples.
    return stream.setPosition (0) && stream.write (header.getData(), header.getSize()) && stream.setPosition (end);
}
