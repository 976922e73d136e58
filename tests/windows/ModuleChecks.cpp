// What a host sees of the module before it creates anything: the exports, the factory and its
// classes, and the compatibility object.

#include "Checks.h"
#include "HostChecks.h"
#include "host/Vst3Pointers.h"

#include <pluginterfaces/base/ibstream.h>
#include <public.sdk/source/common/memorystream.h>

#include <algorithm>
#include <cstring>

using namespace Steinberg;

namespace
{
// The end is exclusive, and an empty range counts as all zero.
bool allZero (const char* begin, const char* end)
{
    return std::all_of (begin, end, [] (char c) { return c == 0; });
}

// Both sides are in memory order, so no conversion to text is needed.
bool sameBytes (const TUID id, const expected::ClassId& expectedId)
{
    return std::memcmp (id, expectedId.bytes, sizeof (TUID)) == 0;
}
} // namespace

namespace hostview
{
/** Declared from its published description, as a host declares it. Outside an anonymous
    namespace: there the compiler, seeing no class that implements it, would not keep the call
    virtual. */
class IPluginCompatibility : public FUnknown
{
public:
    // Must stay the first method declared here: the call goes through the virtual table, in the
    // slot right after the three of FUnknown, and with the SDK's calling convention.
    virtual tresult PLUGIN_API getCompatibilityJSON (IBStream* stream) = 0;
};
} // namespace hostview

// Looks at the export table in two ways: as a complete list, so that an extra name fails as well
// as a missing one, and through lookups by name, as a host makes them.
void checkExports (const WindowsModule& module)
{
    checks::section ("exports");

    auto names = module.exportedNames();
    // Sorting makes the comparison independent of the order in the table; the expected text below
    // is therefore in alphabetical order.
    std::sort (names.begin(), names.end());
    std::string list;
    for (const auto& name : names)
        list += (list.empty() ? "" : " ") + name;
    checks::expectEqual (list, std::string ("ExitDll GetPluginFactory InitDll"), "the export table");

    for (const auto* name : { "GetPluginFactory", "InitDll", "ExitDll" })
        checks::expect (module.findExport (name) != nullptr, std::string (name) + " is exported");
    // Names of entry points that belong inside the module or to other platforms; a lookup must
    // find none of them.
    for (const auto* name : { "JuceGetPluginFactory", "createPluginFilter", "ModuleEntry", "ModuleExit" })
        checks::expect (module.findExport (name) == nullptr, std::string (name) + " is not exported");

    checks::expect (module.initialised(), "InitDll reports success");
}

void checkFactoryInformation (const WindowsModule& module)
{
    checks::section ("factory information");

    Vst3Ptr<IPluginFactory> factory (module.createFactory());
    if (! checks::expect (factory != nullptr, "GetPluginFactory returns a factory"))
        return;

    PFactoryInfo info;
    // Filled with a non-zero pattern so that bytes the factory leaves untouched stand out in the
    // zero-fill checks below.
    std::memset (&info, 0x55, sizeof (info));
    if (! checks::expectEqual (factory->getFactoryInfo (&info), kResultOk, "getFactoryInfo"))
        return;

    checks::expectEqual (std::string (info.vendor), std::string (expected::vendor), "vendor");
    checks::expectEqual (std::string (info.url), std::string(), "URL");
    checks::expectEqual (std::string (info.email), std::string(), "e-mail");
    // kUnicode is 1 << 4, so 16 also means that no other flag is set.
    checks::expectEqual (info.flags, 16, "flags (kUnicode)");
    // Starts at the terminator. "Quorvane" has 8 characters, so the bytes from index 8 to the end
    // of the field must be zero.
    checks::expect (allZero (info.vendor + std::strlen (expected::vendor), info.vendor + PFactoryInfo::kNameSize), "vendor is zero-filled");
    checks::expect (allZero (info.url, info.url + PFactoryInfo::kURLSize), "URL is zero-filled");
    checks::expect (allZero (info.email, info.email + PFactoryInfo::kEmailSize), "e-mail is zero-filled");
}

