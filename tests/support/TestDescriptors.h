#pragma once

#include "framework/descriptor/PedalDescriptor.h"
#include "pedals/tessary/TessaryDescriptor.h"
#include "pedals/tessary/TessaryParameters.h"
#include "support/RecordingDSP.h"

/** The product pedal's parameters without its Sync switch (the seven it had before tempo sync,
    in host order) and without its face, with a recording DSP behind them: the framework's generic
    parts under test, apart from the product's skin, engine and sync rules. Rate's note-value
    labels belong to the switch left out, so they go with it. */
inline PedalDescriptor makeSevenParameterDescriptor (std::shared_ptr<DSPRecord> record = std::make_shared<DSPRecord>(),
                                                     int latency = 0)
{
    const auto product = createTessaryDescriptor();

    PedalDescriptor d;
    d.id = "test";
    d.name = "Test Pedal";

    for (auto spec : product.parameters)
    {
        if (spec.id == entryOf (TessaryParameter::sync).id)
            continue;

        spec.labelsSwitchId = {};
        spec.switchedLabels.clear();
        d.parameters.push_back (spec);
    }

    d.bypassParamId = product.bypassParamId;
    d.createDSP = [record, latency] { return std::make_unique<RecordingDSP> (record, latency); };
    return d;
}
