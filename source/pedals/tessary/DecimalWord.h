#pragma once

#include <array>
#include <cstdint>

/** A decimal integer of 31 digits, taken modulo 10^31 in ten's complement: a word whose
    most significant digit is 5 or more is negative. Every operation wraps; carries out of
    the top digit are dropped. A default-constructed word is zero. */
class DecimalWord
{
public:
    static constexpr int digitCount = 31;

    DecimalWord() = default;

    static DecimalWord fromInt64 (std::int64_t value);

    DecimalWord add (const DecimalWord& other) const;
    DecimalWord subtract (const DecimalWord& other) const;

    /** Schoolbook product of the low 31 digits; correct for negative operands too,
        because ten's complement is ordinary arithmetic modulo 10^31. */
    DecimalWord multiply (const DecimalWord& other) const;

    bool isNegative() const;

    /** Digit 0 is the least significant; index must be 0 to 30. Returns 0 to 9. */
    int digit (int index) const;

    bool operator== (const DecimalWord& other) const;
    bool operator!= (const DecimalWord& other) const;

private:
    DecimalWord tensComplement() const;

    std::array<std::uint8_t, digitCount> digits {};
};
