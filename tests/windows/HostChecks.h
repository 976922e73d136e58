#pragma once

#include "ReferenceData.h"
#include "WindowsModule.h"
#include "host/ProductVst3Identity.h"

#include <pluginterfaces/base/funknown.h>

#include <cstdint>
#include <string>

/** The checks of the Windows test host, in the order it runs them. Each group starts its own
    section of the report. */
void checkExports (const WindowsModule& module);
void checkFactoryInformation (const WindowsModule& module);
void checkClasses (const WindowsModule& module);
void checkFactoryPerCall (const WindowsModule& module);
void checkCompatibilityObject (const WindowsModule& module);
void checkBuses (const WindowsModule& module);
void checkParameters (const WindowsModule& module);
void checkProcessing (const WindowsModule& module, const ReferenceData& reference);
void checkState (const WindowsModule& module, const ReferenceData& reference);
void checkEditor (const WindowsModule& module, const ReferenceData& reference);

/** What the module must show a host. */
namespace expected
{
constexpr const char* name = "Ferrolume";
constexpr const char* vendor = "Quorvane";
constexpr const char* version = "0.3.0";
constexpr const char* sdkVersion = "VST 3.7.12";
constexpr const char* subCategories = "Fx|Modulation";

/** A class ID, as its SDK string and as the 16 bytes in memory. On Windows they follow the COM
    layout: the first word little-endian, the second as its high then its low 16-bit half, each
    little-endian, the third and fourth words big-endian. */
struct ClassId
{
    const char* text;
    std::uint8_t bytes[16];
};

constexpr ClassId component { productVst3::componentClass,
                              { 0x01, 0xEF, 0xCD, 0xAB, 0x82, 0x91, 0xEB, 0xFA, 0x51, 0x72, 0x76, 0x6E, 0x54, 0x73, 0x72, 0x79 } };
constexpr ClassId controller { productVst3::controllerClass,
                               { 0x01, 0xEF, 0xCD, 0xAB, 0x34, 0x12, 0xCD, 0xAB, 0x51, 0x72, 0x76, 0x6E, 0x54, 0x73, 0x72, 0x79 } };
constexpr ClassId compatibility { productVst3::compatibilityClass,
                                  { 0x01, 0xEF, 0xCD, 0xAB, 0xDE, 0xC0, 0x0D, 0xF0, 0x51, 0x72, 0x76, 0x6E, 0x54, 0x73, 0x72, 0x79 } };
} // namespace expected

/** Helpers shared by the checks. */
std::string hostText (const Steinberg::char16* text);
std::string hexBytes (const void* data, size_t size);

/** The SDK string form of a class ID held in the Windows (COM) byte layout. */
std::string classIdText (const Steinberg::TUID id);
