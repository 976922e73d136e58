// JUCE's (7.0.5 and 8.0.6) VST3 controller tells the host of a restart from inside a state load (see
// Vst3HostNotifications.h for the test that says when this can go).
//
// Holds back what JUCE's controller tells the host during a host's state call.

#include "Vst3HostNotifications.h"

#include "Vst3Wrapping.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <mutex>

namespace vst3module
{
namespace
{
std::atomic<int> hostStateCalls { 0 };
} // namespace

ScopedHostStateCall::ScopedHostStateCall() { ++hostStateCalls; }
ScopedHostStateCall::~ScopedHostStateCall() { --hostStateCalls; }
bool ScopedHostStateCall::anyRunning() noexcept { return hostStateCalls.load() > 0; }

//==============================================================================
/** Answers IComponentHandler and FUnknown itself and hands out the host's handler for every other
    interface the host offers (IComponentHandler2 and 3, bus activation): JUCE calls those only
    from its editor and on its message thread, never from a state call. */
class HostNotifications::Handler final : public RefCounted<Vst::IComponentHandler>, private juce::AsyncUpdater
{
public:
    void setHost (Vst::IComponentHandler* newHost)
    {
        const std::lock_guard<std::mutex> lock (hostLock);
        host = newHost;
        heldFlags = 0;
    }

    tresult PLUGIN_API queryInterface (const TUID requested, void** result) override
    {
        if (result == nullptr)
            return kInvalidArgument;

        *result = nullptr;
        if (queryFor<Vst::IComponentHandler> (*this, requested, result) || queryFor<FUnknown, Vst::IComponentHandler> (*this, requested, result))
            return kResultOk;

        const auto target = currentHost();
        return target != nullptr ? target->queryInterface (requested, result) : kNoInterface;
    }

    tresult PLUGIN_API beginEdit (Vst::ParamID id) override
    {
        return withHost ([id] (auto& h) { return h.beginEdit (id); });
    }
    tresult PLUGIN_API endEdit (Vst::ParamID id) override
    {
        return withHost ([id] (auto& h) { return h.endEdit (id); });
    }

    tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue value) override
    {
        return withHost ([id, value] (auto& h) { return h.performEdit (id, value); });
    }

    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        if (ScopedHostStateCall::anyRunning())
        {
            {
                const std::lock_guard<std::mutex> lock (hostLock);
                if (host == nullptr)
                    return kResultFalse;
                heldFlags |= flags;
            }
            triggerAsyncUpdate();
            return kResultOk;
        }

        return withHost ([flags] (auto& h) { return h.restartComponent (flags); });
    }

private:
    ~Handler() override { cancelPendingUpdate(); }

    IPtr<Vst::IComponentHandler> currentHost()
    {
        const std::lock_guard<std::mutex> lock (hostLock);
        return host;
    }

    /** Calls the host without holding the lock: the host may call the controller back. */
    template <typename Call>
    tresult withHost (Call&& call)
    {
        const auto target = currentHost();
        return target != nullptr ? call (*target) : kResultFalse;
    }

    void handleAsyncUpdate() override
    {
        // A state call started since: wait for its end too.
        if (ScopedHostStateCall::anyRunning())
        {
            triggerAsyncUpdate();
            return;
        }

        IPtr<Vst::IComponentHandler> target;
        int32 flags = 0;
        {
            const std::lock_guard<std::mutex> lock (hostLock);
            target = host;
            std::swap (flags, heldFlags);
        }

        if (target != nullptr && flags != 0)
            target->restartComponent (flags);
    }

    std::mutex hostLock;
    IPtr<Vst::IComponentHandler> host;
    int32 heldFlags = 0;
};

//==============================================================================
HostNotifications::HostNotifications() : handler (new Handler()) {}

HostNotifications::~HostNotifications()
{
    handler->setHost (nullptr);
    handler->release();
}

Vst::IComponentHandler* HostNotifications::forHost (Vst::IComponentHandler* hostHandler)
{
    handler->setHost (hostHandler);
    return hostHandler != nullptr ? handler : nullptr;
}
} // namespace vst3module
