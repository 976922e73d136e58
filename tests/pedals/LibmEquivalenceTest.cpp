// The engine computes 2^x with exp2f where the algorithm says powf (2, x). That is only allowed
// because the two agree bit for bit on every exponent the engine can produce: the corner exponent
// 4.5 x ((level - 0.5) x depth + 0.5) with level and depth in 0..1, so every float in 0..4.5.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

TEST (LibmEquivalence, Exp2fEqualsPowfOfTwoOverEveryCornerExponent)
{
    std::uint32_t last = 0;
    const float end = 4.5f;
    std::memcpy (&last, &end, sizeof (last));

    std::uint64_t mismatches = 0;
    float firstMismatch = 0.0f;
    for (std::uint32_t bits = 0; bits <= last; ++bits)
    {
        float x;
        std::memcpy (&x, &bits, sizeof (x));
        const float viaPow = std::pow (2.0f, x), viaExp2 = std::exp2 (x);
        if (std::memcmp (&viaPow, &viaExp2, sizeof (float)) != 0 && mismatches++ == 0)
            firstMismatch = x;
    }

    EXPECT_EQ (mismatches, 0u) << "first at x = " << firstMismatch;
}
