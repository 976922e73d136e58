// Saved state under stress: whatever settings an instance holds, its own saved state restores to
// the same values and saves again to the same bytes; damaged or hostile states leave every
// parameter a number inside its range.

#include "HostScenario.h"

#include "framework/processor/PedalPluginProcessor.h"
#include "pedals/tessary/TessaryDescriptor.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

using namespace reliability;

namespace
{
/** JUCE's envelope around XML text, as the processor writes it. */
juce::MemoryBlock envelope (const juce::String& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), block);
    return block;
}

/** Every raw value a number inside its parameter's range, and on its steps. */
void expectLegalValues (PedalPluginProcessor& processor)
{
    for (const auto& spec : processor.getDescriptor().parameters)
    {
        auto* parameter = processor.getValueTreeState().getParameter (spec.id);
        const auto raw = processor.getValueTreeState().getRawParameterValue (spec.id)->load();
        const auto& range = processor.getValueTreeState().getParameterRange (spec.id);
        EXPECT_TRUE (std::isfinite (raw)) << spec.id;
        EXPECT_GE (raw, range.start) << spec.id;
        EXPECT_LE (raw, range.end) << spec.id;
        EXPECT_EQ (raw, range.snapToLegalValue (raw)) << spec.id;
        EXPECT_TRUE (std::isfinite (parameter->getValue())) << spec.id;
    }
}
} // namespace

TEST (StateRobustness, OwnStatesRestoreToTheSameValuesAndTheSameBytes)
{
    Dice dice (17);

    for (int round = 0; round < 300; ++round)
    {
        PedalPluginProcessor source (createTessaryDescriptor());
        for (auto* parameter : source.getParameters())
            if (dice.oneIn (2))
                parameter->setValueNotifyingHost (dice.unit());

        const auto saved = saveState (source);
        PedalPluginProcessor copy (createTessaryDescriptor());
        restoreState (copy, saved);

        EXPECT_EQ (rawValues (copy), rawValues (source)) << "round " << round;
        EXPECT_EQ (saveState (copy), saved) << "round " << round;

        // Restoring the same state on top of itself changes nothing either.
        restoreState (copy, saved);
        EXPECT_EQ (saveState (copy), saved) << "round " << round;
    }
}

namespace
{
struct HostileState
{
    const char* name;
    const char* xml;
};

void PrintTo (const HostileState& s, std::ostream* os) { *os << s.name; }

const HostileState hostileStates[] = {
    { "NotANumber", R"(<STATE><PARAM id="rate" value="nan"/><PARAM id="steps" value="NaN"/><PARAM id="active" value="nan"/></STATE>)" },
    { "NotANumberInAnotherElement", R"(<STATE><PARAM id="rate" value="0.2"/><OTHER id="rate" value="nan"/></STATE>)" },
    { "Infinities", R"(<STATE><PARAM id="rate" value="inf"/><PARAM id="depth" value="-inf"/><PARAM id="mode" value="1e999"/></STATE>)" },
    { "OutOfRange", R"(<STATE><PARAM id="steps" value="-3"/><PARAM id="mix" value="7.5"/><PARAM id="mode" value="1e30"/></STATE>)" },
    { "Words", R"(<STATE><PARAM id="rate" value="fast"/><PARAM id="depth" value=""/><PARAM id="pattern"/></STATE>)" },
    { "DuplicateIds", R"(<STATE><PARAM id="rate" value="0.1"/><PARAM id="rate" value="0.9"/></STATE>)" },
    { "DuplicateAttributes", R"(<STATE><PARAM id="pattern" value="steps" value="0.9"/><PARAM id="mix" id="rate" value="0.3"/></STATE>)" },
    { "ForeignChildren", R"(<STATE extra="1"><OTHER id="rate" value="0.3"/><PARAM id="unknown" value="2"/><PARAM value="0.4"/></STATE>)" },
    { "NestedChildren", R"(<STATE><PARAM id="mix" value="0.2"><PARAM id="mix" value="0.8"/></PARAM>text</STATE>)" },
    { "OtherLetterCase", R"(<state><PARAM id="depth" value="0.25"/></state>)" },
    { "LongExponents", R"(<STATE><PARAM id="rate" value="1e2147483648"/><PARAM id="depth" value="1E-99999999999999999999"/></STATE>)" },
};

class HostileStates : public testing::TestWithParam<HostileState>
{};
} // namespace

TEST_P (HostileStates, LeaveLegalValuesAndRoundTripExactly)
{
    PedalPluginProcessor processor (createTessaryDescriptor());
    restoreState (processor, envelope (GetParam().xml));
    expectLegalValues (processor);

    // What the instance saves now is its own state: it restores to the same values and bytes.
    const auto saved = saveState (processor);
    PedalPluginProcessor copy (createTessaryDescriptor());
    restoreState (copy, saved);
    EXPECT_EQ (rawValues (copy), rawValues (processor));
    EXPECT_EQ (saveState (copy), saved);

    // And the audio is sane.
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    Dice dice (1);
    BlockCheck output;
    for (int block = 0; block < 20; ++block)
    {
        fillNoise (buffer, 2, 512, dice);
        processor.processBlock (buffer, midi);
        output.add (buffer, 2, 512);
    }
    EXPECT_TRUE (output.sane()) << output.peak;
}

