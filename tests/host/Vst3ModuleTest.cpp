// Loads the built Ferrolume.vst3 the way a VST3 host does and checks what a host sees: the
// factory, the classes and their IDs, buses, parameters, processing and saved state.

#include "Vst3Instance.h"

#include "framework/processor/PedalPluginProcessor.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <public.sdk/source/common/memorystream.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace Steinberg;

namespace
{
// Narrows each 16-bit unit to one char, which keeps ASCII text intact but not other characters.
// The input must end in a zero unit, as that alone stops the loop.
std::string text (const char16* s)
{
    std::string result;
    for (; *s != 0; ++s)
        result += static_cast<char> (*s);
    return result;
}

std::string classIdString (const TUID cid)
{
    // An ID prints as 32 hex digits, and the 33rd char holds the terminator.
    char8 buffer[33] {};
    FUID::fromTUID (cid).toString (buffer);
    return buffer;
}

class Vst3ModuleTest : public testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
    // factory without checking for a failed load.
    void SetUp() override { ASSERT_TRUE (productModule().isLoaded()) << productModule().getError(); }
};

// Builds the expected state from a processor linked into the test rather than from the loaded
// module, so the two can be compared byte for byte.
juce::MemoryBlock processorState (std::initializer_list<std::pair<const char*, float>> rawValues)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    auto& pedal = dynamic_cast<PedalPluginProcessor&> (*processor);
    for (const auto& [id, raw] : rawValues)
    {
        // The ids must exist in the value tree, since the result is used unchecked.
        // setValueNotifyingHost takes a 0 to 1 value, hence the conversion from the raw one.
        auto* param = pedal.getValueTreeState().getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (raw));
    }
    juce::MemoryBlock block;
    processor->getStateInformation (block);
    return block;
}
} // namespace

TEST_F (Vst3ModuleTest, ExportsOnlyTheVst3EntryPoints)
{
    EXPECT_NE (productModule().findSymbol ("GetPluginFactory"), nullptr);
    EXPECT_NE (productModule().findSymbol ("ModuleEntry"), nullptr);
    EXPECT_NE (productModule().findSymbol ("ModuleExit"), nullptr);
    // A lookup through the module's handle does not search the test program, so the
    // createPluginFilter linked in here cannot be found by mistake.
    EXPECT_EQ (productModule().findSymbol ("JuceGetPluginFactory"), nullptr);
    EXPECT_EQ (productModule().findSymbol ("createPluginFilter"), nullptr);
}

TEST_F (Vst3ModuleTest, FactoryInfoNamesTheVendorOnly)
{
    Vst3Ptr<IPluginFactory> factory (productModule().createFactory());
    PFactoryInfo info;
    // Filling the struct with non-zero bytes first exposes any byte the factory leaves unwritten.
    // Starting from zeros would let the padding checks below pass by themselves.
    std::memset (&info, 0x55, sizeof (info));
    ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);

    // This text has 8 letters, so the padding check at vendor + 8 starts on its terminator.
    EXPECT_STREQ (info.vendor, "Quorvane");
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    EXPECT_EQ (info.flags, 16);
    // The fixed-size fields are zero-filled after the text.
    EXPECT_TRUE (std::all_of (info.vendor + 8, info.vendor + PFactoryInfo::kNameSize, [] (char c) { return c == 0; }));
    // An empty text means the whole field must be zero, so these checks start at the first byte.
    EXPECT_TRUE (std::all_of (info.url, info.url + PFactoryInfo::kURLSize, [] (char c) { return c == 0; }));
    EXPECT_TRUE (std::all_of (info.email, info.email + PFactoryInfo::kEmailSize, [] (char c) { return c == 0; }));
}