// Reads the class list through the three generations of the factory interface and holds them to
// one table, since a host may use whichever it knows.
void checkClasses (const WindowsModule& module)
{
    checks::section ("classes");

    Vst3Ptr<IPluginFactory> factory (module.createFactory());
    if (! checks::expect (factory != nullptr, "GetPluginFactory returns a factory"))
        return;

    auto factory2 = queryVst3<IPluginFactory2> (factory.get());
    auto factory3 = queryVst3<IPluginFactory3> (factory.get());
    checks::expect (factory2 != nullptr, "the factory answers IPluginFactory2");
    checks::expect (factory3 != nullptr, "the factory answers IPluginFactory3");
    // Both newer interfaces are needed in the loop, and the table has exactly three rows, so
    // anything else ends the check here.
    if (! checks::expectEqual (factory->countClasses(), 3, "countClasses") || factory2 == nullptr || factory3 == nullptr)
        return;

    struct Expected
    {
        const expected::ClassId& id;
        const char* category;
        const char* subCategories;
    };
    // The row number is the class index. The component has to come first, because HostedInstance
    // creates its instance from class 0.
    const Expected table[] = {
        { expected::component, "Audio Module Class", expected::subCategories },
        { expected::controller, "Component Controller Class", expected::subCategories },
        { expected::compatibility, "Plugin Compatibility Class", "" },
    };

    for (int32 i = 0; i < 3; ++i)
    {
        const auto& e = table[i];
        const auto where = " of class " + std::to_string (i);

        PClassInfo info {};
        if (checks::expectEqual (factory->getClassInfo (i, &info), kResultOk, "getClassInfo" + where))
        {
            // Checks the same ID twice: the raw bytes against the layout in memory, and the text
            // against the SDK string. A swapped byte order in either of the expected forms would
            // show up as a disagreement.
            checks::expectEqual (hexBytes (info.cid, sizeof (TUID)), hexBytes (e.id.bytes, 16), "ID bytes" + where);
            checks::expectEqual (classIdText (info.cid), std::string (e.id.text), "ID" + where);
            checks::expectEqual (info.cardinality, static_cast<int32> (PClassInfo::kManyInstances), "cardinality" + where);
            checks::expectEqual (std::string (info.category), std::string (e.category), "category" + where);
            checks::expectEqual (std::string (info.name), std::string (expected::name), "name" + where);
        }

        PClassInfo2 info2 {};
        // The three queries are independent: a failed one skips its own fields and leaves the
        // others to run.
        if (checks::expectEqual (factory2->getClassInfo2 (i, &info2), kResultOk, "getClassInfo2" + where))
        {
            checks::expect (sameBytes (info2.cid, e.id), "ID bytes (PClassInfo2)" + where);
            checks::expectEqual (info2.cardinality, static_cast<int32> (PClassInfo::kManyInstances), "cardinality (PClassInfo2)" + where);
            checks::expectEqual (std::string (info2.category), std::string (e.category), "category (PClassInfo2)" + where);
            checks::expectEqual (std::string (info2.name), std::string (expected::name), "name (PClassInfo2)" + where);
            checks::expectEqual (info2.classFlags, 0u, "class flags" + where);
            checks::expectEqual (std::string (info2.subCategories), std::string (e.subCategories), "sub-categories" + where);
            checks::expectEqual (std::string (info2.vendor), std::string (expected::vendor), "vendor" + where);
            checks::expectEqual (std::string (info2.version), std::string (expected::version), "version" + where);
            checks::expectEqual (std::string (info2.sdkVersion), std::string (expected::sdkVersion), "SDK version" + where);
        }

        // In this structure the name, vendor and versions are UTF-16 and go through hostText,
        // while category and subCategories are still plain char.
        PClassInfoW infoW {};
        if (checks::expectEqual (factory3->getClassInfoUnicode (i, &infoW), kResultOk, "getClassInfoUnicode" + where))
        {
            checks::expect (sameBytes (infoW.cid, e.id), "ID bytes (PClassInfoW)" + where);
            checks::expectEqual (std::string (infoW.category), std::string (e.category), "category (PClassInfoW)" + where);
            checks::expectEqual (hostText (infoW.name), std::string (expected::name), "name (PClassInfoW)" + where);
            checks::expectEqual (infoW.classFlags, 0u, "class flags (PClassInfoW)" + where);
            checks::expectEqual (std::string (infoW.subCategories), std::string (e.subCategories), "sub-categories (PClassInfoW)" + where);
            checks::expectEqual (hostText (infoW.vendor), std::string (expected::vendor), "vendor (PClassInfoW)" + where);
            checks::expectEqual (hostText (infoW.version), std::string (expected::version), "version (PClassInfoW)" + where);
            checks::expectEqual (hostText (infoW.sdkVersion), std::string (expected::sdkVersion), "SDK version (PClassInfoW)" + where);
        }
    }

    // Index 3 is the first one past the end; the factory has to refuse it.
    PClassInfo beyond {};
    checks::expect (factory->getClassInfo (3, &beyond) != kResultOk, "there is no fourth class");
}

