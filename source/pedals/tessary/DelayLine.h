#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

/** A ring buffer read at fractional delays with cubic (Catmull-Rom) interpolation. A block of
    samples is written first, then read: each read is as if it came just before its own sample's
    write, so a delay of d returns the sample written d samples earlier. Delays must be at least
    4 samples so that every interpolation point has already been written.

    The storage keeps copies of the ring's last samples before it and of its first samples after
    it, so that the points a read takes are always adjacent in memory, and so are those of a
    whole group of reads whose positions follow one another. */
class DelayLine
{
public:
    /** The longest run of samples readBlock serves at once (the engine renders in chunks of it). */
    static constexpr int longestBlock = 64;

    /** How far inside the line the longest delay stays: a block writes all its samples (up to
        longestBlock) before it reads, and every read takes four points around its position, none
        of which the block's writes may have overwritten. */
    static constexpr int readMargin = longestBlock + 4;

    /** Sizes the line to @p numSamples (at least 4), all silent, writing from the start. May allocate. */
    void reset (int numSamples)
    {
        storage.assign (static_cast<size_t> (numSamples + guardBefore + guardAfter), 0.0f);
        length = numSamples;
        lengthAsFloat = static_cast<float> (numSamples);
        maximumDelay = std::max (4.0f, static_cast<float> (numSamples - readMargin));
        writePosition = 0;
    }

    int getWritePosition() const noexcept { return writePosition; }

    /** Appends @p n samples (at most the line's length) to the ring. */
    void writeBlock (const float* input, int n) noexcept
    {
        float* ring = storage.data() + guardBefore;
        const auto first = std::min (n, length - writePosition);
        std::memcpy (ring + writePosition, input, sizeof (float) * static_cast<size_t> (first));
        std::memcpy (ring, input + first, sizeof (float) * static_cast<size_t> (n - first));
        writePosition = n - first > 0 ? n - first : writePosition + first;
        if (writePosition == length)
            writePosition = 0;
        refreshGuards();
    }

    /** Reads for each of the next @p n samples as if each were read just before its own write:
        out[i] is delays[i] back from write position start + i. Delays run from 4 to
        length - readMargin samples; longer ones (and NaN) read at that limit, so that nothing is
        ever read outside the line. Every point read thus lies at least 2 and at most
        length - readMargin + 2 samples back, so the block's own samples may already have been
        written with writeBlock. */
    void readBlock (int start, const float* delays, float* out, int n) const noexcept
    {
        int i = 0;
        for (; i + group <= n; i += group)
            readGroup (start + i, delays + i, out + i);

        for (; i < n; ++i)
        {
            auto position = start + i;
            if (position >= length)
                position -= length;
            out[i] = readAt (position, delays[i]);
        }
    }

    /** The read of readBlock for one sample at write position @p position (0 to length - 1). */
    float readAt (int position, float delaySamples) const noexcept
    {
        int j;
        float frac;
        locate (position, delaySamples, maximumDelay, lengthAsFloat, j, frac);

        const float* x = pointsAt (j);
        return interpolate (x[0], x[1], x[2], x[3], frac);
    }

private:
    /** Reads that the loops below take together: a constant count, so that the compiler
        vectorises them whole, for whatever vector width the code is compiled. */
    static constexpr int group = 16;

    /** Where a read at write position @p position lands in a ring of @p ringLength samples:
        ring position j (0 to the length, which the guard after the ring covers) and the fraction
        beyond it. Static, with the line's values as arguments, so that a loop calling it keeps
        them in registers and vectorises. */
    static void locate (int position, float delaySamples, float limit, float ringLength, int& j, float& frac) noexcept
    {
        const auto delay = delaySamples < limit ? delaySamples : limit;
        auto readPosition = static_cast<float> (position) - delay;
        readPosition += readPosition < 0.0f ? ringLength : 0.0f;
        j = static_cast<int> (readPosition);
        frac = readPosition - static_cast<float> (j);
    }

