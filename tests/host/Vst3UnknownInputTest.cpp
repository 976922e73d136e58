// Indices, counts and IDs a host may get wrong, given to every call of the component and the
// controller that takes one: negative, just past the end, the extremes, and IDs the plug-in does
// not have. Each is refused as the interface prescribes (kResultFalse, or what the call answers
// for everything it does not do), and none ends the host.

#include "Vst3Instance.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

using namespace Steinberg;

namespace
{
constexpr int32 lowest = std::numeric_limits<int32>::min();
constexpr int32 highest = std::numeric_limits<int32>::max();

/** Indices a host may give where 0..count-1 are valid. */
std::vector<int32> indicesOutside (int32 count)
{
    // The count itself is the first index past the end: a count of 2 gives -1, lowest, 2 and
    // highest. A count of 0 makes 0 an index to refuse as well.
    return { -1, lowest, count, highest };
}

/** Those of @p candidates that are not in @p known. */
template <typename Id>
std::vector<Id> unknownAmong (std::vector<Id> candidates, const std::vector<Id>& known)
{
    // remove_if moves the kept IDs forward in their old order and erase cuts off the rest. The
    // filter is needed because a guessed ID may happen to exist in the plug-in, and a call with it
    // would rightly succeed.
    candidates.erase (std::remove_if (candidates.begin(), candidates.end(),
                                      [&] (Id id) { return std::find (known.begin(), known.end(), id) != known.end(); }),
                      candidates.end());
    return candidates;
}

/** An instance with the interfaces the calls below go through. */
struct Host : Instance
{
    // Members are initialised in the order they are declared, and the queries below read component
    // and controller, so these plain pointers must stay above them. They own nothing; Instance
    // keeps the objects.
    Vst::IComponent* component = &getComponent();
    Vst::IEditController* controller = &getController();
    Vst::IAudioProcessor* processor = &getProcessor();
    // The queried pointers each hold a reference of their own. Members are destroyed before the
    // base, so these references are given back before Instance's destructor runs.
    Vst3Ptr<Vst::IUnitInfo> componentUnits = queryVst3<Vst::IUnitInfo> (component);
    Vst3Ptr<Vst::IUnitInfo> controllerUnits = queryVst3<Vst::IUnitInfo> (controller);
    Vst3Ptr<Vst::IMidiMapping> midiMapping = queryVst3<Vst::IMidiMapping> (controller);

    // The tables below dereference these pointers without a check, so SetUp asserts this before a
    // test body runs.
    bool hasEveryInterface() const { return componentUnits != nullptr && controllerUnits != nullptr && midiMapping != nullptr; }

    int32 busCount (Vst::MediaType type, Vst::BusDirection direction) const { return component->getBusCount (type, direction); }

