// The component and the controller as COM objects, the way a host finds its way around them:
// whichever interface a host starts from and whichever it asks for next, it reaches the same
// object (one FUnknown) with one reference count, and a damaged state reaches the component's
// state check whichever interface led the host to setState.

#include "Vst3Instance.h"

#include <pluginterfaces/base/iupdatehandler.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstchannelcontextinfo.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace Steinberg;

namespace
{
struct Interface
{
    const char* name;
    const TUID& iid;
};

const Interface componentInterfaces[] = {
    { "IComponent", Vst::IComponent::iid },
    { "IPluginBase", IPluginBase::iid },
    { "FUnknown", FUnknown::iid },
    { "IAudioProcessor", Vst::IAudioProcessor::iid },
    { "IConnectionPoint", Vst::IConnectionPoint::iid },
    { "IUnitInfo", Vst::IUnitInfo::iid },
    { "IProcessContextRequirements", Vst::IProcessContextRequirements::iid },
};

const Interface controllerInterfaces[] = {
    { "IEditController", Vst::IEditController::iid },
    { "IPluginBase", IPluginBase::iid },
    { "FUnknown", FUnknown::iid },
    { "IEditController2", Vst::IEditController2::iid },
    { "IConnectionPoint", Vst::IConnectionPoint::iid },
    { "IMidiMapping", Vst::IMidiMapping::iid },
    { "IUnitInfo", Vst::IUnitInfo::iid },
    { "IInfoListener", Vst::ChannelContext::IInfoListener::iid },
    { "IDependent", IDependent::iid },
};

/** IDs that JUCE's objects answer for classes of JUCE's own: the two classes' IDs, and the one by
    which JUCE's controller finds the processor of the component it is connected to. An object may
    refuse them; one that answers must answer with itself. */
const char* const juceClassIds[] = {
    productVst3::componentClass,
    productVst3::controllerClass,
    "0101ABABABCDEF015172766E54737279",
};

struct ObjectClass
{
    const char* name;
    const char* classId;
    std::vector<Interface> interfaces;
};

const ObjectClass objectClasses[] = {
    { "component", productVst3::componentClass, { std::begin (componentInterfaces), std::end (componentInterfaces) } },
    { "controller", productVst3::controllerClass, { std::begin (controllerInterfaces), std::end (controllerInterfaces) } },
};

/** A new reference to another interface of @p object, or null (with what the call returned in
    @p outcome) when it has none. */
FUnknown* query (FUnknown* object, const TUID iid, tresult* outcome = nullptr)
{
    void* result = nullptr;
    const auto status = object->queryInterface (iid, &result);
    if (outcome != nullptr)
        *outcome = status;
    return status == kResultOk ? static_cast<FUnknown*> (result) : nullptr;
}

/** The object's identity: the FUnknown it answers with. */
const void* identityOf (FUnknown* object)
{
    Vst3Ptr<FUnknown> unknown (query (object, FUnknown::iid));
    return unknown.get();
}

Vst3Ptr<FUnknown> make (IPluginFactory& factory, const char* classId, const TUID iid)
{
    TUID cid;
    void* object = nullptr;
    if (factory.createInstance (tuidFromString (classId, cid), iid, &object) != kResultOk)
        return Vst3Ptr<FUnknown> (nullptr);
    return Vst3Ptr<FUnknown> (static_cast<FUnknown*> (object));
}

/** From every interface of @p object to every other: each is there and leads back to the same
    FUnknown; and JUCE's class IDs lead to nothing else. */
void expectOneIdentity (FUnknown* object, const std::vector<Interface>& interfaces)
{
    const auto* identity = identityOf (object);
    ASSERT_NE (identity, nullptr);

    for (const auto& from : interfaces)
    {
        Vst3Ptr<FUnknown> start (query (object, from.iid));
        ASSERT_NE (start, nullptr) << from.name;

        for (const auto& to : interfaces)
        {
            Vst3Ptr<FUnknown> reached (query (start.get(), to.iid));
            ASSERT_NE (reached, nullptr) << from.name << " -> " << to.name;
            EXPECT_EQ (identityOf (reached.get()), identity) << from.name << " -> " << to.name << " -> FUnknown";
        }

        for (const auto* classId : juceClassIds)
        {
            TUID iid;
            tresult outcome = kNoInterface;
            Vst3Ptr<FUnknown> reached (query (start.get(), tuidFromString (classId, iid), &outcome));
            if (outcome != kResultOk)
                continue;

            ASSERT_NE (reached, nullptr) << from.name << " -> " << classId << " answered with null";
            EXPECT_EQ (identityOf (reached.get()), identity) << from.name << " -> " << classId << " -> FUnknown";
        }
    }
}

/** A state whose private block nests deeper than the state check follows: JUCE would read it,
    and take the processor's settings in front of it (the first parameter changed). */
std::vector<char> damagedState()
{
    Instance source;
    Vst::ParameterInfo first {};
    source.getController().getParameterInfo (0, first);
    source.getController().setParamNormalized (first.id, first.defaultNormalizedValue > 0.5 ? 0.1 : 0.9);
    auto state = source.saveState();

    const std::string marker = "JUCEPrivateData";
    std::uint64_t length = 0;
    std::memcpy (&length, state.data() + state.size() - marker.size() - 8, 8); // little-endian, as JUCE writes it
    state.resize (state.size() - marker.size() - 8 - static_cast<size_t> (length));

    std::vector<char> block;
    for (int depth = 0; depth < 200; ++depth)
        block.insert (block.end(), { 'T', 0x00, 0x00, 0x01, 0x01 }); // a tree "T": no properties, one child

    length = block.size();
    state.insert (state.end(), block.begin(), block.end());
    state.insert (state.end(), reinterpret_cast<const char*> (&length), reinterpret_cast<const char*> (&length) + 8);
    state.insert (state.end(), marker.begin(), marker.end());
    return state;
}

class Vst3ObjectIdentity : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (productModule().isLoaded()) << productModule().getError(); }
};
} // namespace