INSTANTIATE_TEST_SUITE_P (StateRobustness, HostileStates, testing::ValuesIn (hostileStates),
                          [] (const auto& info) { return std::string (info.param.name); });

// Blocks cut short, overlong length fields and bytes of every value in the envelope: nothing
// crashes and the values stay legal.
TEST (StateRobustness, TruncatedAndCorruptedBlocksLeaveLegalValues)
{
    PedalPluginProcessor source (createTessaryDescriptor());
    source.getParameters()[1]->setValueNotifyingHost (0.2f);
    const auto saved = saveState (source);
    Dice dice (23);

    for (size_t length = 0; length <= saved.getSize(); length += 1 + length / 16)
    {
        PedalPluginProcessor processor (createTessaryDescriptor());
        processor.setStateInformation (saved.getData(), static_cast<int> (length));
        expectLegalValues (processor);
    }

    for (int round = 0; round < 200; ++round)
    {
        auto damaged = saved;
        for (int n = 1 + dice.below (8); n > 0; --n)
            damaged[static_cast<int> (dice.below (static_cast<int> (damaged.getSize())))] = static_cast<char> (dice.below (256));

        PedalPluginProcessor processor (createTessaryDescriptor());
        restoreState (processor, damaged);
        expectLegalValues (processor);
    }
}

// JUCE's number reader counts an exponent's digits in an int: past nine digits it would
// read a wrapped exponent (0.5e4294967296 as 0.5). Exponents of any length read as the number they
// mean, and the usual ones, leading zeros and all, as before.
TEST (StateRobustness, LongExponentsReadAsTheNumberTheyMean)
{
    const struct
    {
        const char* text;
        float depth;
    } cases[] = {
        { "0.5e4294967296", 1.0f }, // infinity, at the top of the range
        { "0.5e-4294967296", 0.0f },
        { "0.5E+99999999999999999999", 1.0f },
        { "-0.5e-12345678901234567890", 0.0f },
        { "0.0e4294967296", 0.0f },
        { "2.5e-00001", 0.25f },
        { " 0.5e00000000000000000000000000", 0.5f },
        { "25e-2", 0.25f },
    };

    for (const auto& c : cases)
    {
        PedalPluginProcessor processor (createTessaryDescriptor());
        restoreState (processor, envelope (juce::String (R"(<STATE><PARAM id="depth" value=")") + c.text + "\"/></STATE>"));
        EXPECT_FLOAT_EQ (processor.getValueTreeState().getRawParameterValue ("depth")->load(), c.depth) << c.text;
        expectLegalValues (processor);
    }
}

// A host can hand a parameter a value that is not a number (the adapter passes it on as it is).
// The state saved then holds 0 for it, restores to legal values and saves again to the same bytes.
TEST (StateRobustness, ValuesThatAreNotNumbersFromTheHostSaveAsZero)
{
    PedalPluginProcessor processor (createTessaryDescriptor());
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());

    const auto saved = saveState (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
    ASSERT_NE (xml, nullptr);
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        EXPECT_TRUE (std::isfinite (param->getDoubleAttribute ("value"))) << param->getStringAttribute ("id");

    restoreState (processor, saved);
    expectLegalValues (processor);
    EXPECT_EQ (saveState (processor), saved);
}

// Text JUCE's XML reader cannot take is no state the processor wrote. It is ignored, and
// it is not parsed at all: the reader would run past the end of malformed UTF-8 (AddressSanitizer
// builds see that read), write overlong forms back malformed, and loop for ever on a processing
// instruction followed by text inside an element.
TEST (StateRobustness, TextTheXmlReaderCannotTakeIsIgnored)
{
    const std::string texts[] = {
        "<STATE extra=\"1\"><OTHER \xff\xff\xff\xff\xff\xff\xff\xff id=\"rate\" value=\"0.3\"/></STATE>",
        "<STATE><PARAM id=\"rate\" value=\"0.3\xf4\"/></STATE>",
        "<STATE><PARAM id=\"r\xc3\" value=\"0.3\"/></STATE>",
        "<STATE><PARAM id=\"rate\" value=\"0.3\"/></STATE>\xe2\x82",
        "<STATE><PARAM id=\"rate\" value=\"0.3\"/><PAR\xc0\xb2 value=\"0.4\"/></STATE>", // overlong "2"
        "<STATE><PARAM id=\"rate\" value=\"0.3\"/><X\xed\xa0\x80/></STATE>",             // a surrogate
        "<STATE><PARAM id=\"rate\" value=\"0.3\"/><R><?"
        "?>T</R></STATE>",
        "<?xml version=\"1.0\"?> <STATE><PARAM id=\"rate\" value=\"0.3\"/><?x?>T</STATE>",
    };

    for (const auto& text : texts)
    {
        PedalPluginProcessor processor (createTessaryDescriptor());
        const auto before = saveState (processor);
        restoreState (processor, stateEnvelope (text.data(), text.size()));
        EXPECT_EQ (saveState (processor), before) << text;
    }
}
