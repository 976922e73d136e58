/*
 * Checks the bytes a processor saves and how it restores them, from exact round trips to partial,
 * out-of-range and damaged states. Tests change parameters by id, save to a memory block or wrap
 * hand-written XML in the same envelope, restore it, and compare raw values and saved bytes.
 * Comparing the bytes as well catches changes in the stored tree that the parameter values alone
 * would not show.
 */
#include "framework/processor/PedalPluginProcessor.h"
#include "support/ProcessorHelpers.h"
#include "support/TestDescriptors.h"

#include <gtest/gtest.h>

namespace
{
// Cuts the text out of the envelope: 4 magic bytes, 4 length bytes, the XML, then a closing zero.
// That makes 9 bytes around the text, so a 20-byte block holds 11 bytes of XML. The block must
// have at least 9 bytes.
juce::String xmlOf (const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8,
                                   static_cast<int> (block.getSize()) - 9);
}

struct StateFixture : testing::Test
{
    PedalPluginProcessor processor { makeSevenParameterDescriptor() };
};
} // namespace

TEST_F (StateFixture, FreshStateHasTheExactEnvelopeAndSortedChildren)
{
    const auto block = saveState (processor);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());

    // Stops here if the block is too short, because the header bytes are indexed directly below.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // Put together byte by byte as little-endian, so the check does not depend on the machine. The
    // top byte is made unsigned first, since shifting it by 24 as an int could reach the sign bit.
    const uint32_t length = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (static_cast<uint32_t> (bytes[7]) << 24);
    EXPECT_EQ (length, block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    // Children are sorted by id and not by parameter index, and values are raw: mode is written as
    // its choice 1.0, not as a fraction.
    EXPECT_EQ (xmlOf (block),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <STATE>"
               "<PARAM id=\"active\" value=\"1.0\"/>"
               "<PARAM id=\"depth\" value=\"0.5\"/>"
               "<PARAM id=\"mix\" value=\"0.5\"/>"
               "<PARAM id=\"mode\" value=\"1.0\"/>"
               "<PARAM id=\"pattern\" value=\"0.5\"/>"
               "<PARAM id=\"rate\" value=\"0.5\"/>"
               "<PARAM id=\"steps\" value=\"2.0\"/>"
               "</STATE>");
}

TEST_F (StateFixture, RoundTripRestoresEveryValueAndSavesTheSameBytes)
{
    // All four values differ from the defaults, so a restore that did nothing would fail. 0.731
    // has no exact float form, so equality also needs enough digits in the text.
    setRaw (processor, "steps", 4.0f);
    setRaw (processor, "rate", 0.731f);
    setRaw (processor, "mode", 0.0f);
    setRaw (processor, "active", 0.0f);
    const auto saved = saveState (processor);

    PedalPluginProcessor other (makeSevenParameterDescriptor());
    other.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    EXPECT_EQ (rawValues (other), rawValues (processor));
    EXPECT_EQ (saveState (other), saved);
}

TEST_F (StateFixture, RootTagInOtherLetterCaseIsAcceptedAndWrittenBackThatWay)
{
    const auto block = stateEnvelope ("<state><PARAM id=\"mix\" value=\"0.25\"/></state>");
    restoreState (processor, block);

    EXPECT_FLOAT_EQ (processor.getValueTreeState().getRawParameterValue ("mix")->load(), 0.25f);
    // The root tag of the restored state is kept and used for the next save.
    EXPECT_TRUE (xmlOf (saveState (processor)).contains ("<state>"));
}

TEST_F (StateFixture, PartialStateChangesOnlyWhatItNames)
{
    // Moved away from its default of 0.5, so that resetting the parameters a state leaves out
    // would be noticed.
    setRaw (processor, "depth", 0.8f);
    const auto before = rawValues (processor);

    const auto block = stateEnvelope ("<STATE><PARAM id=\"rate\" value=\"0.1\"/><PARAM id=\"nonsense\" value=\"3\"/></STATE>");
    restoreState (processor, block);

    auto expected = before;
    expected["rate"] = 0.1f;
    const auto after = rawValues (processor);
    for (const auto& [id, value] : expected)
        EXPECT_FLOAT_EQ (after.at (id), value) << id;

    // The restored children keep their order, unknown ones survive, and the parameters the state
    // left out follow in ascending id order.
    const auto xml = xmlOf (saveState (processor));
    juce::StringArray order;
    // Each round skips past the next id=" and takes the text up to the closing quote. With no
    // further match the remainder is empty, which ends the loop.
    for (auto rest = xml.fromFirstOccurrenceOf ("id=\"", false, false); rest.isNotEmpty();
         rest = rest.fromFirstOccurrenceOf ("id=\"", false, false))
        order.add (rest.upToFirstOccurrenceOf ("\"", false, false));
    EXPECT_EQ (order.joinIntoString (","), "rate,nonsense,active,depth,mix,mode,pattern,steps");
}