    /** Both objects' unit information, which must answer alike. */
    std::vector<std::pair<const char*, Vst::IUnitInfo*>> unitInfos() const
    {
        // The name goes into failure messages to tell which object answered. The pointers are
        // borrowed from this Host and must not outlive it.
        return { { "component", componentUnits.get() }, { "controller", controllerUnits.get() } };
    }
};

struct BusKind
{
    // Both types are plain 32-bit integers in the SDK, so values such as -1 or 2 fit without a
    // cast.
    Vst::MediaType type;
    Vst::BusDirection direction;
};

const BusKind busKinds[] = { { Vst::kAudio, Vst::kInput }, { Vst::kAudio, Vst::kOutput }, { Vst::kEvent, Vst::kInput }, { Vst::kEvent, Vst::kOutput } };

// The known types and directions are 0 and 1, so 2 is the first unknown value of either. The
// entries get the direction wrong, then the type, and the last one both.
const BusKind unknownBusKinds[] = { { Vst::kAudio, 2 }, { Vst::kAudio, -1 }, { Vst::kEvent, 2 }, { 2, Vst::kInput }, { -1, Vst::kOutput }, { lowest, highest } };

/** A call that names a bus by its kind and index. */
struct BusCall
{
    const char* name;
    // Set for a call that takes no media type. It would answer for the audio bus of that direction
    // even when the kind says event, so such kinds are left out for it.
    bool audioOnly;
    // Lambdas without captures convert to plain function pointers, which is why the host comes in
    // as an argument.
    tresult (*call) (Host&, BusKind, int32 index);
};

// The entries discard what a call writes to its output argument; the tests compare only the
// answer.
const BusCall busCalls[] = {
    { "IComponent::getBusInfo", false, [] (Host& h, BusKind k, int32 index) {
         Vst::BusInfo bus {};
         return h.getComponent().getBusInfo (k.type, k.direction, index, bus);
     } },
    { "IComponent::activateBus", false, [] (Host& h, BusKind k, int32 index) {
         return h.getComponent().activateBus (k.type, k.direction, index, true);
     } },
    { "IAudioProcessor::getBusArrangement", true, [] (Host& h, BusKind k, int32 index) {
         Vst::SpeakerArrangement arrangement = 0;
         return h.processor->getBusArrangement (k.direction, index, arrangement);
     } },
    { "IUnitInfo::getUnitByBus of the component", false, [] (Host& h, BusKind k, int32 index) {
         Vst::UnitID unit = 0;
         // Channel 0 is passed throughout, so that the kind and index of the bus are what varies.
         return h.componentUnits->getUnitByBus (k.type, k.direction, index, 0, unit);
     } },
    { "IUnitInfo::getUnitByBus of the controller", false, [] (Host& h, BusKind k, int32 index) {
         Vst::UnitID unit = 0;
         return h.controllerUnits->getUnitByBus (k.type, k.direction, index, 0, unit);
     } },
};

/** A unit information call that takes an index; 0..count-1 are valid. */
struct UnitIndexCall
{
    const char* name;
    // The count is asked of the plug-in when the test runs, so the index just past the end follows
    // its real number of units, programs or channels. The host is passed for the rows that count
    // channels, which the unit interface cannot tell.
    int32 (*count) (Host&, Vst::IUnitInfo&);
    tresult (*call) (Host&, Vst::IUnitInfo&, int32 index);
    // The expected answer belongs to the row: kResultFalse where the index is checked,
    // kNotImplemented where the call does nothing for any index.
    tresult refusal;
};

/** The plug-in's first program list (it has one). */
Vst::ProgramListInfo firstProgramList (Vst::IUnitInfo& units)
{
    Vst::ProgramListInfo list {};
    // Set beforehand so that a failed call leaves a recognisable ID. The zero from the
    // initialisation would not do, as 0 may be the ID of a real list.
    list.id = Vst::kNoProgramListId;
    units.getProgramListInfo (0, list);
    return list;
}

int32 channelsOfFirstBus (Host& h, Vst::BusDirection direction)
{
    // If the bus cannot be described, channelCount stays 0, and channel 0 then counts as outside
    // the range too.
    Vst::BusInfo bus {};
    h.getComponent().getBusInfo (Vst::kAudio, direction, 0, bus);
    return bus.channelCount;
}

// JUCE implements none of the program data calls, and answers kNotImplemented to any program of
// any list. The pitch name calls answer that there are none: JUCE 7 by kNotImplemented, JUCE 8 by
// asking the processor, which names no notes, and answering kResultFalse.
constexpr tresult noPitchNames = JUCE_MAJOR_VERSION >= 8 ? kResultFalse : kNotImplemented;

// Rows that take a program index pass the ID of the first list, which exists, so a refusal comes
// from the index and not from the list. Their count is that same list's number of programs.
const UnitIndexCall unitIndexCalls[] = {
    { "getUnitInfo", [] (Host&, Vst::IUnitInfo& u) { return u.getUnitCount(); },
      [] (Host&, Vst::IUnitInfo& u, int32 index) {
          Vst::UnitInfo info {};
          return u.getUnitInfo (index, info);
      },
      kResultFalse },
    { "getProgramListInfo", [] (Host&, Vst::IUnitInfo& u) { return u.getProgramListCount(); },
      [] (Host&, Vst::IUnitInfo& u, int32 index) {
          Vst::ProgramListInfo info {};
          return u.getProgramListInfo (index, info);
      },
      kResultFalse },
    { "getProgramName", [] (Host&, Vst::IUnitInfo& u) { return firstProgramList (u).programCount; },
      [] (Host&, Vst::IUnitInfo& u, int32 index) {
          Vst::String128 name {};
          return u.getProgramName (firstProgramList (u).id, index, name);
      },
      kResultFalse },
    { "getProgramInfo", [] (Host&, Vst::IUnitInfo& u) { return firstProgramList (u).programCount; },
      [] (Host&, Vst::IUnitInfo& u, int32 index) {
          Vst::String128 value {};
          return u.getProgramInfo (firstProgramList (u).id, index, "Name", value);
      },
      kNotImplemented },
    { "hasProgramPitchNames", [] (Host&, Vst::IUnitInfo& u) { return firstProgramList (u).programCount; },
      [] (Host&, Vst::IUnitInfo& u, int32 index) { return u.hasProgramPitchNames (firstProgramList (u).id, index); },
      noPitchNames },
    { "getProgramPitchName", [] (Host&, Vst::IUnitInfo& u) { return firstProgramList (u).programCount; },
      [] (Host&, Vst::IUnitInfo& u, int32 index) {
          Vst::String128 name {};
          // 60 lies within the MIDI pitches 0 to 127, which leaves the program index as the only
          // wrong argument.
          return u.getProgramPitchName (firstProgramList (u).id, index, 60, name);
      },
      noPitchNames },
    { "setUnitProgramData", [] (Host&, Vst::IUnitInfo& u) { return firstProgramList (u).programCount; },
      [] (Host&, Vst::IUnitInfo& u, int32 index) {
          const char data[] = "program";
          // sizeof includes the terminating zero, so the stream holds 8 bytes. It is a local
          // variable so that it outlives the call that reads it.
          auto stream = streamOf (data, sizeof (data));
          const auto result = u.setUnitProgramData (firstProgramList (u).id, index, stream.get());
          return result;
      },
      kNotImplemented },
    { "getUnitByBus, input channel", [] (Host& h, Vst::IUnitInfo&) { return channelsOfFirstBus (h, Vst::kInput); },
      [] (Host&, Vst::IUnitInfo& u, int32 channel) {
          Vst::UnitID unit = 0;
          // Here the bus is the valid one, 0, and the channel is out of range. A stereo bus is
          // asked for channels -1, lowest, 2 and highest.
          return u.getUnitByBus (Vst::kAudio, Vst::kInput, 0, channel, unit);
      },
      kResultFalse },
    { "getUnitByBus, output channel", [] (Host& h, Vst::IUnitInfo&) { return channelsOfFirstBus (h, Vst::kOutput); },
      [] (Host&, Vst::IUnitInfo& u, int32 channel) {
          Vst::UnitID unit = 0;
          return u.getUnitByBus (Vst::kAudio, Vst::kOutput, 0, channel, unit);
      },
      kResultFalse },
};

/** A unit information call that takes a program list ID. */
struct ProgramListCall
{
    const char* name;
    // The list ID is the only thing that varies: the rows pass program index 0, which a list with
    // any program would have.
    tresult (*call) (Vst::IUnitInfo&, Vst::ProgramListID);
    tresult refusal;
};

const ProgramListCall programListCalls[] = {
    { "getProgramName", [] (Vst::IUnitInfo& u, Vst::ProgramListID list) {
         Vst::String128 name {};
         return u.getProgramName (list, 0, name);
     },
      kResultFalse },
    { "getProgramInfo", [] (Vst::IUnitInfo& u, Vst::ProgramListID list) {
         Vst::String128 value {};
         return u.getProgramInfo (list, 0, "Name", value);
     },
      kNotImplemented },
    { "hasProgramPitchNames", [] (Vst::IUnitInfo& u, Vst::ProgramListID list) { return u.hasProgramPitchNames (list, 0); }, noPitchNames },
    { "getProgramPitchName", [] (Vst::IUnitInfo& u, Vst::ProgramListID list) {
         Vst::String128 name {};
         return u.getProgramPitchName (list, 0, 60, name);
     },
      noPitchNames },
    { "setUnitProgramData", [] (Vst::IUnitInfo& u, Vst::ProgramListID list) {
         const char data[] = "program";
         auto stream = streamOf (data, sizeof (data));
         const auto result = u.setUnitProgramData (list, 0, stream.get());
         return result;
     },
      kNotImplemented },
};

/** A controller call that takes a parameter ID. */
struct ParameterIdCall
{
    const char* name;
    tresult (*call) (Vst::IEditController&, Vst::ParamID);
};

const ParameterIdCall parameterIdCalls[] = {
    { "getParamStringByValue", [] (Vst::IEditController& c, Vst::ParamID id) {
         Vst::String128 text {};
         return c.getParamStringByValue (id, 0.5, text);
     } },
    { "getParamValueByString", [] (Vst::IEditController& c, Vst::ParamID id) {
         // The text is a number that can be parsed, so the ID is what the call has to refuse.
         // String128 holds 16-bit characters, hence the spelling letter by letter.
         Vst::String128 text { '0', '.', '5', 0 };
         Vst::ParamValue value = 0.0;
         return c.getParamValueByString (id, text, value);
     } },
    { "setParamNormalized", [] (Vst::IEditController& c, Vst::ParamID id) { return c.setParamNormalized (id, 0.5); } },
};

std::vector<Vst::ParamID> parameterIds (Vst::IEditController& controller)
{
    // The IDs come in index order. They need not equal their indices, so they have to be read from
    // the parameter information.
    std::vector<Vst::ParamID> ids;
    for (int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        controller.getParameterInfo (i, info);
        ids.push_back (info.id);
    }
    return ids;
}

std::vector<double> parameterValues (Vst::IEditController& controller)
{
    // The values follow the order of parameterIds, so two results taken from one controller can be
    // compared element by element.
    std::vector<double> values;
    for (const auto id : parameterIds (controller))
        values.push_back (controller.getParamNormalized (id));
    return values;
}

class Vst3UnknownInput : public testing::Test
{
protected:
    void SetUp() override
    {
        // The module comes first because its error text says why nothing could be created. A
        // failed assertion here also keeps the test body from running.
        ASSERT_TRUE (productModule().isLoaded()) << productModule().getError();
        ASSERT_TRUE (host.isComplete() && host.hasEveryInterface());
    }

