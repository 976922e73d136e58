#include "OutputAudio.h"

#include "RenderFailure.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <filesystem>

namespace
{
const char* const formatList = ".wav (32-bit float), .flac, .aiff or .aif (24-bit)";

/** The format a name asks for and the bit depth it is written with; null for none. */
std::unique_ptr<juce::AudioFormat> formatFor (const juce::File& file, int& bitsPerSample)
{
    if (file.hasFileExtension ("wav"))
    {
        bitsPerSample = 32;
        return std::make_unique<juce::WavAudioFormat>();
    }
    bitsPerSample = 24;
    if (file.hasFileExtension ("flac"))
        return std::make_unique<juce::FlacAudioFormat>();
    if (file.hasFileExtension ("aiff;aif"))
        return std::make_unique<juce::AiffAudioFormat>();
    return nullptr;
}
} // namespace

void OutputAudio::checkName (const juce::File& file)
{
    int bits = 0;
    if (formatFor (file, bits) == nullptr)
        throw RenderFailure { "cannot write " + file.getFileName() + ": name the output " + formatList };
}

OutputAudio::OutputAudio (const juce::File& file, double sampleRate, int numChannels) : destination (file)
{
    int bits = 0;
    const auto format = formatFor (destination, bits);
    if (format == nullptr)
        checkName (destination);

    temporary = std::make_unique<juce::TemporaryFile> (destination);
    auto stream = temporary->getFile().createOutputStream();
    if (stream == nullptr)
        throw RenderFailure { "cannot write " + destination.getFullPathName() };

    writer.reset (format->createWriterFor (stream.get(), sampleRate, static_cast<unsigned> (numChannels), bits, {}, 0));
    if (writer == nullptr)
        throw RenderFailure { "cannot write a " + format->getFormatName() + " at " + juce::String (sampleRate) + " Hz" };
    stream.release(); // the writer owns it now
}

OutputAudio::~OutputAudio()
{
    writer.reset(); // closes the temporary file, which then goes unless committed
}

void OutputAudio::write (const juce::AudioBuffer<float>& block, int numSamples)
{
    if (! writer->writeFromAudioSampleBuffer (block, 0, numSamples))
        throw RenderFailure { "writing " + destination.getFullPathName() + " failed" };
}

void OutputAudio::commit()
{
    writer.reset(); // finishes the file: a FLAC or AIFF header gets its lengths now
    if (! temporary->overwriteTargetFileWithTemporary())
        throw RenderFailure { "cannot replace " + destination.getFullPathName() };
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    std::error_code error;
    const auto same = std::filesystem::equivalent (a.getFullPathName().toStdString(), b.getFullPathName().toStdString(), error);
    return ! error && same;
}
