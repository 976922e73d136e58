// What the controller tells the host while the host loads a state. Some hosts hold their own locks
// for the whole load and wait on them when called back (Ardour 7.3 freezes so), so the controller
// must tell the host nothing until the load has returned, and then tell it that the values changed.

#include "Vst3Instance.h"

#include "FactoryPresetFiles.h"
#include "VstPresetFile.h"
#include "framework/processor/PedalPluginProcessor.h"
#include "pedals/tessary/TessaryPresets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace Steinberg;

namespace
{
/** Counts what the controller tells the host, and what of it arrives while the host is inside a
    state call. */
class RecordingHandler final : public Vst::IComponentHandler
{
public:
    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return record(); }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return record(); }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return record(); }

    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        restartFlags |= flags;
        ++restarts;
        return record();
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        if (FUnknownPrivate::iidEqual (iid, Vst::IComponentHandler::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        {
            *object = static_cast<Vst::IComponentHandler*> (this);
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    std::atomic<bool> hostInsideStateCall { false };
    std::atomic<int> callsInsideStateCalls { 0 }, restarts { 0 };
    std::atomic<int32> restartFlags { 0 };

private:
    tresult record()
    {
        if (hostInsideStateCall)
            ++callsInsideStateCalls;
        return kResultOk;
    }
};

/** Loads a component state as Ardour loads a preset: into the component, then the controller. */
void loadAsArdourDoes (Instance& instance, RecordingHandler& handler, const juce::MemoryBlock& state)
{
    auto stream = streamOf (state.getData(), state.getSize());
    handler.hostInsideStateCall = true;
    instance.getComponent().setState (stream.get());
    stream->seek (0, IBStream::kIBSeekSet, nullptr);
    instance.getController().setComponentState (stream.get());
    handler.hostInsideStateCall = false;
}

bool waitFor (const std::atomic<int>& counter, int atLeast)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    while (counter < atLeast && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    return counter >= atLeast;
}
} // namespace

TEST (Vst3StateNotifications, LoadingEveryFactoryPresetTellsTheHostOnlyAfterTheLoadReturned)
{
    Instance instance;
    ASSERT_TRUE (instance.isComplete());
    RecordingHandler handler;
    instance.getController().setComponentHandler (&handler);
    std::unique_ptr<juce::AudioProcessor> reference (createPluginFilter());

    for (const auto& preset : tessaryFactoryPresets())
    {
        juce::String problem;
        const auto contents = vstPresetFile::read (factoryPresetFiles::vst3PresetFor (preset), {}, problem);
        ASSERT_TRUE (contents.has_value()) << preset.name << ": " << problem;

        const auto restartsBefore = handler.restarts.load();
        handler.restartFlags = 0;
        loadAsArdourDoes (instance, handler, contents->componentState);

        EXPECT_EQ (handler.callsInsideStateCalls, 0) << preset.name;
        ASSERT_TRUE (waitFor (handler.restarts, restartsBefore + 1)) << preset.name << ": the host never learnt of the new values";
        EXPECT_NE (handler.restartFlags & Vst::kParamValuesChanged, 0) << preset.name;

        const auto raw = preset.settings()->byIndex();
        for (const auto& entry : tessaryParameterTable)
        {
            const auto i = indexOf (entry.parameter);
            const auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (reference->getParameters()[i]);
            EXPECT_NEAR (instance.getController().getParamNormalized (productVst3::parameterIdFor (entry.id)),
                         parameter->convertTo0to1 (raw[static_cast<size_t> (i)]), 1.0e-6)
                << preset.name << ": " << entry.id;
        }
    }

    instance.getController().setComponentHandler (nullptr);
}
