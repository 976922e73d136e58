#include "OutputAudio.h"

#include "FloatWavFile.h"
#include "RenderFailure.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <filesystem>

namespace
{
const char* const formatList = ".wav (32-bit float), .flac, .aiff or .aif (24-bit)";

/** The 24-bit formats JUCE writes; null for a name that asks for none of them. */
std::unique_ptr<juce::AudioFormat> twentyFourBitFormatFor (const juce::File& file)
{
    if (file.hasFileExtension ("flac"))
        return std::make_unique<juce::FlacAudioFormat>();
    if (file.hasFileExtension ("aiff;aif"))
        return std::make_unique<juce::AiffAudioFormat>();
    return nullptr;
}

/** What a JUCE writer writes into, passed on to the PendingFile's stream, which stays with its
    owner when the writer deletes this. */
class PassOn final : public juce::OutputStream
{
public:
    explicit PassOn (juce::OutputStream& destination) : target (destination) {}

    void flush() override { target.flush(); }
    bool setPosition (juce::int64 position) override { return target.setPosition (position); }
    juce::int64 getPosition() override { return target.getPosition(); }
    bool write (const void* data, size_t bytes) override { return target.write (data, bytes); }

private:
    juce::OutputStream& target;
};
} // namespace

void OutputAudio::checkName (const juce::File& file)
{
    if (! file.hasFileExtension ("wav") && twentyFourBitFormatFor (file) == nullptr)
        throw RenderFailure { "cannot write " + file.getFileName() + ": name the output " + formatList };
}

OutputAudio::OutputAudio (const juce::File& destination, double sampleRate, int numChannels, juce::int64 expectedFrames)
    : file ((checkName (destination), destination))
{
    if (destination.hasFileExtension ("wav"))
    {
        wav = std::make_unique<FloatWavWriter> (file.getStream(), numChannels, juce::roundToInt (sampleRate), expectedFrames);
        return;
    }

    const auto format = twentyFourBitFormatFor (destination);
    auto stream = std::make_unique<PassOn> (file.getStream());
    writer.reset (format->createWriterFor (stream.get(), sampleRate, static_cast<unsigned> (numChannels), 24, {}, 0));
    if (writer == nullptr)
        throw RenderFailure { "cannot write a " + format->getFormatName() + " file at " + juce::String (sampleRate) + " Hz" };
    stream.release(); // the writer owns it now
}

OutputAudio::~OutputAudio() = default;

void OutputAudio::write (const juce::AudioBuffer<float>& block, int numSamples)
{
    const auto written = wav != nullptr ? wav->write (block, numSamples) : writer->writeFromAudioSampleBuffer (block, 0, numSamples);
    if (! written)
    {
        file.throwIfStreamFailed(); // with the system's reason
        throw RenderFailure { "writing " + file.getDestination().getFullPathName() + " failed" };
    }
}

void OutputAudio::finish()
{
    // A FLAC or AIFF file gets its lengths when its writer goes, a WAV file when it finishes.
    const auto complete = wav == nullptr || wav->finish();
    writer.reset();
    file.finish();
    if (! complete)
        throw RenderFailure { "cannot complete the header of " + file.getDestination().getFullPathName() };
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    std::error_code error;
    const auto same = std::filesystem::equivalent (a.getFullPathName().toStdString(), b.getFullPathName().toStdString(), error);
    return ! error && same;
}
