/*
 * Writes each file under a temporary name beside its destination and renames it into place once it
 * is complete and synced. Bytes go through a buffering stream that remembers its first error;
 * finish() reports that error, syncs and closes, and commit() finishes the whole set before the
 * first rename. A file destroyed uncommitted is unlinked. The signal handler shares a fixed table
 * of paths, its count and a phase with the normal code, in static arrays and atomics because a
 * handler must not allocate or lock.
 */
#include "PendingFile.h"

#include "RenderFailure.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
//==============================================================================
// What an interruption reads. The paths are written before their slot is counted and cleared by
// their first byte, so the handler sees each either whole or empty; it calls only unlink(),
// write() and _exit().
constexpr int maximumPendingFiles = 256;
// Static storage starts zeroed, so a slot not yet filled reads as empty.
char pendingPaths[maximumPendingFiles][PATH_MAX];
std::atomic<int> pendingCount { 0 };
std::atomic<int> progressLine { 0 };

// Rendering: an interruption removes the pending files and ends the program. Committing: the
// renames run, and an interruption waits for them (recorded, handled after). Interrupted: the
// handler runs, and nothing is committed any more.
enum class Phase : int
{
    rendering,
    committing,
    interrupted
};
// Both the handler and commit() leave rendering by compare-exchange, so just one of them wins when
// they meet.
std::atomic<Phase> phase { Phase::rendering };
// The signal that arrived during the renames, 0 for none.
std::atomic<int> heldSignal { 0 };

static_assert (std::atomic<int>::is_always_lock_free && std::atomic<Phase>::is_always_lock_free, "the handler needs lock-free atomics");

// Carries on after a partial write and gives up on an error, since there is nowhere left to report
// it.
void writeToStderr (const char* text) noexcept
{
    auto length = std::strlen (text);
    while (length > 0)
    {
        const auto written = ::write (STDERR_FILENO, text, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text += written;
        length -= static_cast<size_t> (written);
    }
}

[[noreturn]] void endInterrupted (int signal) noexcept
{
    const char* name = signal == SIGINT ? "SIGINT" : (signal == SIGTERM ? "SIGTERM" : "SIGHUP");
    if (progressLine.load() != 0)
        writeToStderr ("\n");
    writeToStderr ("ferrolume-render: interrupted by ");
    writeToStderr (name);
    writeToStderr ("; nothing unfinished is left behind\n");
    // The shell's convention for death by signal: SIGINT (2) gives 130, SIGTERM (15) gives 143.
    // _exit() skips static destructors and stdio flushing, which must not run inside a handler.
    _exit (128 + signal);
}

void onInterruption (int signal)
{
    auto expected = Phase::rendering;
    // When the exchange fails, it stores the phase it found in expected, which the next test
    // reads.
    if (! phase.compare_exchange_strong (expected, Phase::interrupted))
    {
        if (expected == Phase::committing)
        {
            heldSignal.store (signal);
            return;
        }
        // Another thread's handler is removing the files and ends the program.
        for (;;)
            pause();
    }

    const auto count = pendingCount.load();
    // Empty slots belong to files already committed or discarded. A counted path may not exist
    // yet; its unlink then fails without effect.
    for (int i = 0; i < count; ++i)
        if (pendingPaths[i][0] != '\0')
            ::unlink (pendingPaths[i]);
    endInterrupted (signal);
}

// Slots are handed out in rising order, and a forgotten one stays counted, so an index keeps its
// meaning. The count is loaded and stored separately, which relies on one thread adding at a time.
int addPendingPath (const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    // PATH_MAX includes the terminating zero, so the longest path that fits has PATH_MAX - 1
    // bytes.
    if (path.size() >= PATH_MAX)
        throw RenderFailure { "the path " + file.getFullPathName() + " is too long" };
    const auto slot = pendingCount.load();
    if (slot >= maximumPendingFiles)
        throw RenderFailure { "more than " + juce::String (maximumPendingFiles) + " files at once" };
    std::memcpy (pendingPaths[slot], path.c_str(), path.size() + 1);
    pendingCount.store (slot + 1);
    return slot;
}

void forgetPendingPath (int slot) noexcept
{
    // A negative slot means none is held. The volatile store keeps the compiler from dropping a
    // write that only the handler may read.
    if (slot >= 0)
        *static_cast<volatile char*> (pendingPaths[slot]) = '\0';
}

juce::String reason (int error) { return juce::String::fromUTF8 (std::strerror (error)); }

/** The first folder on @p file's path that is a file instead, if any. */
juce::File fileInPlaceOfAFolder (const juce::File& folder)
{
    // Walks upwards until the root, which is its own parent: for /a/b.txt/c it passes c and
    // returns /a/b.txt.
    for (auto f = folder; f != f.getParentDirectory(); f = f.getParentDirectory())
        if (f.existsAsFile())
            return f;
    return {};
}
} // namespace

