#pragma once

#include "framework/descriptor/PedalDescriptor.h"

/** The Tessary pedal, offered to hosts as Ferrolume: skin, controls, parameters and engine. Each
    call builds a fresh descriptor; only the embedded image bytes are shared. */
PedalDescriptor createTessaryDescriptor();
