#include "InputAudio.h"

#include "RenderFailure.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <FLAC/stream_decoder.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr double minimumSampleRate = 22050.0, maximumSampleRate = 192000.0;

/** A file's bytes as a reader reads them, noting whether a read got fewer bytes than it asked for,
    and where that read began. The WAV and AIFF readers ask only for bytes that their header says
    the file holds, so a short read there means a file cut short. */
class CheckedFileStream final : public juce::InputStream
{
public:
    explicit CheckedFileStream (std::unique_ptr<juce::FileInputStream> file) : inner (std::move (file)) {}

    juce::int64 getTotalLength() override { return inner->getTotalLength(); }
    bool isExhausted() override { return inner->isExhausted(); }
    juce::int64 getPosition() override { return inner->getPosition(); }
    bool setPosition (juce::int64 position) override { return inner->setPosition (position); }

    int read (void* destination, int bytes) override
    {
        const auto start = inner->getPosition();
        const auto got = inner->read (destination, bytes);
        if (got < bytes && ! cameUpShort)
        {
            cameUpShort = true;
            shortReadStart = start;
        }
        return got;
    }

    bool cameUpShort = false;
    juce::int64 shortReadStart = 0;

private:
    std::unique_ptr<juce::FileInputStream> inner;
};

/** A length in seconds with as many decimals as tell one sample from the next at the rate, and
    in samples: "5.99998 s (264599 samples)". */
juce::String lengthText (juce::int64 samples, double sampleRate)
{
    const auto decimals = static_cast<int> (std::ceil (std::log10 (sampleRate)));
    return juce::String (static_cast<double> (samples) / sampleRate, decimals) + " s (" + juce::String (samples) + " samples)";
}

