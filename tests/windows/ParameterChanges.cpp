/*
 * Holds the parameter changes handed to a plug-in for a block, with one queue of points per
 * parameter ID. add() finds or creates the queue through addParameterData, the same call a plug-in
 * can make through the interface, and then appends the point. The container owns its queues; the
 * pointers it gives out are borrowed.
 */
#include "ParameterChanges.h"

#include <utility>

using namespace Steinberg;

class ParameterChanges::Queue final : public Vst::IParamValueQueue
{
public:
    explicit Queue (Vst::ParamID idToUse) : id (idToUse) {}

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return static_cast<int32> (points.size()); }

    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value) override
    {
        // A bad index leaves both output arguments unchanged.
        if (index < 0 || index >= getPointCount())
            return kResultFalse;

        sampleOffset = points[static_cast<size_t> (index)].first;
        value = points[static_cast<size_t> (index)].second;
        return kResultTrue;
    }

    // Appends in the order of the calls without sorting by offset, so the caller adds points in
    // ascending time. The index returned is the position of the new point.
    tresult PLUGIN_API addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index) override
    {
        index = getPointCount();
        points.emplace_back (sampleOffset, value);
        return kResultTrue;
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        if (FUnknownPrivate::iidEqual (iid, Vst::IParamValueQueue::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        {
            *object = this;
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }

    // Constant counts: the container decides how long a queue lives, and a release() from the
    // plug-in must not delete it.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    Vst::ParamID id;
    std::vector<std::pair<int32, Vst::ParamValue>> points;
};

// Defined here, where Queue is a complete type, as destroying the owned queues requires.
ParameterChanges::ParameterChanges() = default;
ParameterChanges::~ParameterChanges() = default;

void ParameterChanges::add (Vst::ParamID id, int32 sampleOffset, Vst::ParamValue value)
{
    int32 index = 0;
    if (auto* queue = addParameterData (id, index))
        queue->addPoint (sampleOffset, value, index);
}

int32 PLUGIN_API ParameterChanges::getParameterCount()
{
    return static_cast<int32> (queues.size());
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData (int32 index)
{
    return index >= 0 && index < getParameterCount() ? queues[static_cast<size_t> (index)].get() : nullptr;
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData (const Vst::ParamID& id, int32& index)
{
    // Searching first keeps one queue per ID: adding 5, 7, 5 gives two queues, and the third call
    // returns index 0.
    for (size_t i = 0; i < queues.size(); ++i)
    {
        if (queues[i]->getParameterId() == id)
        {
            index = static_cast<int32> (i);
            return queues[i].get();
        }
    }

    index = getParameterCount();
    // Each queue is a separate allocation, so pointers given out earlier stay valid when the
    // vector grows.
    queues.push_back (std::make_unique<Queue> (id));
    return queues.back().get();
}

tresult PLUGIN_API ParameterChanges::queryInterface (const TUID iid, void** object)
{
    if (FUnknownPrivate::iidEqual (iid, Vst::IParameterChanges::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
    {
        *object = this;
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}
