/*
 * Collects parameter points in a pool of queues sized once by the constructor, of which the first
 * numQueues are in use. addPoint finds or claims a queue through addParameterData, then appends to
 * it. The reading methods look only at queues in use, and clear() frees the slots for other ids
 * while keeping their storage.
 */
#include "host/Vst3ParameterChanges.h"

using namespace Steinberg;

Vst3ParameterChanges::Vst3ParameterChanges (int maxParameters, int maxPointsPerParameter)
    : queues (static_cast<size_t> (maxParameters))
{
    // The reserved capacity is also the limit that Queue::addPoint tests against.
    for (auto& queue : queues)
        queue.points.reserve (static_cast<size_t> (maxPointsPerParameter));
}

void Vst3ParameterChanges::clear()
{
    // Clearing a vector keeps its capacity, so refilling does not allocate.
    for (int i = 0; i < numQueues; ++i)
        queues[static_cast<size_t> (i)].points.clear();
    numQueues = 0;
}

bool Vst3ParameterChanges::addPoint (Vst::ParamID id, int32 offset, double value)
{
    int32 index = 0;
    auto* queue = addParameterData (id, index);
    int32 pointIndex = 0;
    return queue != nullptr && queue->addPoint (offset, value, pointIndex) == kResultOk;
}

// Last means last added, not latest in time: after (100, 0.2) and (50, 0.7) the result is 0.7.
// value is untouched when the result is false.
bool Vst3ParameterChanges::lastValue (Vst::ParamID id, double& value) const
{
    for (int i = 0; i < numQueues; ++i)
    {
        const auto& queue = queues[static_cast<size_t> (i)];
        if (queue.id == id && ! queue.points.empty())
        {
            value = queue.points.back().second;
            return true;
        }
    }
    return false;
}

int32 PLUGIN_API Vst3ParameterChanges::getParameterCount()
{
    return numQueues;
}

Vst::IParamValueQueue* PLUGIN_API Vst3ParameterChanges::getParameterData (int32 index)
{
    return index >= 0 && index < numQueues ? &queues[static_cast<size_t> (index)] : nullptr;
}

Vst::IParamValueQueue* PLUGIN_API Vst3ParameterChanges::addParameterData (const Vst::ParamID& id, int32& index)
{
    for (int i = 0; i < numQueues; ++i)
    {
        if (queues[static_cast<size_t> (i)].id == id)
        {
            index = i;
            return &queues[static_cast<size_t> (i)];
        }
    }

    // A full pool refuses new ids, while ids that already have a queue were found above.
    if (numQueues == static_cast<int> (queues.size()))
        return nullptr;

    // With 2 queues in use, the new one gets index 2 and the count becomes 3.
    index = numQueues++;
    auto& queue = queues[static_cast<size_t> (index)];
    queue.id = id;
    queue.points.clear();
    return &queue;
}

tresult PLUGIN_API Vst3ParameterChanges::queryInterface (const TUID iid, void** object)
{
    if (answerVst3Query<Vst::IParameterChanges> (iid, object, this) || answerVst3Query<FUnknown> (iid, object, this))
        return kResultOk;
    *object = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API Vst3ParameterChanges::Queue::getPoint (int32 index, int32& offset, Vst::ParamValue& value)
{
    if (index < 0 || index >= static_cast<int32> (points.size()))
        return kResultFalse;
    offset = points[static_cast<size_t> (index)].first;
    value = points[static_cast<size_t> (index)].second;
    return kResultTrue;
}

tresult PLUGIN_API Vst3ParameterChanges::Queue::addPoint (int32 offset, Vst::ParamValue value, int32& index)
{
    // One more point would make the vector reallocate, so a full queue refuses it.
    if (points.size() == points.capacity())
        return kResultFalse;
    index = static_cast<int32> (points.size());
    points.emplace_back (offset, value);
    return kResultOk;
}

tresult PLUGIN_API Vst3ParameterChanges::Queue::queryInterface (const TUID iid, void** object)
{
    if (answerVst3Query<Vst::IParamValueQueue> (iid, object, this) || answerVst3Query<FUnknown> (iid, object, this))
        return kResultOk;
    *object = nullptr;
    return kNoInterface;
}