TEST_F (Vst3ModuleTest, ListsThreeClassesInOrder)
{
    Vst3Ptr<IPluginFactory> factory (productModule().createFactory());
    // The newer interfaces are asked of the same factory object, so the three descriptions
    // compared below come from one source.
    auto factory2 = queryVst3<IPluginFactory2> (factory.get());
    auto factory3 = queryVst3<IPluginFactory3> (factory.get());
    ASSERT_NE (factory2, nullptr);
    ASSERT_NE (factory3, nullptr);
    ASSERT_EQ (factory->countClasses(), 3);

    struct Expected
    {
        const char* cid;
        const char* category;
        const char* subCategories;
    };
    const Expected expected[] = {
        { productVst3::componentClass, "Audio Module Class", "Fx|Modulation" },
        { productVst3::controllerClass, "Component Controller Class", "Fx|Modulation" },
        { productVst3::compatibilityClass, "Plugin Compatibility Class", "" },
    };

    // The index picks the expected row, so a class listed in another position fails too. Each
    // class is read in its three forms, which must agree on ID, category and name.
    for (int32 i = 0; i < 3; ++i)
    {
        const auto& e = expected[i];
        PClassInfo2 info2 {};
        ASSERT_EQ (factory2->getClassInfo2 (i, &info2), kResultOk);
        EXPECT_EQ (classIdString (info2.cid), e.cid) << i;
        EXPECT_EQ (info2.cardinality, PClassInfo::kManyInstances);
        EXPECT_STREQ (info2.category, e.category);
        EXPECT_STREQ (info2.name, "Ferrolume");
        EXPECT_EQ (info2.classFlags, 0u);
        EXPECT_STREQ (info2.subCategories, e.subCategories);
        EXPECT_STREQ (info2.vendor, "Quorvane");
        EXPECT_STREQ (info2.version, "0.3.0");
        EXPECT_STREQ (info2.sdkVersion, "VST 3.7.12");

        PClassInfo info {};
        ASSERT_EQ (factory->getClassInfo (i, &info), kResultOk);
        EXPECT_EQ (classIdString (info.cid), e.cid);
        EXPECT_STREQ (info.category, e.category);
        EXPECT_STREQ (info.name, "Ferrolume");

        PClassInfoW infoW {};
        ASSERT_EQ (factory3->getClassInfoUnicode (i, &infoW), kResultOk);
        EXPECT_EQ (classIdString (infoW.cid), e.cid);
        EXPECT_STREQ (infoW.category, e.category);
        EXPECT_EQ (text (infoW.name), "Ferrolume");
        EXPECT_EQ (text (infoW.vendor), "Quorvane");
        EXPECT_EQ (text (infoW.version), "0.3.0");
        EXPECT_EQ (text (infoW.sdkVersion), "VST 3.7.12");
        EXPECT_STREQ (infoW.subCategories, e.subCategories);
    }

    // Valid indices are 0 to 2, so 3 is the first one the factory has to refuse.
    PClassInfo beyond {};
    EXPECT_NE (factory->getClassInfo (3, &beyond), kResultOk);
}

TEST_F (Vst3ModuleTest, EveryCallGivesAFreshFactoryWithEqualInformation)
{
    Vst3Ptr<IPluginFactory> first (productModule().createFactory());
    Vst3Ptr<IPluginFactory> second (productModule().createFactory());
    // Both factories are alive here, so different addresses prove different objects. Had the first
    // been released already, its memory could have been reused for the second.
    ASSERT_NE (first.get(), second.get());

    PFactoryInfo a {}, b {};
    first->getFactoryInfo (&a);
    second->getFactoryInfo (&b);
    // Comparing raw bytes also covers what follows each text's terminator. Both structs start
    // zeroed, so bytes that neither call writes still match.
    EXPECT_EQ (std::memcmp (&a, &b, sizeof (a)), 0);

    for (int32 i = 0; i < 3; ++i)
    {
        PClassInfo x {}, y {};
        first->getClassInfo (i, &x);
        second->getClassInfo (i, &y);
        EXPECT_EQ (std::memcmp (&x, &y, sizeof (x)), 0);
    }

    // A factory starts with one reference, which the host owns.
    first->addRef();
    // The count goes from 1 to 2 and back to 1, which reveals the starting value while first keeps
    // its own reference.
    EXPECT_EQ (first->release(), 1u);
}

