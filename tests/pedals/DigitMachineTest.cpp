/*
 * Drives a digit machine through small programs and checks the digits it outputs, its registers
 * and its program counter. The machine's load() installs a program; step() then executes one
 * instruction and returns a digit if that instruction outputs one, while runToNextOutput() goes on
 * until a digit comes or the instruction limit is reached. Registers and counter persist between
 * runs, so a test can take digits from one machine in several portions, and a second load() is
 * what brings it back to the start.
 */
#include "pedals/tessary/DigitMachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
using namespace MachineOperation;

// A run that stops at the instruction limit is recorded as -1, which no expected digit list
// contains, so it fails the comparison instead of shortening the list.
std::vector<int> runDigits (DigitMachine& machine, int count)
{
    std::vector<int> digits;
    for (int i = 0; i < count; ++i)
        digits.push_back (machine.runToNextOutput().value_or (-1));
    return digits;
}

// Steps until an output and returns how many instructions that took, output included.
int instructionsToNextOutput (DigitMachine& machine)
{
    for (int executed = 1; executed <= DigitMachine::instructionLimit; ++executed)
        if (machine.step())
            return executed;
    return -1;
}

// Counts R0 down from start to below zero, then emits R2 (zero). It executes
// 3 * start + 5 instructions per output, plus one for each padding instruction of an
// unknown operation code, which must do nothing.
MachineProgram countdownProgram (int start, int padding)
{
    MachineProgram program;
    for (int i = 0; i < padding; ++i)
        program.append ({ 200, 0, 0, 0, 0 });

    // Branch targets are absolute, so they shift with the padding: with 3 padding instructions the
    // two loads sit at 3 and 4, the subtraction at 5 and the output at 8. Each turn that leaves R0
    // at zero or above takes three instructions; the last turn takes two, the loads two and the
    // output one, which makes 3 * start + 5.
    const int loop = padding + 2;
    program.append ({ load, 1, 0, 0, 1 });
    program.append ({ load, 0, 0, 0, start });
    program.append ({ subtract, 0, 1, 0, 0 });
    program.append ({ branchIfNegative, 0, 0, loop + 3, 0 });
    program.append ({ jump, 0, 0, loop, 0 });
    program.append ({ output, 2, 0, 0, 0 });
    return program;
}
} // namespace

TEST (DigitMachineTest, ReciprocalProgramEmitsRepeatingPeriod)
{
    struct Case
    {
        int divisor;
        std::vector<int> digits;
    };

    const Case cases[] = {
        { 7, { 1, 4, 2, 8, 5, 7, 1, 4, 2, 8, 5, 7, 1 } },
        { 13, { 0, 7, 6, 9, 2, 3, 0, 7, 6, 9, 2, 3, 0 } },
    };

    for (const auto& c : cases)
    {
        DigitMachine machine;
        machine.load (makeReciprocalDigitsProgram (c.divisor));
        EXPECT_EQ (runDigits (machine, static_cast<int> (c.digits.size())), c.digits) << "1/" << c.divisor;
    }
}

TEST (DigitMachineTest, SquareRootProgramRepeatsAfterTwentyFourDigits)
{
    const std::vector<int> rootTwo { 1, 4, 1, 4, 2, 1, 3, 5, 6, 2, 3, 7, 3, 0, 9, 5, 0, 4, 8, 8, 0, 1, 6, 8 };

    DigitMachine machine;
    machine.load (makeSquareRootDigitsProgram (2));

    EXPECT_EQ (runDigits (machine, 24), rootTwo);
    // The machine is not reloaded, so an equal second block shows the program itself starting
    // over. The true expansion would go on 8, 7, 2 here, not 1, 4, 1.
    EXPECT_EQ (runDigits (machine, 24), rootTwo);
}

TEST (DigitMachineTest, BuiltInProgramsHaveTheirLengthAndCarryTheirConstant)
{
    const auto reciprocal = makeReciprocalDigitsProgram (17);
    const auto squareRoot = makeSquareRootDigitsProgram (5);

    ASSERT_EQ (reciprocal.size(), 13);
    ASSERT_EQ (squareRoot.size(), 31);
    EXPECT_EQ (reciprocal[1].immediate, 17);
    EXPECT_EQ (squareRoot[2].immediate, 5);
}