    // GoogleTest builds a new fixture for each test, so a test starts with its own plug-in
    // instance and inherits no state from another.
    Host host;
};
} // namespace

TEST_F (Vst3UnknownInput, BusIndicesOutsideTheBusesAreRefused)
{
    for (const auto& busCall : busCalls)
    {
        for (const auto kind : busKinds)
        {
            if (busCall.audioOnly && kind.type != Vst::kAudio)
                continue;

            // The count is taken for each kind by itself. A kind without buses has count 0, so
            // even its index 0 must be refused.
            for (const auto index : indicesOutside (host.busCount (kind.type, kind.direction)))
                EXPECT_EQ (busCall.call (host, kind, index), kResultFalse)
                    << busCall.name << " (" << kind.type << ", " << kind.direction << ", " << index << ")";
        }
    }
}

TEST_F (Vst3UnknownInput, BusesOfUnknownTypesOrDirectionsAreRefused)
{
    for (const auto kind : unknownBusKinds)
    {
        // An unknown kind has no buses, so index 0 is already outside and one index per call is
        // enough below.
        EXPECT_EQ (host.busCount (kind.type, kind.direction), 0) << kind.type << ", " << kind.direction;

        for (const auto& busCall : busCalls)
            if (! busCall.audioOnly || kind.type == Vst::kAudio)
                EXPECT_EQ (busCall.call (host, kind, 0), kResultFalse) << busCall.name << " (" << kind.type << ", " << kind.direction << ", 0)";
    }
}

