#pragma once

#include "framework/descriptor/PedalDescriptor.h"
#include "support/RecordingDSP.h"

/** The seven-parameter list of the product pedal, with a recording DSP behind it. */
inline PedalDescriptor makeSevenParameterDescriptor (std::shared_ptr<DSPRecord> record = std::make_shared<DSPRecord>(),
                                                     int latency = 0)
{
    PedalDescriptor d;
    d.id = "test";
    d.name = "Test Pedal";
    d.parameters = {
        { "steps", "Steps", 2.0f, false, { "1", "2", "4", "8", "16" } },
        { "rate", "Rate", 0.5f, false, {} },
        { "depth", "Depth", 0.5f, false, {} },
        { "pattern", "Pattern", 0.5f, false, {} },
        { "mix", "Mix", 0.5f, false, {} },
        { "mode", "Mode", 1.0f, false, { "Binary", "Analytical", "Difference" } },
        { "active", "Active", 1.0f, true, {} },
    };
    d.bypassParamId = "active";
    d.createDSP = [record, latency] { return std::make_unique<RecordingDSP> (record, latency); };
    return d;
}