    /** The four points around ring position j: positions j - 1 to j + 2. */
    const float* pointsAt (int j) const noexcept { return storage.data() + (j + guardBefore - 1); }

    /** readBlock for a group of samples from write position @p start (which may lie past the
        ring's end), each with exactly the operations of readAt. The ring position of sample k is
        mostly j0 + k, for a steady or slowly gliding delay: its points then lie in one run of
        memory and need no gathering. Where a glide moves on by a whole sample within the group,
        the positions follow two runs one sample apart; both are loaded, and each sample picks
        its own (a load made only on a condition would keep the loop from being vectorised). */
    void readGroup (int start, const float* delays, float* out) const noexcept
    {
        // Each sample's ring position less its index in the group (its run), and its fraction.
        int run[group];
        float frac[group];
        const auto ringLength = length;
        const auto limit = maximumDelay;
        const auto ringLengthAsFloat = lengthAsFloat;
        for (int k = 0; k < group; ++k)
        {
            auto position = start + k;
            position -= position >= ringLength ? ringLength : 0;
            int j;
            locate (position, delays[k], limit, ringLengthAsFloat, j, frac[k]);
            run[k] = j - k;
        }

        // Mostly all in one run; else perhaps in two neighbouring ones.
        int differences = 0;
        for (int k = 0; k < group; ++k)
            differences |= run[k] ^ run[0];

        if (differences == 0)
        {
            const float* x = pointsAt (run[0]);
            float result[group];
            for (int k = 0; k < group; ++k)
                result[k] = interpolate (x[k], x[k + 1], x[k + 2], x[k + 3], frac[k]);
            std::memcpy (out, result, sizeof result);
            return;
        }

        auto first = run[0], last = run[0];
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC unroll 1 // a loop the vectoriser reduces well, where unrolled it would not
#endif
        for (int k = 0; k < group; ++k)
        {
            first = std::min (first, run[k]);
            last = std::max (last, run[k]);
        }

        if (last - first == 1)
        {
            const float* runFirst = pointsAt (first);
            const float* runLast = pointsAt (last);
            float result[group];
            for (int k = 0; k < group; ++k)
            {
                const float fromFirst[] = { runFirst[k], runFirst[k + 1], runFirst[k + 2], runFirst[k + 3] };
                const float fromLast[] = { runLast[k], runLast[k + 1], runLast[k + 2], runLast[k + 3] };
                const auto* x = run[k] == first ? fromFirst : fromLast;
                result[k] = interpolate (x[0], x[1], x[2], x[3], frac[k]);
            }
            std::memcpy (out, result, sizeof result);
        }
        else
        {
            for (int k = 0; k < group; ++k)
            {
                const float* x = pointsAt (run[k] + k);
                out[k] = interpolate (x[0], x[1], x[2], x[3], frac[k]);
            }
        }
    }

    static float interpolate (float xm1, float x0, float x1, float x2, float frac) noexcept
    {
        const auto c0 = x0;
        const auto c1 = 0.5f * (x1 - xm1);
        const auto c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
        const auto c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
        return ((c3 * frac + c2) * frac + c1) * frac + c0;
    }

    void refreshGuards() noexcept
    {
        float* s = storage.data();
        for (int k = 0; k < guardBefore; ++k)
            s[k] = s[length + k]; // ring positions length - guardBefore ..
        for (int k = 0; k < guardAfter; ++k)
            s[length + guardBefore + k] = s[guardBefore + k];
    }

    // A read takes ring positions j - 1 to j + 2 for j from 0 to length; a run of a group that
    // lies one sample before or after its neighbour reaches one further on either side.
    static constexpr int guardBefore = 2; // ring positions -2 and -1 (the last two)
    static constexpr int guardAfter = 4;  // ring positions length .. length + 3 (the first four)

    std::vector<float> storage;
    int length = 0;
    float lengthAsFloat = 0.0f;
    float maximumDelay = 4.0f;
    int writePosition = 0;
};
