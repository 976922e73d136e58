#pragma once

#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <memory>
#include <vector>

/** The parameter changes a host passes with one processing call: for each parameter a queue of
    (sample offset, normalised value) points. Owned by the host and never handed over, so the
    reference counts are nominal. */
class ParameterChanges final : public Steinberg::Vst::IParameterChanges
{
public:
    ParameterChanges();
    ~ParameterChanges();

    /** Adds a change of one parameter at the given sample of the block. */
    void add (Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value);
    bool isEmpty() const noexcept { return queues.empty(); }

    Steinberg::int32 PLUGIN_API getParameterCount() override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id, Steinberg::int32& index) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    class Queue;
    std::vector<std::unique_ptr<Queue>> queues;
};
