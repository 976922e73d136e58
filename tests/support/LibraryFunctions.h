#pragma once

#include "pedals/tessary/TessaryVoicing.h"

#include <cmath>

/** The C library's float functions in the voice's formulas, as the engine called them before it
    had its own: the yardstick for its speed and for how little its results moved. */
inline const tessaryVoicing::ElementaryFunctions libraryFunctions {
    [] (float x) noexcept { return std::pow (60.0f, x); },
    [] (float d) noexcept { return std::pow (d, 1.3f); },
    [] (float x) noexcept { return std::exp (x); },
    [] (float x) noexcept { return std::pow (2.0f, x); },
    [] (float x) noexcept { return std::tan (x); },
    [] (float x) noexcept { return std::sin (x); },
    [] (float x) noexcept { return std::cos (x); },
};
