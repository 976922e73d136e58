#pragma once

#include "pedals/tessary/DecimalWord.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>

/** Operation codes of the digit machine. Ra, Rb and Rd are the registers named by the
    operands a, b and d; any code not listed here does nothing. */
namespace MachineOperation
{
inline constexpr std::uint8_t load = 0;             // Ra = immediate
inline constexpr std::uint8_t add = 1;              // Rd = Ra + Rb
inline constexpr std::uint8_t subtract = 2;         // Rd = Ra - Rb
inline constexpr std::uint8_t multiply = 3;         // Rd = Ra * Rb
inline constexpr std::uint8_t copy = 4;             // Rd = Ra
inline constexpr std::uint8_t branchIfNegative = 5; // if Ra < 0, jump to instruction d
inline constexpr std::uint8_t jump = 6;             // jump to instruction d
inline constexpr std::uint8_t output = 7;           // emit digit 0 of Ra
} // namespace MachineOperation

struct MachineInstruction
{
    std::uint8_t operation = 0;
    int a = 0;
    int b = 0;
    int d = 0; // destination register, or jump target
    std::int64_t immediate = 0;
};

/** Instruction list of fixed capacity, kept in place rather than on the heap, so that building
    and loading a program never allocates. Instructions beyond the capacity are dropped; the
    built-in programs need 13 and 31. */
class MachineProgram
{
public:
    static constexpr int capacity = 32;

    MachineProgram() = default;
    MachineProgram (std::initializer_list<MachineInstruction> instructionList);

    /** Returns false, leaving the program unchanged, when it is already full. */
    bool append (const MachineInstruction& instruction);

    int size() const { return count; }
    bool empty() const { return count == 0; }

    /** index must be 0 to size() - 1. */
    const MachineInstruction& operator[] (int index) const;

private:
    std::array<MachineInstruction, capacity> instructions {};
    int count = 0;
};

/** Digits of 1/divisor after the decimal point, without end (divisors 7, 13, 17, 19 in use). */
MachineProgram makeReciprocalDigitsProgram (int divisor);

/** Digits of the square root of a one-group radicand (2, 3, 5, 7 in use), the integer digit
    first; after 24 digits the program starts over and the same 24 digits repeat. */
MachineProgram makeSquareRootDigitsProgram (int radicand);

/** A decimal register machine that runs a program emitting one digit at a time. Registers
    and program counter carry over between runs, so successive runs continue one computation.
    Operands are not validated: a program may only name registers 0 to 15. */
class DigitMachine
{
public:
    static constexpr int registerCount = 16;

    /** Instructions one run may execute without output before it gives up. */
    static constexpr int instructionLimit = 20000;

    /** Replaces the program, clears every register and restarts at instruction 0. */
    void load (const MachineProgram& newProgram);

    /** Executes one instruction and returns its digit when it was an output. A program
        counter outside the program first wraps to 0. Does nothing without a program. */
    std::optional<int> step();

    /** Steps until an output instruction runs; no value when the instruction limit is
        reached first or when no program is loaded. */
    std::optional<int> runToNextOutput();

    const DecimalWord& getRegister (int index) const;
    int getProgramCounter() const { return programCounter; }

private:
    DecimalWord& registerAt (int index);

    std::array<DecimalWord, registerCount> registers {};
    MachineProgram program;
    int programCounter = 0;
};
