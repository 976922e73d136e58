/*
 * Checks a decimal word of 31 digits, whose arithmetic wraps at 10^31, against the same sums done
 * in 128-bit binary integers. The tests build words from 64-bit integers, operate on them, and
 * read the result back digit by digit through valueOf, digit 0 being the lowest. Negative values
 * are ten's complements, so a top digit of 5 or more means negative. The random tests use fixed
 * seeds, so a failure can be repeated.
 */
#include "pedals/tessary/DecimalWord.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace
{
// The 128-bit integer is a compiler extension; __extension__ keeps pedantic builds from warning
// about it.
__extension__ typedef unsigned __int128 Wide;

// Exact up to an exponent of 38, the largest power of ten that fits in 128 bits.
Wide powerOfTen (int exponent)
{
    Wide result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

const Wide modulus = powerOfTen (DecimalWord::digitCount);

// The word read as an unsigned number 0 to 10^31 - 1.
Wide valueOf (const DecimalWord& word)
{
    // Starts from the top digit, so each step moves the digits read so far up one place: 4 then 2
    // gives 4 * 10 + 2.
    Wide value = 0;
    for (int i = DecimalWord::digitCount - 1; i >= 0; --i)
        value = value * 10 + static_cast<Wide> (word.digit (i));
    return value;
}

// The residue of v modulo 10^31, independent of the word's own conversion.
Wide residueOf (std::int64_t v)
{
    if (v >= 0)
        return static_cast<Wide> (v);
    // The negation is done unsigned because the magnitude of the lowest int64 does not fit in an
    // int64. For -7 this gives 10^31 - 7.
    return modulus - static_cast<Wide> (0u - static_cast<std::uint64_t> (v));
}

// (a * b) mod 10^31 by doubling, for operands below 10^31 (< 2^104), so nothing overflows.
Wide multiplyModulo (Wide a, Wide b)
{
    // Adds a for each set bit of b, doubling a between bits: for b = 5, binary 101, it adds a and
    // then 4a. Both are reduced at each step, so the sums stay below 2 * 10^31.
    Wide result = 0;
    a %= modulus;
    while (b != 0)
    {
        if ((b & 1) != 0)
            result = (result + a) % modulus;
        a = (a * 2) % modulus;
        b >>= 1;
    }
    return result;
}

// Highest digit first and with leading zeros, for the failure messages and the all-nines check.
std::string digitsOf (const DecimalWord& word)
{
    std::string text;
    for (int i = DecimalWord::digitCount - 1; i >= 0; --i)
        text += static_cast<char> ('0' + word.digit (i));
    return text;
}

// A word with up to 31 significant digits: high * 10^16 + low.
DecimalWord composed (std::int64_t high, std::int64_t low)
{
    // low must stay below 10^16 or it would carry into high: 12 and 5 give 12 * 10^16 + 5. This
    // uses the word's own multiply and add, but the random tests take their expected values from
    // the digits of the finished operands.
    return DecimalWord::fromInt64 (high)
        .multiply (DecimalWord::fromInt64 (10'000'000'000'000'000))
        .add (DecimalWord::fromInt64 (low));
}

/** A word whose 31 digits are all drawn at random. */
DecimalWord randomWord (std::mt19937_64& random)
{
    // Fifteen digits above sixteen make 31, and each part fits in an int64.
    const auto high = static_cast<std::int64_t> (random() % 1'000'000'000'000'000u);
    const auto low = static_cast<std::int64_t> (random() % 10'000'000'000'000'000u);
    return composed (high, low);
}
} // namespace

TEST (DecimalWordTest, MinusOneIsAllNinesAndNegativeAndWrapsToZero)
{
    const auto minusOne = DecimalWord::fromInt64 (-1);

    EXPECT_EQ (digitsOf (minusOne), std::string (DecimalWord::digitCount, '9'));
    EXPECT_TRUE (minusOne.isNegative());
    // The carry runs through all 31 nines and is dropped past the top digit.
    EXPECT_EQ (minusOne.add (DecimalWord::fromInt64 (1)), DecimalWord {});
}

TEST (DecimalWordTest, TenMinusSeventeenIsTensComplementOfSeven)
{
    const auto difference = DecimalWord::fromInt64 (10).subtract (DecimalWord::fromInt64 (17));

    EXPECT_TRUE (difference.isNegative());
    // 10 - 17 is -7, stored as 10^31 - 7: a 3 in the lowest place and nines above it.
    EXPECT_EQ (difference.digit (0), 3);
    for (int i = 1; i < DecimalWord::digitCount; ++i)
        EXPECT_EQ (difference.digit (i), 9) << "digit " << i;

    EXPECT_EQ (difference.add (DecimalWord::fromInt64 (17)), DecimalWord::fromInt64 (10));
}

TEST (DecimalWordTest, FromInt64GivesResidueModuloTenToThe31)
{
    const std::int64_t values[] = {
        0,
        1,
        9,
        10,
        123456789,
        -7,
        -10,
        -123456789,
        std::numeric_limits<std::int64_t>::max(),
        std::numeric_limits<std::int64_t>::min(),
    };

    for (const auto v : values)
    {
        const auto word = DecimalWord::fromInt64 (v);
        EXPECT_TRUE (valueOf (word) == residueOf (v)) << "value " << v;
        EXPECT_EQ (word.isNegative(), v < 0) << "value " << v;
    }
}

TEST (DecimalWordTest, SignBoundaryIsFiveInTheTopDigit)
{
    // 4999... is the largest positive word, 5000... the most negative one.
    const auto tenTo30 = composed (100'000'000'000'000, 0);
    const auto five = DecimalWord::fromInt64 (5);
    // 5 * 10^30 is exactly half the modulus and the first word to count as negative; one less is 4
    // followed by thirty nines.
    const auto lowestNegative = tenTo30.multiply (five);
    const auto highestPositive = lowestNegative.subtract (DecimalWord::fromInt64 (1));

    EXPECT_TRUE (lowestNegative.isNegative());
    EXPECT_FALSE (highestPositive.isNegative());
}

TEST (DecimalWordTest, ArithmeticWrapsAtTenToThe31)
{
    const auto tenTo15 = DecimalWord::fromInt64 (1'000'000'000'000'000);
    const auto tenTo16 = DecimalWord::fromInt64 (10'000'000'000'000'000);
    const auto tenTo30 = tenTo15.multiply (tenTo15);
    const auto nineTimesTenTo30 = tenTo30.multiply (DecimalWord::fromInt64 (9));

    EXPECT_TRUE (valueOf (tenTo30) == powerOfTen (30));
    // 10^31 has its only nonzero digit one place above the top, so nothing of it remains.
    EXPECT_EQ (tenTo15.multiply (tenTo16), DecimalWord {});
    EXPECT_EQ (tenTo30.multiply (DecimalWord::fromInt64 (10)), DecimalWord {});
    EXPECT_EQ (nineTimesTenTo30.add (tenTo30), DecimalWord {});
    // Borrowing from beyond the top turns 0 - 10^30 into 10^31 - 10^30, which is 9 * 10^30.
    EXPECT_EQ (DecimalWord {}.subtract (tenTo30), nineTimesTenTo30);
}

TEST (DecimalWordTest, AddAndSubtractMatchModularArithmetic)
{
    std::mt19937_64 random (20240611);

    for (int round = 0; round < 500; ++round)
    {
        const auto a = randomWord (random);
        const auto b = randomWord (random);
        const Wide va = valueOf (a);
        const Wide vb = valueOf (b);

        ASSERT_TRUE (valueOf (a.add (b)) == (va + vb) % modulus) << digitsOf (a) << " + " << digitsOf (b);
        // The modulus is added before subtracting so that the unsigned value cannot go below zero
        // and wrap at 2^128 instead: 3 - 5 gives 10^31 - 2.
        ASSERT_TRUE (valueOf (a.subtract (b)) == (va + modulus - vb) % modulus)
            << digitsOf (a) << " - " << digitsOf (b);
    }
}

TEST (DecimalWordTest, ProductOfSixteenDigitWordsKeepsLowThirtyOneDigits)
{
    std::mt19937_64 random (7);
    // Two factors of sixteen digits give 31 or 32 digits, so products both with and without a lost
    // top digit can occur.
    std::uniform_int_distribution<std::int64_t> sixteenDigits (1'000'000'000'000'000, 9'999'999'999'999'999);

    const std::int64_t fixedPairs[][2] = {
        { 9'999'999'999'999'999, 9'999'999'999'999'999 },
        { 1'000'000'000'000'000, 1'000'000'000'000'000 },
        { 8'765'432'109'876'543, 2'345'678'901'234'567 },
    };

    auto check = [] (std::int64_t x, std::int64_t y) {
        // The product stays below 10^32 and fits in 128 bits, so it can be formed exactly and
        // reduced once.
        const Wide exact = static_cast<Wide> (x) * static_cast<Wide> (y);
        const auto product = DecimalWord::fromInt64 (x).multiply (DecimalWord::fromInt64 (y));
        EXPECT_TRUE (valueOf (product) == exact % modulus) << x << " * " << y;
    };

    for (const auto& pair : fixedPairs)
        check (pair[0], pair[1]);

    for (int round = 0; round < 200; ++round)
        check (sixteenDigits (random), sixteenDigits (random));
}

TEST (DecimalWordTest, ProductOfFullWordsMatchesModularArithmetic)
{
    std::mt19937_64 random (99);

    for (int round = 0; round < 200; ++round)
    {
        const auto a = randomWord (random);
        const auto b = randomWord (random);

        // Here a product can reach about 10^62, far beyond 128 bits, so the expected value comes
        // from multiplyModulo.
        ASSERT_TRUE (valueOf (a.multiply (b)) == multiplyModulo (valueOf (a), valueOf (b)))
            << digitsOf (a) << " * " << digitsOf (b);
    }
}

TEST (DecimalWordTest, ProductOfNegativeOperandsIsTheSignedProduct)
{
    const std::int64_t pairs[][2] = {
        { -3, 7 },
        { 7, -3 },
        { -1, -1 },
        { -123456, 789 },
        { -99999999, -99999999 },
        { 0, -5 },
    };

    for (const auto& pair : pairs)
    {
        const auto product = DecimalWord::fromInt64 (pair[0]).multiply (DecimalWord::fromInt64 (pair[1]));
        // No separate sign handling is needed modulo 10^31: (10^31 - 3) * 7 leaves the residue of
        // -21. The pairs are small enough for their int64 product not to overflow, and 0 * -5 must
        // give plain zero.
        EXPECT_EQ (product, DecimalWord::fromInt64 (pair[0] * pair[1])) << pair[0] << " * " << pair[1];
    }
}
