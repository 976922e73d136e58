#include "pedals/tessary/DigitMachine.h"

#include <cassert>
#include <cstddef>

MachineProgram::MachineProgram (std::initializer_list<MachineInstruction> instructionList)
{
    for (const auto& instruction : instructionList)
        append (instruction);
}

bool MachineProgram::append (const MachineInstruction& instruction)
{
    if (count >= capacity)
        return false;

    instructions[static_cast<std::size_t> (count++)] = instruction;
    return true;
}

const MachineInstruction& MachineProgram::operator[] (int index) const
{
    assert (index >= 0 && index < count);
    return instructions[static_cast<std::size_t> (index)];
}

MachineProgram makeReciprocalDigitsProgram (int divisor)
{
    using namespace MachineOperation;

    // Long division of 1 by the divisor: R0 remainder, R1 divisor, R2 digit, R3 = 10, R4 = 1.
    return {
        { load, 0, 0, 0, 1 },              //  0: R0 = 1
        { load, 1, 0, 0, divisor },        //  1: R1 = divisor
        { load, 3, 0, 0, 10 },             //  2: R3 = 10
        { load, 4, 0, 0, 1 },              //  3: R4 = 1
        { multiply, 0, 3, 0, 0 },          //  4: R0 = R0 * 10
        { load, 2, 0, 0, 0 },              //  5: R2 = 0
        { subtract, 0, 1, 5, 0 },          //  6: R5 = R0 - R1
        { branchIfNegative, 5, 0, 11, 0 }, //  7: divisor no longer fits: emit
        { copy, 5, 0, 0, 0 },              //  8: R0 = R5
        { add, 2, 4, 2, 0 },               //  9: R2 = R2 + 1
        { jump, 0, 0, 6, 0 },              // 10: try again
        { output, 2, 0, 0, 0 },            // 11: emit R2
        { jump, 0, 0, 4, 0 },              // 12: next digit
    };
}

MachineProgram makeSquareRootDigitsProgram (int radicand)
{
    using namespace MachineOperation;

    // Digit-by-digit square root: R0 root so far, R1 remainder, R2 group brought down,
    // R7 = 20 * root, R8 candidate digit, R12 digits emitted, R14 digit limit.
    return {
        { load, 0, 0, 0, 0 },               //  0: R0 = 0
        { load, 1, 0, 0, 0 },               //  1: R1 = 0
        { load, 2, 0, 0, radicand },        //  2: R2 = radicand (the only non-zero group)
        { load, 3, 0, 0, 100 },             //  3: R3 = 100
        { load, 4, 0, 0, 20 },              //  4: R4 = 20
        { load, 5, 0, 0, 1 },               //  5: R5 = 1
        { load, 6, 0, 0, 10 },              //  6: R6 = 10
        { load, 12, 0, 0, 0 },              //  7: R12 = 0
        { load, 14, 0, 0, 24 },             //  8: R14 = 24
        { multiply, 1, 3, 1, 0 },           //  9: R1 = R1 * 100
        { add, 1, 2, 1, 0 },                // 10: R1 = R1 + R2
        { load, 2, 0, 0, 0 },               // 11: later groups are 00
        { multiply, 0, 4, 7, 0 },           // 12: R7 = R0 * 20
        { load, 8, 0, 0, 0 },               // 13: R8 = 0
        { add, 8, 5, 9, 0 },                // 14: R9 = R8 + 1
        { add, 7, 9, 10, 0 },               // 15: R10 = R7 + R9
        { multiply, 10, 9, 10, 0 },         // 16: R10 = R10 * R9
        { subtract, 1, 10, 11, 0 },         // 17: R11 = R1 - R10
        { branchIfNegative, 11, 0, 21, 0 }, // 18: R9 too large: R8 is the digit
        { copy, 9, 0, 8, 0 },               // 19: R8 = R9
        { jump, 0, 0, 14, 0 },              // 20: try the next candidate
        { add, 7, 8, 10, 0 },               // 21: R10 = R7 + R8
        { multiply, 10, 8, 10, 0 },         // 22: R10 = R10 * R8
        { subtract, 1, 10, 1, 0 },          // 23: R1 = R1 - R10
        { multiply, 0, 6, 0, 0 },           // 24: R0 = R0 * 10
        { add, 0, 8, 0, 0 },                // 25: R0 = R0 + R8
        { add, 12, 5, 12, 0 },              // 26: R12 = R12 + 1
        { output, 8, 0, 0, 0 },             // 27: emit R8
        { subtract, 12, 14, 13, 0 },        // 28: R13 = R12 - 24
        { branchIfNegative, 13, 0, 9, 0 },  // 29: below the limit: next digit
        { jump, 0, 0, 0, 0 },               // 30: start over
    };
}

void DigitMachine::load (const MachineProgram& newProgram)
{
    program = newProgram;
    programCounter = 0;
    registers.fill (DecimalWord {});
}

std::optional<int> DigitMachine::step()
{
    if (program.empty())
        return std::nullopt;

    if (programCounter < 0 || programCounter >= program.size())
        programCounter = 0;

    const MachineInstruction instruction = program[programCounter++];

    switch (instruction.operation)
    {
        case MachineOperation::load:
            registerAt (instruction.a) = DecimalWord::fromInt64 (instruction.immediate);
            break;
        case MachineOperation::add:
            registerAt (instruction.d) = registerAt (instruction.a).add (registerAt (instruction.b));
            break;
        case MachineOperation::subtract:
            registerAt (instruction.d) = registerAt (instruction.a).subtract (registerAt (instruction.b));
            break;
        case MachineOperation::multiply:
            registerAt (instruction.d) = registerAt (instruction.a).multiply (registerAt (instruction.b));
            break;
        case MachineOperation::copy:
            registerAt (instruction.d) = registerAt (instruction.a);
            break;
        case MachineOperation::branchIfNegative:
            if (registerAt (instruction.a).isNegative())
                programCounter = instruction.d;
            break;
        case MachineOperation::jump:
            programCounter = instruction.d;
            break;
        case MachineOperation::output:
            return registerAt (instruction.a).digit (0);
        default:
            break;
    }

    return std::nullopt;
}

std::optional<int> DigitMachine::runToNextOutput()
{
    if (program.empty())
        return std::nullopt;

    for (int executed = 0; executed < instructionLimit; ++executed)
        if (const auto digit = step())
            return digit;

    return std::nullopt;
}

const DecimalWord& DigitMachine::getRegister (int index) const
{
    assert (index >= 0 && index < registerCount);
    return registers[static_cast<std::size_t> (index)];
}

DecimalWord& DigitMachine::registerAt (int index)
{
    assert (index >= 0 && index < registerCount);
    return registers[static_cast<std::size_t> (index)];
}