TEST_F (Vst3UnknownInput, ArrangementCountsBeyondTheBusesAreRefused)
{
    // Eight entries back the counts just past the end: with one input bus the counts are -1,
    // lowest, 2 and highest. The highest exceeds the list by far, so the call has to refuse it
    // from the count alone, without reading the entries.
    std::vector<Vst::SpeakerArrangement> inputs (8, Vst::SpeakerArr::kStereo), outputs (8, Vst::SpeakerArr::kStereo);
    const auto numIns = host.busCount (Vst::kAudio, Vst::kInput);
    const auto numOuts = host.busCount (Vst::kAudio, Vst::kOutput);

    // Any count from 0 to the number of buses is a list the host may give; the others are not.
    for (const auto count : indicesOutside (numIns + 1))
        EXPECT_EQ (host.processor->setBusArrangements (inputs.data(), count, outputs.data(), numOuts), kResultFalse) << count << " inputs";

    // One side is wrong at a time; the other carries its true count, so it gives no reason for a
    // refusal.
    for (const auto count : indicesOutside (numOuts + 1))
        EXPECT_EQ (host.processor->setBusArrangements (inputs.data(), numIns, outputs.data(), count), kResultFalse) << count << " outputs";

    // The buses keep the arrangements they had.
    for (const auto direction : { Vst::kInput, Vst::kOutput })
    {
        // 0 is not the stereo arrangement, so a call that succeeds without writing anything fails
        // the comparison below.
        Vst::SpeakerArrangement arrangement = 0;
        ASSERT_EQ (host.processor->getBusArrangement (direction, 0, arrangement), kResultTrue);
        EXPECT_EQ (arrangement, Vst::SpeakerArr::kStereo);
    }
}

