#pragma once

#include "PendingFile.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <memory>

namespace juce
{
class AudioFormatWriter;
} // namespace juce

class FloatWavWriter;

/** An audio file written block by block as a PendingFile: it replaces its destination only when
    committed, complete and on disk, so a render that fails leaves neither a partial file nor a
    damaged old one. The name chooses the format: .wav is 32-bit float (FloatWavWriter), .flac and
    .aiff or .aif 24-bit. Throws a RenderFailure, with the system's reason, when it cannot write. */
class OutputAudio
{
public:
    OutputAudio (const juce::File& destination, double sampleRate, int numChannels, juce::int64 expectedFrames);
    ~OutputAudio();

    void write (const juce::AudioBuffer<float>& block, int numSamples);

    /** Completes the file on disk; PendingFile::commit then puts it in place. */
    void finish();

    PendingFile& getFile() noexcept { return file; }

    /** Throws a RenderFailure when @p file's name asks for no format that can be written. */
    static void checkName (const juce::File& file);

private:
    PendingFile file;
    std::unique_ptr<FloatWavWriter> wav;
    std::unique_ptr<juce::AudioFormatWriter> writer;
};

/** Whether @p a and @p b are one file on disk, however they are named (a relative path, "..", a
    symbolic or a hard link); false when either does not exist. */
bool isSameFile (const juce::File& a, const juce::File& b);
