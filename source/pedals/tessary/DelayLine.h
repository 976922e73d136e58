#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
 #include <emmintrin.h>
 #include <xmmintrin.h>
#endif

/** A ring buffer read at fractional delays with cubic (Catmull-Rom) interpolation. A sample's
    reads come before its write, so a delay of d returns the sample written d samples earlier;
    delays must be at least 4 samples so that every interpolation point has already been written.

    The storage keeps one guard sample before the ring and three after it (copies of the ring's
    other end), so the four interpolation points are always adjacent in memory. */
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

    int getLength() const noexcept { return length; }

    /** The sample @p delaySamples back from the next write: 4 to length - readMargin samples; longer
        delays (and NaN) read at that limit, so that nothing is ever read outside the line. */
    float read (float delaySamples) const noexcept { return readAt (writePosition, delaySamples); }

    /** Reads for each of the next @p n samples as if each were read just before its
        own write: out[i] is delays[i] back from write position start + i. Every point read lies at
        least 2 and at most length - readMargin + 2 samples back, so the block's own samples may already have
        been written with writeBlock. */
    void readBlock (int start, const float* delays, float* out, int n) const noexcept
    {
        int i = 0;
#if defined(__SSE2__)
        // Four samples at a time, each with exactly the operations of readAt: SSE arithmetic is
        // the same IEEE single precision as the scalar code, lane by lane.
        const auto lengthVector = _mm_set1_ps (lengthAsFloat);
        const auto limitVector = _mm_set1_ps (maximumDelay);
        const auto ringLength = _mm_set1_epi32 (length);
        const auto lastPosition = _mm_set1_epi32 (length - 1);
        const auto half = _mm_set1_ps (0.5f), oneAndHalf = _mm_set1_ps (1.5f), two = _mm_set1_ps (2.0f), twoAndHalf = _mm_set1_ps (2.5f);
        const float* s = storage.data();

        for (; i + 4 <= n; i += 4)
        {
            auto position = _mm_add_epi32 (_mm_set1_epi32 (start + i), _mm_setr_epi32 (0, 1, 2, 3));
            position = _mm_sub_epi32 (position, _mm_and_si128 (_mm_cmpgt_epi32 (position, lastPosition), ringLength));

            const auto delay = _mm_min_ps (_mm_loadu_ps (delays + i), limitVector); // NaN gives the limit
            auto readPosition = _mm_sub_ps (_mm_cvtepi32_ps (position), delay);
            readPosition = _mm_add_ps (readPosition, _mm_and_ps (_mm_cmplt_ps (readPosition, _mm_setzero_ps()), lengthVector));
            const auto j = _mm_cvttps_epi32 (readPosition);
            const auto frac = _mm_sub_ps (readPosition, _mm_cvtepi32_ps (j));

            alignas (16) int index[4];
            _mm_store_si128 (reinterpret_cast<__m128i*> (index), j);
            auto xm1 = _mm_loadu_ps (s + index[0]); // ring positions j - 1 .. j + 2 of each sample
            auto x0 = _mm_loadu_ps (s + index[1]);
            auto x1 = _mm_loadu_ps (s + index[2]);
            auto x2 = _mm_loadu_ps (s + index[3]);
            _MM_TRANSPOSE4_PS (xm1, x0, x1, x2);

            const auto c1 = _mm_mul_ps (half, _mm_sub_ps (x1, xm1));
            const auto c2 = _mm_sub_ps (_mm_add_ps (_mm_sub_ps (xm1, _mm_mul_ps (twoAndHalf, x0)), _mm_mul_ps (two, x1)), _mm_mul_ps (half, x2));
            const auto c3 = _mm_add_ps (_mm_mul_ps (half, _mm_sub_ps (x2, xm1)), _mm_mul_ps (oneAndHalf, _mm_sub_ps (x0, x1)));
            const auto result = _mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (c3, frac), c2), frac), c1), frac), x0);
            _mm_storeu_ps (out + i, result);
        }
#endif

        for (; i < n; ++i)
        {
            auto position = start + i;
            if (position >= length)
                position -= length;
            out[i] = readAt (position, delays[i]);
        }
    }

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

    int getWritePosition() const noexcept { return writePosition; }

    float readAt (int position, float delaySamples) const noexcept
    {
        const auto delay = delaySamples < maximumDelay ? delaySamples : maximumDelay;

        auto readPosition = static_cast<float> (position) - delay;
        if (readPosition < 0.0f)
            readPosition += lengthAsFloat;

        const auto j = static_cast<int> (readPosition);
        const auto frac = readPosition - static_cast<float> (j);

        // Ring position p lives at storage[p + guardBefore]; j may reach the length itself when
        // the wrapped position rounds up, which the guard after the ring covers too.
        const float* x = storage.data() + j; // x[0..3]: ring positions j - 1 .. j + 2
        return interpolate (x[0], x[1], x[2], x[3], frac);
    }

    void write (float input) noexcept
    {
        storage[static_cast<size_t> (writePosition + guardBefore)] = input;
        if (writePosition < guardAfter || writePosition == length - 1)
            refreshGuards();

        if (++writePosition == length)
            writePosition = 0;
    }

    float readThenWrite (float delaySamples, float input) noexcept
    {
        const auto result = read (delaySamples);
        write (input);
        return result;
    }

private:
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
        s[0] = s[length]; // ring position length - 1
        for (int k = 0; k < guardAfter; ++k)
            s[length + guardBefore + k] = s[guardBefore + k];
    }

    static constexpr int guardBefore = 1; // ring position -1 (the last one)
    static constexpr int guardAfter = 3;  // ring positions length .. length + 2 (the first three)

    std::vector<float> storage;
    int length = 0;
    float lengthAsFloat = 0.0f;
    float maximumDelay = 4.0f;
    int writePosition = 0;
};