// Checks that two calls give separate factories that describe themselves identically.
void checkFactoryPerCall (const WindowsModule& module)
{
    checks::section ("a factory per call");

    Vst3Ptr<IPluginFactory> first (module.createFactory());
    Vst3Ptr<IPluginFactory> second (module.createFactory());
    if (! checks::expect (first != nullptr && second != nullptr, "both calls return a factory"))
        return;
    // Both factories are held at this point, so different addresses really mean two objects, not
    // one address used again.
    checks::expect (first.get() != second.get(), "the two factories are distinct objects");

    // Zeroed first, because memcmp looks at whole structures: bytes after a string's terminator
    // count too, and any the factory does not write are equal on both sides.
    PFactoryInfo a {}, b {};
    first->getFactoryInfo (&a);
    second->getFactoryInfo (&b);
    checks::expect (std::memcmp (&a, &b, sizeof (a)) == 0, "equal factory information");

    for (int32 i = 0; i < 3; ++i)
    {
        PClassInfo x {}, y {};
        first->getClassInfo (i, &x);
        second->getClassInfo (i, &y);
        checks::expect (std::memcmp (&x, &y, sizeof (x)) == 0, "equal information of class " + std::to_string (i));
    }

    // A factory starts with one reference, which the host owns.
    first->addRef();
    // release() returns the count that is left: 1 at the start, 2 after addRef, 1 again here. A
    // factory shared with another holder would give a higher number.
    checks::expectEqual (first->release(), 1u, "reference count of a new factory");
}

// Creates the compatibility class by its ID, as a host does, and reads the JSON it writes into a
// stream.
void checkCompatibilityObject (const WindowsModule& module)
{
    checks::section ("compatibility object");

    // INLINE_UID arranges the four words in the byte order of the platform it is compiled for,
    // which on Windows is the COM layout.
    const TUID compatibilityIid = INLINE_UID (0x4AFD4B6A, 0x35D7C240, 0xA5C31414, 0xFB7D15E6);
    Vst3Ptr<IPluginFactory> factory (module.createFactory());
    // Leaves without a report, as checkFactoryInformation and checkClasses already report a
    // missing factory.
    if (factory == nullptr)
        return;

    // Copied because the expected bytes are std::uint8_t, while a TUID is an array of char.
    TUID cid;
    std::memcpy (cid, expected::compatibility.bytes, sizeof (TUID));
    void* object = nullptr;
    if (! checks::expectEqual (factory->createInstance (cid, compatibilityIid, &object), kResultOk, "createInstance")
        || ! checks::expect (object != nullptr, "the object exists"))
        return;

    // The cast from void* is valid because createInstance was asked for this very interface and so
    // returned a pointer to it.
    auto* compatibility = static_cast<hostview::IPluginCompatibility*> (object);
    // Lives on the heap because it is reference-counted: it starts with one reference, and the
    // release() below deletes it once nobody else holds one.
    auto* stream = new MemoryStream();
    checks::expectEqual (compatibility->getCompatibilityJSON (stream), kResultOk, "getCompatibilityJSON");
    // Built from pointer and size, since the stream holds bytes without a terminator. An empty
    // JSON list is expected.
    checks::expectEqual (std::string (stream->getData(), static_cast<size_t> (stream->getSize())), std::string ("[]"), "the JSON");
    stream->release();
    // Gives back the reference that createInstance handed over; a raw pointer does not do this by
    // itself.
    compatibility->release();
}
