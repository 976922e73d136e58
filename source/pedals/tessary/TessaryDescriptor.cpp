#include "pedals/tessary/TessaryDescriptor.h"

#include "pedals/tessary/TessaryDSP.h"
#include "pedals/tessary/TessaryNoteValues.h"
#include "pedals/tessary/TessaryParameters.h"

#include <FerrolumeAssets.h>

namespace
{
juce::String idOf (TessaryParameter parameter)
{
    return entryOf (parameter).id;
}
} // namespace

PedalDescriptor createTessaryDescriptor()
{
    PedalDescriptor d;
    d.id = "tessary";
    d.name = "Ferrolume";
    d.skinImageData = FerrolumeAssets::skin_png;
    d.skinImageSize = FerrolumeAssets::skin_pngSize;
    d.skinCrop = { 70, 20, 1115, 1160 };
    d.knobRadius = 57;

    // The steps knob stops at -41, -17, 7, 31 and 55 degrees; the photographed pointer stands
    // straight up, 7 degrees anticlockwise of its third label.
    d.knobs = {
        { idOf (TessaryParameter::steps), 232, 216, 96.0f, 7.0f },
        { idOf (TessaryParameter::rate), 428, 216, 300.0f, 0.0f },
        { idOf (TessaryParameter::depth), 629, 217, 300.0f, 0.0f },
        { idOf (TessaryParameter::pattern), 828, 217, 300.0f, 0.0f },
        { idOf (TessaryParameter::mix), 1028, 216, 300.0f, 0.0f },
    };

    FootSwitchSpec footSwitch;
    footSwitch.paramId = idOf (TessaryParameter::active);
    footSwitch.x = 627;
    footSwitch.y = 824;
    footSwitch.radius = 69;
    footSwitch.ledX = 626;
    footSwitch.ledY = 737;
    footSwitch.ledRadius = 44;
    footSwitch.ledGlowColour = 0xff2a1a0a;
    footSwitch.ledLensColour = 0xff3a2206;
    footSwitch.ledLensRadius = 14;
    d.footSwitches = { footSwitch };

    ModeSwitchSpec lever;
    lever.paramId = idOf (TessaryParameter::mode);
    lever.x = 900;
    lever.y = 345;
    lever.width = 210;
    lever.height = 115;
    lever.spriteX = 900;
    lever.spriteY = 340;
    lever.frameWidth = 100;
    lever.frameHeight = 120;
    lever.spriteImageData = FerrolumeAssets::lever_png;
    lever.spriteImageSize = FerrolumeAssets::lever_pngSize;
    lever.numPositions = 3;
    d.modeSwitches = { lever };

    // The sync toggle mirrors the lever across the pedal's centre line; its frames are the whole
    // face around it, drawn over the skin.
    ToggleSwitchSpec sync;
    sync.paramId = idOf (TessaryParameter::sync);
    sync.x = 205;
    sync.y = 345;
    sync.width = 140;
    sync.height = 150;
    sync.spriteX = 200;
    sync.spriteY = 335;
    sync.frameWidth = 150;
    sync.frameHeight = 165;
    sync.spriteImageData = FerrolumeAssets::sync_png;
    sync.spriteImageSize = FerrolumeAssets::sync_pngSize;
    d.toggleSwitches = { sync };

    // The step lights, in the plain metal between the name plate and the LED: the left channel's
    // table above the right's, sixteen lights a row.
    StepDisplaySpec lights;
    lights.title = "Steps";
    lights.rowNames = { "left", "right" };
    lights.x = 395;
    lights.y = 612;
    lights.width = 464;
    lights.height = 80;
    lights.firstLightX = 417;
    lights.firstLightY = 634;
    lights.pitchX = 28;
    lights.pitchY = 36;
    lights.rows = 2;
    lights.count = 16;
    lights.darkColour = 0xff2a1206;
    lights.litColour = 0xffff6a1a;
    lights.markColour = 0xffffdca0;
    lights.spriteImageData = FerrolumeAssets::lights_png;
    lights.spriteImageSize = FerrolumeAssets::lights_pngSize;
    d.stepDisplays = { lights };

    d.editorWidth = 640;

    for (const auto& entry : tessaryParameterTable)
    {
        ParameterSpec spec;
        spec.id = entry.id;
        spec.name = entry.name;
        spec.defaultValue = entry.defaultValue;
        spec.isBool = entry.isBool;

        if (entry.choices != nullptr)
            spec.choices = juce::StringArray::fromTokens (entry.choices, ",", {});

        // Projects saved before the tempo-synced clock existed play with the free-running one.
        spec.defaultWhenStateLacksIt = entry.parameter == TessaryParameter::sync;

        // While synced, Rate shows the note value of a step.
        if (entry.parameter == TessaryParameter::rate)
        {
            spec.labelsSwitchId = idOf (TessaryParameter::sync);
            for (const auto& note : tessaryNoteValues)
                spec.switchedLabels.add (note.label);
        }

        d.parameters.push_back (spec);
    }

    d.bypassParamId = idOf (TessaryParameter::active);
    d.stereoOnly = false;
    d.createDSP = [] { return std::make_unique<TessaryDSP>(); };
    return d;
}
