#pragma once

#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <utility>
#include <vector>

/** Parameter changes as a host hands them to process(): one queue per parameter, each with
    (sample offset, normalised value) points. Storage is reserved up front, so filling and reading
    it does not allocate. Owned by the host and never handed over, so the reference counts are
    nominal. */
class Vst3ParameterChanges final : public Steinberg::Vst::IParameterChanges
{
public:
    explicit Vst3ParameterChanges (int maxParameters = 16, int maxPointsPerParameter = 64);

    void clear();
    bool isEmpty() const noexcept { return numQueues == 0; }

    /** Appends a point to the parameter's queue, creating the queue on first use. False when full. */
    bool addPoint (Steinberg::Vst::ParamID id, Steinberg::int32 offset, double value);

    /** The last value given to a parameter, if any. */
    bool lastValue (Steinberg::Vst::ParamID id, double& value) const;

    Steinberg::int32 PLUGIN_API getParameterCount() override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id, Steinberg::int32& index) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    class Queue final : public Steinberg::Vst::IParamValueQueue
    {
    public:
        Steinberg::Vst::ParamID id = 0;
        std::vector<std::pair<Steinberg::int32, double>> points;

        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        Steinberg::int32 PLUGIN_API getPointCount() override { return static_cast<Steinberg::int32> (points.size()); }
        Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& offset, Steinberg::Vst::ParamValue& value) override;
        Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32 offset, Steinberg::Vst::ParamValue value, Steinberg::int32& index) override;

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }
    };

    std::vector<Queue> queues;
    int numQueues = 0;
};

/** Answers a query for @p Interface with @p as; for objects the host owns, which keep no count. */
template <typename Interface>
bool answerVst3Query (const Steinberg::TUID iid, void** object, Interface* as)
{
    if (Steinberg::FUnknownPrivate::iidEqual (iid, Interface::iid))
    {
        *object = as;
        return true;
    }
    return false;
}