TEST (DigitMachineTest, BuiltInProgramsStayWithinTheirInstructionsPerDigit)
{
    struct Case
    {
        bool squareRoot;
        int constant;
        int limit;
    };

    const Case cases[] = {
        { false, 7, 51 },
        { false, 13, 51 },
        { false, 17, 51 },
        { false, 19, 51 },
        { true, 2, 82 },
        { true, 3, 82 },
        { true, 5, 82 },
        { true, 7, 82 },
    };

    int worstReciprocal = 0;
    int worstSquareRoot = 0;

    for (const auto& c : cases)
    {
        DigitMachine machine;
        machine.load (c.squareRoot ? makeSquareRootDigitsProgram (c.constant)
                                   : makeReciprocalDigitsProgram (c.constant));

        int worst = 0;
        // 200 digits cover the full periods of the four reciprocals (6, 6, 16 and 18 digits) and
        // more than eight rounds of the square root program's 24.
        for (int digit = 0; digit < 200; ++digit)
            worst = std::max (worst, instructionsToNextOutput (machine));

        // A missing output counts as -1 and worst starts at 0, so this catches a program that
        // gives no digit at all, which the upper bound alone would accept.
        EXPECT_GT (worst, 0) << c.constant;
        EXPECT_LE (worst, c.limit) << (c.squareRoot ? "square root of " : "1/") << c.constant;
        int& worstOfKind = c.squareRoot ? worstSquareRoot : worstReciprocal;
        worstOfKind = std::max (worstOfKind, worst);
    }

    // The bounds are reached, so the programs run exactly the described instructions.
    EXPECT_EQ (worstReciprocal, 51);
    EXPECT_EQ (worstSquareRoot, 82);
}

TEST (DigitMachineTest, InstructionLimitEndsRunWithoutOutput)
{
    struct Case
    {
        int start;
        int padding;
        bool firstRunOutputs;
    };

    // 3 * 6665 + 5 = 20000 instructions reach the output; one padding instruction more does not.
    const Case cases[] = {
        { 6665, 0, true },
        { 6665, 1, false },
        { 10, 3, true },
    };

    for (const auto& c : cases)
    {
        DigitMachine machine;
        machine.load (countdownProgram (c.start, c.padding));

        EXPECT_EQ (machine.runToNextOutput().has_value(), c.firstRunOutputs)
            << "start " << c.start << ", padding " << c.padding;

        // A stopped run leaves the machine where it was, so the next run reaches the pending
        // output; a completed one starts over with a fresh count and reaches it again.
        EXPECT_TRUE (machine.runToNextOutput().has_value()) << "start " << c.start << ", padding " << c.padding;
    }
}

TEST (DigitMachineTest, ProgramThatOnlyJumpsGivesNoOutput)
{
    DigitMachine machine;
    // The jump targets itself, so a run can end only at the instruction limit; the second call
    // shows that a run cut off there can be repeated.
    machine.load ({ { jump, 0, 0, 0, 0 } });

    EXPECT_FALSE (machine.runToNextOutput().has_value());
    EXPECT_FALSE (machine.runToNextOutput().has_value());
}

TEST (DigitMachineTest, MachineWithoutProgramDoesNothing)
{
    DigitMachine machine;

    EXPECT_FALSE (machine.step().has_value());
    EXPECT_FALSE (machine.runToNextOutput().has_value());
    EXPECT_EQ (machine.getProgramCounter(), 0);
}

TEST (DigitMachineTest, ProgramCounterOutsideProgramRestartsAtZero)
{
    // Target 3 is just past the end, like running off the last instruction.
    for (const int target : { 40, 3, -1, -500 })
    {
        DigitMachine machine;
        machine.load ({ { load, 0, 0, 0, 6 }, { output, 0, 0, 0, 0 }, { jump, 0, 0, target, 0 } });

        EXPECT_EQ (machine.runToNextOutput(), 6);
        // The jump leaves its target in the counter unchanged, even a negative one. It is the
        // following step that returns to instruction 0, executes the load and leaves the counter
        // at 1; the one after outputs 6 again.
        machine.step();
        EXPECT_EQ (machine.getProgramCounter(), target);

        machine.step();
        EXPECT_EQ (machine.getProgramCounter(), 1) << "target " << target;
        EXPECT_EQ (machine.step(), 6) << "target " << target;
    }
}