TEST_F (StateFixture, OutOfRangeValuesAreClampedAndSnapped)
{
    struct Case
    {
        const char* id;
        const char* text;
        float expected;
    };
    // Each case names a different parameter, so they can share one processor. Values are limited
    // to the range, then snapped to a step: mode 1.4 becomes 1. Text that is no number reads as 0.
    const Case cases[] = {
        { "steps", "7", 4.0f }, // five choices: the last one
        { "rate", "1.5", 1.0f },
        { "depth", "-3", 0.0f },
        { "mode", "1.4", 1.0f },
        { "pattern", "not a number", 0.0f },
    };

    for (const auto& c : cases)
    {
        const auto block = stateEnvelope (juce::String ("<STATE><PARAM id=\"") + c.id + "\" value=\"" + c.text + "\"/></STATE>");
        restoreState (processor, block);
        EXPECT_FLOAT_EQ (processor.getValueTreeState().getRawParameterValue (c.id)->load(), c.expected) << c.id << "=" << c.text;
    }
}

TEST_F (StateFixture, DamagedOrForeignBlocksChangeNothing)
{
    // Differs from both the default 0.5 and the 0.1 in the test blocks, so a block wrongly
    // accepted, or a reset to defaults, would show.
    setRaw (processor, "mix", 0.9f);
    const auto before = rawValues (processor);
    const auto beforeBytes = saveState (processor);

    const auto good = stateEnvelope ("<STATE><PARAM id=\"mix\" value=\"0.1\"/></STATE>");
    // Both helpers change one 32-bit word in a copy of the good block: word 0 is the magic, word 1
    // the length. The swap keeps the bytes little-endian on any machine.
    auto withMagic = [&] (uint32_t magic) { auto b = good; static_cast<uint32_t*> (b.getData())[0] = juce::ByteOrder::swapIfBigEndian (magic); return b; };
    auto withLength = [&] (int32_t length) { auto b = good; static_cast<int32_t*> (b.getData())[1] = static_cast<int32_t> (juce::ByteOrder::swapIfBigEndian (static_cast<uint32_t> (length))); return b; };

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
    };
    // The eight-byte block is a complete header with neither text nor closing zero. The foreign
    // root is well-formed and names a real parameter, so only its tag can get it refused.
    const Case cases[] = {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock (good.getData(), 8) },
        { "wrong magic", withMagic (0x12345678) },
        { "zero length", withLength (0) },
        { "negative length", withLength (-5) },
        { "broken xml", stateEnvelope ("<STATE><PARAM id=\"mix\" value=\"0.1\"") },
        { "foreign root", stateEnvelope ("<OTHERPLUGIN><PARAM id=\"mix\" value=\"0.1\"/></OTHERPLUGIN>") },
        { "not xml", stateEnvelope ("hello") },
        { "random bytes", juce::MemoryBlock ("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b", 11) },
    };

    for (const auto& c : cases)
    {
        processor.setStateInformation (c.block.getData(), static_cast<int> (c.block.getSize()));
        EXPECT_EQ (rawValues (processor), before) << c.what;
        EXPECT_EQ (saveState (processor), beforeBytes) << c.what;
    }
}

TEST_F (StateFixture, LengthLongerThanTheDataIsCutToTheData)
{
    auto block = stateEnvelope ("<STATE><PARAM id=\"mix\" value=\"0.125\"/></STATE>");
    // Claims 100000 bytes of text in a far shorter block. Reading has to stop at the end of the
    // data, where the whole XML is still found.
    static_cast<uint32_t*> (block.getData())[1] = juce::ByteOrder::swapIfBigEndian (100000u);
    restoreState (processor, block);
    EXPECT_FLOAT_EQ (processor.getValueTreeState().getRawParameterValue ("mix")->load(), 0.125f);
}