//==============================================================================
FLAC__StreamDecoderWriteStatus countFlacSamples (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const[], void* count)
{
    *static_cast<juce::int64*> (count) += frame->header.blocksize;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void ignoreFlacError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

/** How many samples a FLAC file holds, when that is fewer than @p claimed: a seek to the last
    claimed sample tells cheaply whether it is there, and only a file without it is decoded whole
    to count what it holds. Nothing when the file holds every sample (or libFLAC cannot open it,
    which leaves the judgement to the reader). */
std::optional<juce::int64> flacShortfall (const juce::File& file, juce::int64 claimed)
{
    const auto path = file.getFullPathName();
    const auto withDecoder = [&path] (auto&& use) -> std::optional<juce::int64> {
        auto* decoder = FLAC__stream_decoder_new();
        juce::int64 count = 0;
        std::optional<juce::int64> result;
        if (decoder != nullptr
            && FLAC__stream_decoder_init_file (decoder, path.toRawUTF8(), countFlacSamples, nullptr, ignoreFlacError, &count)
                   == FLAC__STREAM_DECODER_INIT_STATUS_OK)
            result = use (decoder, count);
        if (decoder != nullptr)
            FLAC__stream_decoder_delete (decoder);
        return result;
    };

    const auto holdsLastSample = withDecoder ([claimed] (FLAC__StreamDecoder* decoder, juce::int64&) -> std::optional<juce::int64> {
        return FLAC__stream_decoder_seek_absolute (decoder, static_cast<FLAC__uint64> (claimed - 1)) ? 1 : 0;
    });
    if (! holdsLastSample.has_value() || *holdsLastSample == 1)
        return std::nullopt;

    return withDecoder ([] (FLAC__StreamDecoder* decoder, juce::int64& count) -> std::optional<juce::int64> {
        FLAC__stream_decoder_process_until_end_of_stream (decoder);
        return count;
    });
}

//==============================================================================
class FileInput final : public InputAudio
{
public:
    FileInput (const juce::File& sourceFile) : file (sourceFile)
    {
        formats.registerFormat (new juce::WavAudioFormat(), true);
        formats.registerFormat (new juce::AiffAudioFormat(), false);
        formats.registerFormat (new juce::FlacAudioFormat(), false);
        formats.registerFormat (new juce::OggVorbisAudioFormat(), false);

        open();

        if (reader->numChannels < 1 || reader->numChannels > 2)
            throw RenderFailure { file.getFileName() + " has " + juce::String (reader->numChannels) + " channels; supported are mono and stereo" };
        if (reader->sampleRate < minimumSampleRate || reader->sampleRate > maximumSampleRate)
            throw RenderFailure { file.getFileName() + " is at " + juce::String (reader->sampleRate) + " Hz; supported are 22050 to 192000 Hz" };

        numChannels = static_cast<int> (reader->numChannels);
        sampleRate = reader->sampleRate;
        length = reader->lengthInSamples;
        checkHoldsWhatItClaims();
        rewind();
    }

    void read (juce::AudioBuffer<float>& block, int numSamples) override
    {
        jassert (position + numSamples <= length);
        if (! reader->read (&block, 0, numSamples, position, true, true) || (readsOnlyClaimedBytes && stream->cameUpShort))
            throw RenderFailure { "cannot read the audio of " + file.getFileName() + " (it ends before its header says)" };
        position += numSamples;
    }

    void rewind() override { position = 0; }

private:
    /** Every reader is tried, whatever the file's extension says. */
    void open()
    {
        for (auto* format : formats)
        {
            auto input = file.createInputStream();
            if (input == nullptr)
                throw RenderFailure { "cannot read " + file.getFullPathName() };

            auto checked = std::make_unique<CheckedFileStream> (std::move (input));
            auto* checkedStream = checked.get();
            reader.reset (format->createReaderFor (checked.release(), true));
            if (reader != nullptr)
            {
                stream = checkedStream;
                // Reading the header may have read a little past a chunk: only samples count.
                stream->cameUpShort = false;
                return;
            }
        }
        throw RenderFailure { file.getFileName() + " is not a WAV, AIFF, FLAC or Ogg Vorbis file" };
    }

    /** JUCE's readers fill the part of a file that is missing with silence; a file cut short is
        refused instead, before any work is done. An Ogg Vorbis file claims no length: its length
        is that of the pages it holds. */
    void checkHoldsWhatItClaims()
    {
        if (length <= 0)
            throw RenderFailure { file.getFileName() + " holds no audio" };

        std::optional<juce::int64> held;
        const auto formatName = reader->getFormatName();
        if (formatName == juce::FlacAudioFormat().getFormatName())
        {
            held = flacShortfall (file, length);
        }
        else if (formatName == juce::WavAudioFormat().getFormatName() || formatName == juce::AiffAudioFormat().getFormatName())
        {
            readsOnlyClaimedBytes = true;
            juce::AudioBuffer<float> last (numChannels, 1);
            reader->read (&last, 0, 1, length - 1, true, true);
            if (stream->cameUpShort)
            {
                // The short read began at the last frame, which tells where the samples start.
                const auto bytesPerFrame = static_cast<juce::int64> (numChannels) * reader->bitsPerSample / 8;
                const auto dataStart = stream->shortReadStart - (length - 1) * bytesPerFrame;
                held = bytesPerFrame > 0 ? juce::jmax<juce::int64> (0, (stream->getTotalLength() - dataStart) / bytesPerFrame) : 0;
            }
        }

        if (held.has_value() && *held < length)
            throw RenderFailure { file.getFileName() + " is cut short: its header claims " + lengthText (length, sampleRate) + ", the file holds "
                                  + lengthText (*held, sampleRate) };
    }

    juce::File file;
    juce::AudioFormatManager formats;
    std::unique_ptr<juce::AudioFormatReader> reader;
    CheckedFileStream* stream = nullptr; // owned by the reader
    bool readsOnlyClaimedBytes = false;  // a short read means a file cut short
    juce::int64 position = 0;
};

class MemoryInput final : public InputAudio
{
public:
    MemoryInput (juce::AudioBuffer<float> audio, double rate) : samples (std::move (audio))
    {
        numChannels = samples.getNumChannels();
        sampleRate = rate;
        length = samples.getNumSamples();
    }

    void read (juce::AudioBuffer<float>& block, int numSamples) override
    {
        for (int c = 0; c < numChannels; ++c)
            block.copyFrom (c, 0, samples, c, static_cast<int> (position), numSamples);
        position += numSamples;
    }

    void rewind() override { position = 0; }

private:
    juce::AudioBuffer<float> samples;
    juce::int64 position = 0;
};
} // namespace

std::unique_ptr<InputAudio> openInputFile (const juce::File& file)
{
    const auto path = file.getFullPathName();
    struct stat status
    {};
    if (::stat (path.toRawUTF8(), &status) != 0)
    {
        const auto error = errno;
        if (error == ENOENT)
            throw RenderFailure { "the input " + path + " does not exist" };
        throw RenderFailure { "cannot read the input " + path + ": " + juce::String::fromUTF8 (std::strerror (error)) };
    }
    if (S_ISDIR (status.st_mode))
        throw RenderFailure { "the input " + path + " is a folder, not a file" };

    const auto descriptor = ::open (path.toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        throw RenderFailure { "cannot read the input " + path + ": " + juce::String::fromUTF8 (std::strerror (errno)) };
    ::close (descriptor);
    return std::make_unique<FileInput> (file);
}

std::unique_ptr<InputAudio> inputFromMemory (juce::AudioBuffer<float> samples, double sampleRate)
{
    return std::make_unique<MemoryInput> (std::move (samples), sampleRate);
}
