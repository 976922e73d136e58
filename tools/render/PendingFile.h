#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** A file the renderer writes: whole or not at all. It is written under a temporary name in its
    destination's folder (".NAME.XXXXXX.part"), checked at every write, and put in place by a
    rename only once it is complete and on disk (flushed and synced). A PendingFile that is never
    committed removes its temporary file, and so does an interruption (see
    removePendingFilesOnInterruption). Every failure throws a RenderFailure naming the file and the
    system's reason. */
class PendingFile
{
public:
    explicit PendingFile (const juce::File& destination);
    ~PendingFile();

    PendingFile (const PendingFile&) = delete;
    PendingFile& operator= (const PendingFile&) = delete;

    const juce::File& getDestination() const noexcept { return destination; }
    const juce::File& getTemporaryFile() const noexcept { return temporary; }

    /** The stream that writes the file: buffered, seekable, and throwing nothing itself. A failed
        write returns false and is remembered; finish() reports it. */
    juce::OutputStream& getStream();

    /** Throws (and removes the file) when a write has failed. */
    void throwIfStreamFailed();

    /** Writes out what is buffered, syncs it to disk and closes the file; throws on any failure,
        including one a write met earlier. */
    void finish();

    /** Puts the finished files in place, each replacing what its destination held, with the
        interruptions held back meanwhile, so that they land together or not at all. */
    static void commit (const std::vector<PendingFile*>& files);

private:
    class Stream;

    [[noreturn]] void fail (const juce::String& doing, int error);
    void discard() noexcept;

    juce::File destination, temporary;
    int descriptor = -1;
    int slot = -1;
    std::unique_ptr<Stream> stream;
    bool committed = false;
};

/** From now on SIGINT, SIGTERM and SIGHUP remove the temporary files of every PendingFile not yet
    committed and end the program with one line on stderr and the status 128 + the signal's
    number. The handler makes only async-signal-safe calls (unlink, write, _exit). */
void removePendingFilesOnInterruption();

/** Whether a progress bar is on stderr's current line, which the message of an interruption then
    leaves first. */
void setProgressLineOpen (bool open) noexcept;

/** Throws a RenderFailure unless @p file can be written: its folder exists, is a folder and lets
    this process create files, and @p file itself is no folder. @p what names the file in the
    message ("output", "plot"). */
void checkDestination (const juce::File& file, const char* what);