namespace hostview
{
// Declared from its published description; at namespace scope so that calls through it stay virtual.
class IPluginCompatibility : public FUnknown
{
public:
    // The call goes through the virtual table, so this method must stay the first one after those
    // of FUnknown to land in the module's matching slot.
    virtual tresult PLUGIN_API getCompatibilityJSON (IBStream* stream) = 0;
};
} // namespace hostview

TEST_F (Vst3ModuleTest, CompatibilityObjectWritesAnEmptyArray)
{
    using hostview::IPluginCompatibility;
    // The interface is declared by hand above and carries no iid, so its ID is spelled out here.
    const TUID compatibilityIid = INLINE_UID (0x4AFD4B6A, 0x35D7C240, 0xA5C31414, 0xFB7D15E6);

    Vst3Ptr<IPluginFactory> factory (productModule().createFactory());
    TUID cid;
    void* object = nullptr;
    ASSERT_EQ (factory->createInstance (tuidFromString (productVst3::compatibilityClass, cid), compatibilityIid, &object), kResultOk);
    ASSERT_NE (object, nullptr);
    // The cast from void* is valid because createInstance was asked for this very interface and
    // returns a pointer to it.
    auto* compatibility = static_cast<IPluginCompatibility*> (object);

    auto* stream = new MemoryStream();
    EXPECT_EQ (compatibility->getCompatibilityJSON (stream), kResultOk);
    // The length is passed explicitly because the stream holds plain bytes with no promised
    // terminator.
    EXPECT_EQ (std::string (stream->getData(), static_cast<size_t> (stream->getSize())), "[]");
    // Both objects are held by raw pointers, so each needs its own release.
    stream->release();
    compatibility->release();
}

TEST_F (Vst3ModuleTest, ComponentHasOneStereoBusEachWayAndNoEvents)
{
    Instance instance;
    ASSERT_TRUE (instance.isComplete());
    auto& c = instance.getComponent();

    EXPECT_EQ (c.getBusCount (Vst::kAudio, Vst::kInput), 1);
    EXPECT_EQ (c.getBusCount (Vst::kAudio, Vst::kOutput), 1);
    EXPECT_EQ (c.getBusCount (Vst::kEvent, Vst::kInput), 0);
    EXPECT_EQ (c.getBusCount (Vst::kEvent, Vst::kOutput), 0);

    for (auto [direction, name] : { std::pair { Vst::kInput, "Input" }, std::pair { Vst::kOutput, "Output" } })
    {
        Vst::BusInfo info {};
        ASSERT_EQ (c.getBusInfo (Vst::kAudio, direction, 0, info), kResultOk);
        EXPECT_EQ (info.channelCount, 2);
        EXPECT_EQ (text (info.name), name);
    }

    // A host uses this ID to create the controller that belongs to the component, so it must equal
    // the one the factory lists.
    TUID controllerId;
    c.getControllerClassId (controllerId);
    EXPECT_EQ (classIdString (controllerId), productVst3::controllerClass);
}

TEST_F (Vst3ModuleTest, ControllerReportsTheNineParameters)
{
    Instance instance;
    ASSERT_TRUE (instance.isComplete());
    auto& controller = instance.getController();
    ASSERT_EQ (controller.getParameterCount(), 9);

    // Parameters are compared by position, so a changed order fails even when the set is the same.
    for (int32 i = 0; i < 9; ++i)
    {
        const auto& e = productVst3::expectedParameters[i];
        Vst::ParameterInfo info {};
        ASSERT_EQ (controller.getParameterInfo (i, info), kResultOk);
        EXPECT_EQ (info.id, e.vstId()) << e.title;
        EXPECT_EQ (text (info.title), e.title);
        // The short title is the first 8 characters of the title; a shorter title stays whole.
        EXPECT_EQ (text (info.shortTitle), std::string (e.title).substr (0, 8));
        EXPECT_EQ (text (info.units), "");
        EXPECT_EQ (info.stepCount, e.stepCount) << e.title;
        EXPECT_DOUBLE_EQ (info.defaultNormalizedValue, e.defaultValue) << e.title;
        EXPECT_EQ (info.flags, e.flags) << e.title;
    }
}

