/*
 * Does fixed-width decimal arithmetic one digit at a time, from the least significant digit up,
 * passing a carry along. Subtraction and the conversion of negative numbers both go through the
 * ten's complement, so addition and multiplication need no sign handling. Each operation leaves
 * its operands alone and returns a new word of digits 0 to 9, which the comparison relies on.
 */
#include "pedals/tessary/DecimalWord.h"

#include <cstddef>

DecimalWord DecimalWord::fromInt64 (std::int64_t value)
{
    const bool negative = value < 0;

    // Negating in unsigned arithmetic keeps the magnitude of the most negative value exact.
    std::uint64_t magnitude = negative ? 0u - static_cast<std::uint64_t> (value)
                                       : static_cast<std::uint64_t> (value);

    DecimalWord word;
    // A 64-bit magnitude has at most 20 digits, so it reaches zero before the word is full and the
    // upper digits stay 0.
    for (std::size_t i = 0; i < digitCount && magnitude != 0; ++i)
    {
        word.digits[i] = static_cast<std::uint8_t> (magnitude % 10u);
        magnitude /= 10u;
    }

    return negative ? word.tensComplement() : word;
}

DecimalWord DecimalWord::add (const DecimalWord& other) const
{
    DecimalWord sum;
    int carry = 0;

    for (std::size_t i = 0; i < digitCount; ++i)
    {
        // At most 9 + 9 + 1 = 19, so the carry is 0 or 1.
        const int total = digits[i] + other.digits[i] + carry;
        sum.digits[i] = static_cast<std::uint8_t> (total % 10);
        carry = total / 10;
    }

    return sum;
}

DecimalWord DecimalWord::subtract (const DecimalWord& other) const
{
    return add (other.tensComplement());
}

DecimalWord DecimalWord::multiply (const DecimalWord& other) const
{
    // Each position collects at most 31 products of 81, far below the 32-bit range.
    std::array<std::uint32_t, digitCount> accumulators {};

    for (std::size_t i = 0; i < digitCount; ++i)
    {
        if (digits[i] == 0)
            continue;

        // Products for positions past the top digit are multiples of 10^31 and are left out.
        for (std::size_t j = 0; i + j < digitCount; ++j)
            accumulators[i + j] += static_cast<std::uint32_t> (digits[i]) * other.digits[j];
    }

    DecimalWord product;
    std::uint32_t carry = 0;

    for (std::size_t position = 0; position < digitCount; ++position)
    {
        // The carry can exceed 9 here: a total of 81 leaves digit 1 and carries 8.
        const std::uint32_t total = accumulators[position] + carry;
        product.digits[position] = static_cast<std::uint8_t> (total % 10u);
        carry = total / 10u;
    }

    return product;
}

bool DecimalWord::isNegative() const
{
    return digits[digitCount - 1] >= 5;
}

int DecimalWord::digit (int index) const
{
    return digits[static_cast<std::size_t> (index)];
}

bool DecimalWord::operator== (const DecimalWord& other) const
{
    return digits == other.digits;
}

bool DecimalWord::operator!= (const DecimalWord& other) const
{
    return ! (*this == other);
}

DecimalWord DecimalWord::tensComplement() const
{
    DecimalWord complement;
    int carry = 1;

    for (std::size_t i = 0; i < digitCount; ++i)
    {
        // Nines' complement plus one: 1 becomes 31 nines. For zero every total is 10, so the carry
        // runs off the top and zero stays zero.
        const int total = 9 - digits[i] + carry;
        complement.digits[i] = static_cast<std::uint8_t> (total % 10);
        carry = total / 10;
    }

    return complement;
}