TEST_F (Vst3ObjectIdentity, EveryInterfaceLeadsToTheSameObjectWhicheverTheHostAskedTheFactoryFor)
{
    Vst3Ptr<IPluginFactory> factory (productModule().createFactory());

    for (const auto& objectClass : objectClasses)
    {
        for (const auto& madeAs : objectClass.interfaces)
        {
            SCOPED_TRACE (std::string (objectClass.name) + " made as " + madeAs.name);
            auto object = make (*factory, objectClass.classId, madeAs.iid);
            ASSERT_NE (object, nullptr);
            expectOneIdentity (object.get(), objectClass.interfaces);
        }
    }
}

TEST_F (Vst3ObjectIdentity, EveryInterfaceLeadsToTheSameObjectOnceInitialisedAndConnected)
{
    Instance instance;
    ASSERT_TRUE (instance.isComplete());

    {
        SCOPED_TRACE ("component");
        expectOneIdentity (&instance.getComponent(), objectClasses[0].interfaces);
    }
    {
        SCOPED_TRACE ("controller");
        expectOneIdentity (&instance.getController(), objectClasses[1].interfaces);
    }
}

// Every interface holds a reference to the one object: a host that asks for interfaces one from
// the other, then lets them go in any order, sees one count go up and down, and the object go
// with the last reference.
TEST_F (Vst3ObjectIdentity, EveryInterfaceCountsReferencesOnTheSameCount)
{
    Vst3Ptr<IPluginFactory> factory (productModule().createFactory());

    for (const auto& objectClass : objectClasses)
    {
        SCOPED_TRACE (objectClass.name);
        auto made = make (*factory, objectClass.classId, objectClass.interfaces.front().iid);
        ASSERT_NE (made, nullptr);

        std::vector<FUnknown*> held { made.release() }; // the reference the factory gave
        for (const auto& next : objectClass.interfaces)
        {
            held.push_back (query (held.back(), next.iid));
            ASSERT_NE (held.back(), nullptr) << next.name;
        }

        const auto count = static_cast<uint32> (held.size());
        for (size_t i = 0; i < held.size(); ++i)
        {
            EXPECT_EQ (held[i]->addRef(), count + 1) << "through reference " << i;
            EXPECT_EQ (held[i]->release(), count) << "through reference " << i;
        }

        // The factory's reference goes first, and one from the middle of the chain last.
        std::swap (held[held.size() / 2], held.back());
        for (size_t i = 0; i < held.size(); ++i)
            EXPECT_EQ (held[i]->release(), count - 1 - static_cast<uint32> (i)) << "through reference " << i;
    }
}

TEST_F (Vst3ObjectIdentity, DamagedStateIsRefusedWhicheverInterfaceLedTheHostToTheComponent)
{
    const auto damaged = damagedState();
    Vst3Ptr<IPluginFactory> factory (productModule().createFactory());

    for (const auto& via : componentInterfaces)
    {
        // Made as that interface, or made as IComponent and asked for that interface first.
        for (const bool madeAsIt : { true, false })
        {
            SCOPED_TRACE (std::string (madeAsIt ? "made as " : "asked for ") + via.name);
            auto made = make (*factory, productVst3::componentClass, madeAsIt ? via.iid : Vst::IComponent::iid);
            ASSERT_NE (made, nullptr);
            Vst3Ptr<FUnknown> asked (madeAsIt ? nullptr : query (made.get(), via.iid));
            auto* start = madeAsIt ? made.get() : asked.get();
            ASSERT_NE (start, nullptr);
            auto component = queryVst3<Vst::IComponent> (start);
            ASSERT_NE (component, nullptr);

            ASSERT_EQ (component->initialize (nullptr), kResultOk);
            const auto before = saveComponentState (*component);

            auto stream = streamOf (damaged.data(), damaged.size());
            EXPECT_EQ (component->setState (stream.get()), kResultFalse);
            EXPECT_EQ (saveComponentState (*component), before);

            component->terminate();
        }
    }
}
