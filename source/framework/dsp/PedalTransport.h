#pragma once

/** What the host's play head says at the first sample of a block, as the processor hands it to a
    pedal once per block. A value the host does not give is marked absent, never guessed. */
struct PedalTransport
{
    bool hasTempo = false;
    double tempoBpm = 0.0; // quarter notes per minute

    bool hasPosition = false;
    double positionQuarters = 0.0; // song position of the block's first sample, in quarter notes

    bool isPlaying = false;
};
