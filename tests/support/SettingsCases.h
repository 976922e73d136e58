#pragma once

// Engine settings that several tests play, each written once here and named for what it is. Raw
// values, as TessarySettings holds them: steps is the choice index 0..4 for 1, 2, 4, 8, 16 steps,
// mode 0 "Binary", 1 "Analytical", 2 "Difference", rate 0..1 from 0.4 to 24 steps a second (a note
// value when synced). Whatever a case does not name stays at its default (4 steps, "Analytical",
// rate, depth, pattern and mix at 0.5, Sync off). A test varies a case with .with (...).

#include "pedals/tessary/TessaryParameters.h"

namespace settingsCases
{
/** "Difference" over 16 steps. */
inline const TessarySettings difference16 = TessarySettings().with ({ { TessaryParameter::steps, 4.0f }, { TessaryParameter::mode, 2.0f } });

/** "Difference" over 16 steps, locked to the song position. */
inline const TessarySettings syncedDifference16 = difference16.with (TessaryParameter::sync, 1.0f);

/** 4 steps at the fastest rate (24 steps a second) on pattern 0: a pass every sixth of a second. */
inline const TessarySettings fastFourSteps = TessarySettings().with ({ { TessaryParameter::steps, 2.0f }, { TessaryParameter::rate, 1.0f }, { TessaryParameter::pattern, 0.0f } });

/** "Binary" pattern 0 over 2 steps at full depth: the levels 0 and 1, a gate that shuts and opens. */
inline const TessarySettings twoStepGate = TessarySettings().with ({ { TessaryParameter::steps, 1.0f }, { TessaryParameter::depth, 1.0f }, { TessaryParameter::pattern, 0.0f }, { TessaryParameter::mode, 0.0f } });

/** 8 steps of "Difference" at a fast rate, with every knob away from its default: an ordinary busy
    setting, for tests about something other than the settings. */
inline const TessarySettings busyEightSteps = TessarySettings().with ({ { TessaryParameter::steps, 3.0f }, { TessaryParameter::rate, 0.8f }, { TessaryParameter::depth, 0.7f }, { TessaryParameter::pattern, 0.3f }, { TessaryParameter::mix, 0.6f }, { TessaryParameter::mode, 2.0f } });
} // namespace settingsCases