TEST (DigitMachineTest, ProgramRunsOnFromStartAfterItsLastInstruction)
{
    DigitMachine machine;
    // The copy leaves the doubled value 2 in R0, so a restart that skipped the first load would
    // make R1 4 on the second round.
    machine.load ({ { load, 0, 0, 0, 1 }, { add, 0, 0, 1, 0 }, { copy, 1, 0, 0, 0 }, { output, 1, 0, 0, 0 } });

    // No jump: every run starts over, so R1 is 2 each time.
    EXPECT_EQ (runDigits (machine, 3), (std::vector<int> { 2, 2, 2 }));
}

TEST (DigitMachineTest, OperationsActOnTheNamedRegisters)
{
    DigitMachine machine;
    // Target 9 is the output instruction. Were the first branch taken by mistake, it would return
    // to 0 over and over and the run would end without a digit.
    machine.load ({
        { load, 3, 0, 0, 12 },            // R3 = 12
        { load, 4, 0, 0, 5 },             // R4 = 5
        { add, 3, 4, 5, 0 },              // R5 = 17
        { subtract, 4, 3, 6, 0 },         // R6 = -7
        { multiply, 3, 4, 7, 0 },         // R7 = 60
        { copy, 6, 0, 8, 0 },             // R8 = -7
        { branchIfNegative, 4, 0, 0, 0 }, // R4 positive: falls through
        { branchIfNegative, 6, 0, 9, 0 }, // R6 negative: skips the next instruction
        { load, 9, 0, 0, 99 },
        { output, 5, 0, 0, 0 }, // digit 0 of 17
    });

    EXPECT_EQ (machine.runToNextOutput(), 7);
    EXPECT_EQ (machine.getRegister (5), DecimalWord::fromInt64 (17));
    EXPECT_EQ (machine.getRegister (6), DecimalWord::fromInt64 (-7));
    EXPECT_EQ (machine.getRegister (7), DecimalWord::fromInt64 (60));
    EXPECT_EQ (machine.getRegister (8), DecimalWord::fromInt64 (-7));
    EXPECT_EQ (machine.getRegister (9), DecimalWord {});
    EXPECT_EQ (machine.getRegister (3), DecimalWord::fromInt64 (12));
}

TEST (DigitMachineTest, LoadClearsRegistersAndRestartsProgram)
{
    DigitMachine machine;
    machine.load (makeReciprocalDigitsProgram (7));
    // After 1, 4, 2, 8, 5 the program is in mid-period: a machine that merely carried on would
    // give 7 next, not the 1 expected after the second load.
    runDigits (machine, 5);

    machine.load (makeReciprocalDigitsProgram (7));

    EXPECT_EQ (machine.getProgramCounter(), 0);
    for (int r = 0; r < DigitMachine::registerCount; ++r)
        EXPECT_EQ (machine.getRegister (r), DecimalWord {}) << "R" << r;
    EXPECT_EQ (runDigits (machine, 3), (std::vector<int> { 1, 4, 2 }));
}

TEST (DigitMachineTest, ProgramKeepsInstructionsUpToItsCapacity)
{
    MachineProgram program;
    for (int i = 0; i < MachineProgram::capacity; ++i)
        EXPECT_TRUE (program.append ({ jump, 0, 0, i, 0 }));

    // Each stored d equals its own position, so the checks below show that the refused instruction
    // neither grew the program nor replaced its last entry.
    EXPECT_FALSE (program.append ({ output, 0, 0, 0, 0 }));
    EXPECT_EQ (program.size(), MachineProgram::capacity);
    EXPECT_EQ (program[MachineProgram::capacity - 1].d, MachineProgram::capacity - 1);
}