//==============================================================================
class PendingFile::Stream final : public juce::OutputStream
{
public:
    // The descriptor is borrowed: PendingFile closes it.
    explicit Stream (int fileDescriptor) : descriptor (fileDescriptor) { buffer.reserve (capacity); }

    void flush() override { drain(); }

    bool setPosition (juce::int64 newPosition) override
    {
        // Buffered bytes belong at the old position, so they must go out before the seek.
        if (! drain())
            return false;
        if (::lseek (descriptor, static_cast<off_t> (newPosition), SEEK_SET) < 0)
            return remember ("seeking in", errno);
        position = newPosition;
        return true;
    }

    // position is the file offset where the buffer starts: 262144 bytes written out and 100
    // buffered give 262244.
    juce::int64 getPosition() override { return position + static_cast<juce::int64> (buffer.size()); }

    // True means the bytes were taken, not that they reached the file; a later drain() may still
    // fail.
    bool write (const void* data, size_t bytes) override
    {
        if (error != 0 || descriptor < 0)
            return false;
        const auto* bytePointer = static_cast<const char*> (data);
        while (bytes > 0)
        {
            // With 200000 bytes buffered and 100000 arriving, 62144 fill the buffer, it drains,
            // and 37856 stay in it. A full buffer is drained at once, so part is at least 1 and
            // the loop advances.
            const auto part = std::min (bytes, capacity - buffer.size());
            buffer.insert (buffer.end(), bytePointer, bytePointer + part);
            bytePointer += part;
            bytes -= part;
            if (buffer.size() == capacity && ! drain())
                return false;
        }
        return true;
    }

    /** Writes out the buffer; false (and the reason remembered) when the system refuses. */
    bool drain()
    {
        if (error != 0 || descriptor < 0)
            return false;
        size_t done = 0;
        while (done < buffer.size())
        {
            const auto written = ::write (descriptor, buffer.data() + done, buffer.size() - done);
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                return remember ("writing", errno);
            // A write of nothing sets no errno, so it is reported as a full disk instead of being
            // retried for ever.
            if (written == 0)
                return remember ("writing", ENOSPC);
            done += static_cast<size_t> (written);
        }
        position += static_cast<juce::int64> (done);
        buffer.clear();
        return true;
    }

    /** The file is closed: nothing more reaches it (its descriptor may be another file's now). */
    void detach() noexcept { descriptor = -1; }

    int error = 0;
    juce::String failedDoing;

private:
    // Keeps the first error, the cause of those after it, and returns false so that callers can
    // return its result directly.
    bool remember (const char* doing, int errorNumber)
    {
        if (error == 0)
        {
            error = errorNumber;
            failedDoing = doing;
        }
        return false;
    }

    static constexpr size_t capacity = 1 << 18;
    int descriptor;
    std::vector<char> buffer;
    juce::int64 position = 0;
};

//==============================================================================
PendingFile::PendingFile (const juce::File& file) : destination (file)
{
    // The temporary file shares the destination's folder because rename() cannot move a file
    // between file systems.
    const auto folder = destination.getParentDirectory();
    static juce::Random random;
    for (int attempt = 0; descriptor < 0; ++attempt)
    {
        const auto suffix = juce::String::toHexString (random.nextInt64()).paddedLeft ('0', 16).substring (0, 8);
        temporary = folder.getChildFile ("." + destination.getFileName() + "." + suffix + ".part");
        // Counted before it exists, so that an interruption from here on removes it.
        slot = addPendingPath (temporary);
        // O_EXCL refuses a name already taken instead of overwriting that file; the loop then
        // tries another suffix.
        descriptor = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0)
        {
            const auto error = errno;
            // A constructor that throws runs no destructor, so the slot must be given up here.
            forgetPendingPath (slot);
            slot = -1;
            if (error != EEXIST || attempt > 100)
                throw RenderFailure { "cannot create a file in " + folder.getFullPathName() + " for " + destination.getFileName() + ": " + reason (error) };
        }
    }
    stream = std::make_unique<Stream> (descriptor);
}

PendingFile::~PendingFile()
{
    if (! committed)
        discard();
}

juce::OutputStream& PendingFile::getStream() { return *stream; }

// Can be called repeatedly. The stream is detached first because a format writer may still write
// to it while being destroyed, and the path is forgotten only after the unlink, so an interruption
// in between still finds it.
void PendingFile::discard() noexcept
{
    if (stream != nullptr)
        stream->detach();
    if (descriptor >= 0)
        ::close (descriptor);
    descriptor = -1;
    if (slot >= 0)
        ::unlink (temporary.getFullPathName().toRawUTF8());
    forgetPendingPath (slot);
    slot = -1;
}