TEST_F (Vst3UnknownInput, UnitProgramAndChannelIndicesOutsideTheirRangeAreRefused)
{
    for (const auto& [object, units] : host.unitInfos())
    {
        // The program rows use this list's ID. Without a list they would be refused for the ID,
        // and the index would go untested.
        ASSERT_NE (firstProgramList (*units).id, Vst::kNoProgramListId) << object;

        for (const auto& unitCall : unitIndexCalls)
            for (const auto index : indicesOutside (unitCall.count (host, *units)))
                EXPECT_EQ (unitCall.call (host, *units, index), unitCall.refusal) << object << ": " << unitCall.name << " (" << index << ")";
    }
}

TEST_F (Vst3UnknownInput, UnknownProgramListsAndUnitsAreRefused)
{
    for (const auto& [object, units] : host.unitInfos())
    {
        // Program list IDs and unit IDs are both int32 in the SDK, so one vector type and one
        // unknownAmong serve for both.
        std::vector<int32> knownLists, knownUnits;
        for (int32 i = 0; i < units->getProgramListCount(); ++i)
        {
            Vst::ProgramListInfo list {};
            units->getProgramListInfo (i, list);
            knownLists.push_back (list.id);
        }
        // The units are collected like the lists: the candidates below may include an ID the
        // plug-in really uses, and only reading them all shows which. 0 is no candidate for a
        // unit, being the ID of the root unit.
        for (int32 i = 0; i < units->getUnitCount(); ++i)
        {
            Vst::UnitInfo unit {};
            units->getUnitInfo (i, unit);
            knownUnits.push_back (unit.id);
        }

        for (const auto list : unknownAmong<int32> ({ Vst::kNoProgramListId, 0, 1, lowest, highest }, knownLists))
            for (const auto& listCall : programListCalls)
                EXPECT_EQ (listCall.call (*units, list), listCall.refusal) << object << ": " << listCall.name << " (list " << list << ")";

        // JUCE selects no unit, known or not.
        for (const auto unit : unknownAmong<int32> ({ Vst::kNoParentUnitId, 1, lowest, highest }, knownUnits))
            EXPECT_EQ (units->selectUnit (unit), kNotImplemented) << object << ": selectUnit (" << unit << ")";
    }
}

TEST_F (Vst3UnknownInput, ParameterIndicesOutsideTheParametersAreRefused)
{
    // With N parameters the indices run from 0 to N-1, so N itself is among those refused.
    for (const auto index : indicesOutside (host.getController().getParameterCount()))
    {
        Vst::ParameterInfo info {};
        EXPECT_EQ (host.getController().getParameterInfo (index, info), kResultFalse) << index;
    }
}

