#pragma once

/** On/off parameters (a footswitch's, a toggle's) count as on from exactly half-way up: the sound,
    the LED, the toggle's picture and the labels it switches all read them so. A click turns one
    off only from above half-way, so a click at exactly half-way turns it on. */
constexpr float switchOnThreshold = 0.5f;

inline bool isSwitchOn (float raw) noexcept { return raw >= switchOnThreshold; }

/** The value a click gives an on/off parameter whose value is @p value. */
inline float switchValueAfterClick (float value) noexcept { return value > switchOnThreshold ? 0.0f : 1.0f; }
