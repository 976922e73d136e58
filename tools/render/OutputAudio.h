#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <memory>

namespace juce
{
class AudioFormatWriter;
class TemporaryFile;
} // namespace juce

/** An audio file written block by block into a temporary file beside its destination, which
    replaces the destination only on commit: a render that fails leaves neither a partial file nor
    a damaged old one. The name chooses the format: .wav is 32-bit float, .flac and .aiff or .aif
    24-bit. Throws a RenderFailure when it cannot write. */
class OutputAudio
{
public:
    OutputAudio (const juce::File& destination, double sampleRate, int numChannels);
    ~OutputAudio();

    void write (const juce::AudioBuffer<float>& block, int numSamples);

    /** Finishes the file and puts it in place. */
    void commit();

    /** Throws a RenderFailure when @p file's name asks for no format that can be written. */
    static void checkName (const juce::File& file);

private:
    juce::File destination;
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
};

/** Whether @p a and @p b are one file on disk, however they are named (a relative path, "..", a
    symbolic or a hard link); false when either does not exist. */
bool isSameFile (const juce::File& a, const juce::File& b);