TEST_F (Vst3UnknownInput, UnknownParameterIdsAreRefused)
{
    auto& controller = host.getController();
    // Taken before any call with an unknown ID, so that the comparison at the end shows whether
    // one of them changed a real parameter.
    const auto before = parameterValues (controller);

    // Besides the extremes: the IDs JUCE gives its program parameter and its first MIDI controller
    // parameter, which it makes only for plug-ins with several programs or with MIDI input.
    const auto unknownIds = unknownAmong<Vst::ParamID> ({ Vst::kNoParamId, 0, 0x70727374, 0x6d636d00, 0x7fffffff },
                                                        parameterIds (controller));
    // If every candidate were a real ID, the loop below would run zero times and the test would
    // pass without testing anything.
    ASSERT_FALSE (unknownIds.empty());

    for (const auto id : unknownIds)
    {
        for (const auto& idCall : parameterIdCalls)
            EXPECT_EQ (idCall.call (controller, id), kResultFalse) << idCall.name << " (" << id << ")";

        // This call returns a value and no result code, so a refusal shows as 0. It comes after
        // setParamNormalized was given 0.5 for the same ID, so it also shows that nothing was
        // stored.
        EXPECT_EQ (controller.getParamNormalized (id), 0.0) << id;
    }

    // Exact equality is right for these doubles: nothing was to be written, so no rounding can
    // come in.
    EXPECT_EQ (parameterValues (controller), before);
}

TEST_F (Vst3UnknownInput, MidiControllerAssignmentsOfUnknownBusesChannelsAndControllersAreRefused)
{
    struct Assignment
    {
        int32 bus;
        int16 channel;
        Vst::CtrlNumber controller;
    };

    constexpr auto int16Lowest = std::numeric_limits<int16>::min(), int16Highest = std::numeric_limits<int16>::max();
    // Twelve entries, four for each field, with 0 in the other two. Where the plug-in has no event
    // input, bus 0 is outside as well, and the channel and controller entries then already name a
    // missing bus.
    std::vector<Assignment> assignments;
    for (const auto bus : indicesOutside (host.busCount (Vst::kEvent, Vst::kInput)))
        assignments.push_back ({ bus, 0, 0 });
    // MIDI channels run from 0 to 15, so 16 is the first past the end. The casts give the list a
    // single type, as the literals alone would be int.
    for (const int16 channel : { int16 (-1), int16 (16), int16Lowest, int16Highest })
        assignments.push_back ({ 0, channel, 0 });
    // kCountCtrlNumber is a count, so used as a controller number it is the first past the end.
    for (const int16 controller : { int16 (-1), int16 (Vst::kCountCtrlNumber), int16Lowest, int16Highest })
        assignments.push_back ({ 0, 0, controller });

    for (const auto& a : assignments)
    {
        Vst::ParamID id = 0;
        EXPECT_EQ (host.midiMapping->getMidiControllerAssignment (a.bus, a.channel, a.controller, id), kResultFalse)
            << "bus " << a.bus << ", channel " << a.channel << ", controller " << a.controller;
    }
}

// Kept last: JUCE reads the lists through whatever pointers it is given, and a missing list ends
// the program rather than failing a test.
TEST_F (Vst3UnknownInput, ArrangementListsMissingForTheirCountsAreRefused)
{
    Vst::SpeakerArrangement stereo[] = { Vst::SpeakerArr::kStereo };
    const auto numIns = host.busCount (Vst::kAudio, Vst::kInput);
    const auto numOuts = host.busCount (Vst::kAudio, Vst::kOutput);
    // With a count of 0 a missing list would be a proper empty list, and expecting a refusal would
    // be wrong. Hence at least one bus on each side.
    ASSERT_GE (numIns, 1);
    ASSERT_GE (numOuts, 1);

    // Both counts are the plug-in's own and the other list is present, which leaves the missing
    // list as the only reason to refuse. Each side is left out once.
    EXPECT_EQ (host.processor->setBusArrangements (nullptr, numIns, stereo, numOuts), kResultFalse);
    EXPECT_EQ (host.processor->setBusArrangements (stereo, numIns, nullptr, numOuts), kResultFalse);
}
