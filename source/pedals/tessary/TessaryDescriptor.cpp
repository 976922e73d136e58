#include "pedals/tessary/TessaryDescriptor.h"

#include "pedals/tessary/TessaryDSP.h"

#include <FerrolumeAssets.h>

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
        { "steps", 232, 216, 96.0f, 7.0f },
        { "rate", 428, 216, 300.0f, 0.0f },
        { "depth", 629, 217, 300.0f, 0.0f },
        { "pattern", 828, 217, 300.0f, 0.0f },
        { "mix", 1028, 216, 300.0f, 0.0f },
    };

    FootSwitchSpec footSwitch;
    footSwitch.paramId = "active";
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
    lever.paramId = "mode";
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

    d.editorWidth = 640;

    // The order is the host's and the engine's parameter index; the ids are stored in hosts'
    // projects (and hashed into VST3 parameter IDs), so they must never change.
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
    d.stereoOnly = false;
    d.createDSP = [] { return std::make_unique<TessaryDSP>(); };
    return d;
}