TEST_F (Vst3ModuleTest, ProcessesAudioExactlyLikeTheProcessorItself)
{
    constexpr int32 blockSize = 512;
    constexpr double sampleRate = 44100.0;

    Instance instance;
    ASSERT_TRUE (instance.startProcessing (sampleRate, blockSize));

    // The reference processor gets the same rate and block size as the module's instance. Both
    // must see the same blocks in the same order, because a processor may carry state from one
    // block to the next.
    std::unique_ptr<juce::AudioProcessor> reference (createPluginFilter());
    reference->prepareToPlay (sampleRate, blockSize);
    juce::MidiBuffer midi;
    // The fixed seed repeats the same noise on every run, so a failure can be reproduced.
    juce::Random random (5);

    // 20 blocks of 512 samples make 10240 samples, about 0.23 s at 44100 Hz.
    for (int block = 0; block < 20; ++block)
    {
        juce::AudioBuffer<float> input (2, blockSize);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                input.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

        juce::AudioBuffer<float> output (2, blockSize);
        ASSERT_EQ (instance.process (input.getArrayOfWritePointers(), 2, output.getArrayOfWritePointers(), 2, blockSize), kResultOk);

        // processBlock overwrites its buffer, so it works on a copy. The copy is taken after the
        // module has run and therefore relies on input being unchanged by it.
        auto expected = input;
        reference->processBlock (expected, midi);
        // The match is bit for bit with no tolerance, so even 0.0 against -0.0 would fail.
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_EQ (std::memcmp (output.getReadPointer (ch), expected.getReadPointer (ch), sizeof (float) * blockSize), 0)
                << "block " << block << " channel " << ch;
    }
}

TEST_F (Vst3ModuleTest, StateHoldsTheProcessorBlockThenThePrivateTrailerAndRestores)
{
    // These are raw values, while the list at the end of the test is normalised: steps 4 reads
    // back as 1.0 and mode 2 as 1.0. mix is not set here and is expected at 0.5.
    const auto pedalState = processorState ({ { "steps", 4.0f }, { "rate", 0.25f }, { "mode", 2.0f }, { "active", 0.0f } });

    Instance first;
    // The bare processor block has no trailer yet, and restoring it must succeed all the same.
    ASSERT_EQ (first.restoreState (pedalState.getData(), pedalState.getSize()), kResultOk);
    const auto saved = first.saveState();

    // This has to stop the test on failure, because the next two steps read pedalState.getSize()
    // bytes into saved.
    ASSERT_GT (saved.size(), pedalState.getSize());
    EXPECT_EQ (std::memcmp (saved.data(), pedalState.getData(), pedalState.getSize()), 0);
    const std::string trailer (saved.begin() + static_cast<long> (pedalState.getSize()), saved.end());
    EXPECT_NE (trailer.find ("JUCEPrivateData"), std::string::npos);

    Instance second;
    ASSERT_EQ (second.restoreState (saved.data(), saved.size()), kResultOk);
    // Saving again after a restore must give identical bytes, trailer included.
    EXPECT_EQ (second.saveState(), saved);

    const std::pair<const char*, double> normalised[] = { { "steps", 1.0 }, { "rate", 0.25 }, { "mode", 1.0 }, { "active", 0.0 }, { "mix", 0.5 } };
    for (const auto& [id, value] : normalised)
    {
        // Reading from the controller shows that the restored values reached it as well as the
        // component.
        EXPECT_NEAR (second.getController().getParamNormalized (productVst3::parameterIdFor (id)), value, 1e-6) << id;
    }
}
