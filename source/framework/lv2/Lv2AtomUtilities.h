#pragma once

// LV2's atom helpers (reading objects, writing sequences). Their header declares loop variables
// in parentheses, which GCC warns about in C++; the warning is theirs, not ours.

#if defined(__GNUC__)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wparentheses"
#endif

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>

#if defined(__GNUC__)
 #pragma GCC diagnostic pop
#endif
