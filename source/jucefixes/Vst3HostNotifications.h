#pragma once

// JUCE's (7.0.5 and 8.0.6) VST3 controller calls the host's restartComponent from inside setComponentState,
// that is, while the host is still in the middle of loading a state. Ardour 7.3 answers that call
// by waiting for what its own state loading holds, and freezes whenever a user picks a VST3
// preset. Goes when JUCE's controller no longer calls its component handler from setComponentState:
// when Vst3StateNotifications.LoadingEveryFactoryPresetTellsTheHostOnlyAfterTheLoadReturned passes
// without it (it fails with this handler passing every call straight through).
//
// What the controller tells the host while a host's state call is under way is held back and told
// on JUCE's message thread once no state call is running any more.

#include <pluginterfaces/vst/ivsteditcontroller.h>

namespace vst3module
{
using namespace Steinberg;

/** Marks a host's call that loads a state (component setState, controller setComponentState or
    setState) for its lifetime, in any thread. */
class ScopedHostStateCall
{
public:
    ScopedHostStateCall();
    ~ScopedHostStateCall();

    ScopedHostStateCall (const ScopedHostStateCall&) = delete;
    ScopedHostStateCall& operator= (const ScopedHostStateCall&) = delete;

    /** Whether a host's state call is running in any thread. */
    static bool anyRunning() noexcept;
};

/** The component handler that JUCE's controller is given in place of the host's: every call goes
    to the host's handler as it is, except restartComponent during a host's state call, whose flags
    are gathered and passed on afterwards on the message thread. */
class HostNotifications
{
public:
    HostNotifications();
    ~HostNotifications();

    HostNotifications (const HostNotifications&) = delete;
    HostNotifications& operator= (const HostNotifications&) = delete;

    /** Sets the host's handler (null drops it and anything held for it) and returns what JUCE's
        controller is to be given instead: null for null. */
    Vst::IComponentHandler* forHost (Vst::IComponentHandler* hostHandler);

private:
    class Handler;
    Handler* handler;
};
} // namespace vst3module