void PendingFile::fail (const juce::String& doing, int error)
{
    discard();
    throw RenderFailure { doing + " " + destination.getFullPathName() + " failed: " + reason (error) };
}

void PendingFile::throwIfStreamFailed()
{
    if (stream->error != 0)
        fail (stream->failedDoing, stream->error);
}

void PendingFile::finish()
{
    // Already finished: commit() calls this again for files their owner has finished.
    if (descriptor < 0)
        return;
    stream->flush();
    throwIfStreamFailed();
    // Synced before the rename, or a crash could leave the destination's name on incomplete
    // contents.
    if (::fsync (descriptor) != 0)
        fail ("syncing", errno);
    stream->detach();
    const auto closed = ::close (descriptor);
    // Cleared before the result is examined, so that fail() does not close the descriptor a second
    // time.
    descriptor = -1;
    if (closed != 0)
        fail ("closing", errno);
}

void PendingFile::commit (const std::vector<PendingFile*>& files)
{
    // A write, sync or close that fails throws here, before any destination has been touched.
    for (auto* file : files)
        file->finish();

    auto expected = Phase::rendering;
    if (! phase.compare_exchange_strong (expected, Phase::committing))
        for (;;)
            pause(); // an interruption is under way and ends the program

    int failure = 0;
    const PendingFile* failed = nullptr;
    for (auto* file : files)
    {
        // After the first failure no more files are renamed. Those already in place stay; the
        // others keep their slots and are unlinked by their destructors.
        if (failure == 0 && ::rename (file->temporary.getFullPathName().toRawUTF8(), file->destination.getFullPathName().toRawUTF8()) != 0)
        {
            failure = errno;
            failed = file;
        }
        if (failure == 0)
        {
            file->committed = true;
            forgetPendingPath (file->slot);
            file->slot = -1;
        }
    }

    // The renames on disk too (best effort: the files themselves are already synced).
    for (auto* file : files)
    {
        const auto folder = ::open (file->destination.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0)
        {
            ::fsync (folder);
            ::close (folder);
        }
    }

    // The phase reopens before the held signal is taken. In the other order, a signal arriving
    // between the two steps would be held with nobody left to handle it.
    phase.store (Phase::rendering);
    if (const auto signal = heldSignal.exchange (0); signal != 0)
        onInterruption (signal);

    if (failed != nullptr)
        throw RenderFailure { "cannot put " + failed->destination.getFullPathName() + " in place: " + reason (failure) };
}

//==============================================================================
void removePendingFilesOnInterruption()
{
    struct sigaction action
    {};
    action.sa_handler = onInterruption;
    sigemptyset (&action.sa_mask);
    // Blocks all three signals while the handler runs, so a second one cannot interrupt the
    // removal on the same thread.
    for (const auto signal : { SIGINT, SIGTERM, SIGHUP })
        sigaddset (&action.sa_mask, signal);
    for (const auto signal : { SIGINT, SIGTERM, SIGHUP })
        sigaction (signal, &action, nullptr);
}

void setProgressLineOpen (bool open) noexcept { progressLine.store (open ? 1 : 0); }

// Checks the destination without creating anything; what is the word that the messages use for the
// file.
void checkDestination (const juce::File& file, const char* what)
{
    const auto folder = file.getParentDirectory();
    const auto folderPath = folder.getFullPathName();
    struct stat status
    {};
    if (::stat (folderPath.toRawUTF8(), &status) != 0)
    {
        const auto error = errno;
        if (error == ENOENT)
            throw RenderFailure { juce::String ("the ") + what + " folder " + folderPath + " does not exist" };
        // Something further up the path is a file, as in /a/b.txt/c/out.wav. For /a/b.txt/out.wav
        // stat() succeeds, and the S_ISDIR test below refuses it.
        if (error == ENOTDIR)
            throw RenderFailure { fileInPlaceOfAFolder (folder).getFullPathName() + " is not a folder (the " + what + " " + file.getFullPathName() + " would go into it)" };
        throw RenderFailure { juce::String ("cannot reach the ") + what + " folder " + folderPath + ": " + reason (error) };
    }
    if (! S_ISDIR (status.st_mode))
        throw RenderFailure { folderPath + " is not a folder (the " + what + " " + file.getFullPathName() + " would go into it)" };
    // Creating and renaming entries needs both write and search permission on the folder.
    if (::access (folderPath.toRawUTF8(), W_OK | X_OK) != 0)
        throw RenderFailure { juce::String ("cannot write in the ") + what + " folder " + folderPath + ": " + reason (errno) };
    if (file.isDirectory())
        throw RenderFailure { juce::String ("the ") + what + " " + file.getFullPathName() + " is a folder, not a file" };
}
