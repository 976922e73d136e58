/*
 * Writes and reads the preset container. The writer puts a placeholder in the header, appends the
 * chunks while noting where each one starts, then writes the list and goes back to fill in its
 * offset. The reader goes the other way, from header to list to chunks, and checks each offset and
 * size against the file before it follows them. A failed check ends the reading with a message in
 * problem.
 */
#include "VstPresetFile.h"

namespace vstPresetFile
{
namespace
{
constexpr int chunkListEntrySize = 4 + 8 + 8;

// The signed result turns a value with its top bit set negative, so the lower-bound checks in read
// refuse it.
juce::int64 readInt64 (const char* data)
{
    return static_cast<juce::int64> (juce::ByteOrder::littleEndianInt64 (data));
}

juce::int32 readInt32 (const char* data)
{
    return static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (data));
}

bool isClassId (const juce::String& text)
{
    return text.length() == classIdLength && text.containsOnly ("0123456789abcdefABCDEF");
}
} // namespace

juce::String makeMetaInfo (const juce::String& presetName, const juce::String& pluginName, const juce::String& pluginCategory,
                           const juce::String& comment)
{
    juce::XmlElement meta ("MetaInfo");
    // Each value becomes an Attr child element. The write-protected flag marks what identifies the
    // plug-in, while the name and comment stay editable.
    const auto add = [&meta] (const char* id, const juce::String& value, bool writeProtected) {
        auto* attribute = meta.createNewChildElement ("Attr");
        attribute->setAttribute ("id", id);
        attribute->setAttribute ("value", value);
        attribute->setAttribute ("type", "string");
        if (writeProtected)
            attribute->setAttribute ("flags", "writeProtected");
    };

    add ("MediaType", "VstPreset", true);
    add ("PlugInName", pluginName, true);
    add ("PlugInCategory", pluginCategory, true);
    add ("Name", presetName, false);
    if (comment.isNotEmpty())
        add ("MediaComment", comment, false);

    return meta.toString();
}

juce::MemoryBlock write (const juce::String& classId, const juce::MemoryBlock& componentState, const juce::String& metaInfo)
{
    jassert (isClassId (classId));

    juce::MemoryOutputStream out;
    out.write ("VST3", 4);
    out.writeInt (formatVersion);
    out.write (classId.toUpperCase().toRawUTF8(), classIdLength);
    // This is byte 40, after 4 + 4 + 32 bytes, where read looks for the offset. The eight bytes
    // written next complete the 48-byte header.
    const auto listOffsetPosition = out.getPosition();
    out.writeInt64 (0); // the chunk list's offset, known at the end

    struct Entry
    {
        const char* id;
        juce::int64 offset, size;
    };
    std::vector<Entry> entries;

    const auto addChunk = [&] (const char* id, const void* data, size_t size) {
        // The position is taken before the data is written, so it is the chunk's start. With 100
        // bytes of state and 200 of meta information, the chunks start at 48 and 148, the list at
        // 348, and the file ends at 348 + 8 + 2 * 20 = 396.
        entries.push_back ({ id, out.getPosition(), static_cast<juce::int64> (size) });
        out.write (data, size);
    };

    addChunk ("Comp", componentState.getData(), componentState.getSize());
    if (metaInfo.isNotEmpty())
        addChunk ("Info", metaInfo.toRawUTF8(), metaInfo.getNumBytesAsUTF8());

    const auto listOffset = out.getPosition();
    out.write ("List", 4);
    out.writeInt (static_cast<int> (entries.size()));
    for (const auto& entry : entries)
    {
        out.write (entry.id, 4);
        out.writeInt64 (entry.offset);
        out.writeInt64 (entry.size);
    }

    // Moving back overwrites only the placeholder; the stream keeps all it holds beyond that
    // point.
    out.setPosition (listOffsetPosition);
    out.writeInt64 (listOffset);
    out.flush();
    return out.getMemoryBlock();
}

std::optional<Contents> read (const juce::MemoryBlock& file, const juce::String& expectedClassId, juce::String& problem)
{
    const auto* data = static_cast<const char*> (file.getData());
    const auto size = static_cast<juce::int64> (file.getSize());

    // Tested before the length, so that a short file of another kind is not called truncated.
    // Twenty bytes that begin with VST3 are truncated; twenty others are no preset.
    if (size >= 4 && std::memcmp (data, "VST3", 4) != 0)
    {
        problem = "not a VST3 preset";
        return std::nullopt;
    }

    if (size < headerSize)
    {
        problem = size < 4 ? "not a VST3 preset" : "truncated: shorter than a preset's header";
        return std::nullopt;
    }

    Contents contents;
    // A zero byte among the 32 ends the string early, and isClassId then refuses it for its
    // length.
    contents.classId = juce::String (data + 8, classIdLength);
    if (readInt32 (data + 4) != formatVersion || ! isClassId (contents.classId))
    {
        problem = "not a VST3 preset of the documented format version 1";
        return std::nullopt;
    }

    if (expectedClassId.isNotEmpty() && ! contents.classId.equalsIgnoreCase (expectedClassId))
    {
        problem = "a preset for another plug-in (class " + contents.classId + ")";
        return std::nullopt;
    }

    const auto listOffset = readInt64 (data + 40);
    // The list needs eight bytes for its tag and count. Subtracting them from the size, not adding
    // them to the offset, avoids an overflow when the offset is huge.
    if (listOffset < headerSize || listOffset > size - 8)
    {
        problem = "truncated: the chunk list lies beyond the end of the file";
        return std::nullopt;
    }

    if (std::memcmp (data + listOffset, "List", 4) != 0)
    {
        problem = "damaged: no chunk list where the header points";
        return std::nullopt;
    }

    const auto count = readInt32 (data + listOffset + 4);
    // The count is widened before the multiplication, so even the largest 32-bit count cannot
    // overflow.
    if (count < 0 || listOffset + 8 + static_cast<juce::int64> (count) * chunkListEntrySize > size)
    {
        problem = "truncated: the chunk list is incomplete";
        return std::nullopt;
    }

    bool hasComponentState = false;
    for (juce::int64 i = 0; i < count; ++i)
    {
        const auto* entry = data + listOffset + 8 + i * chunkListEntrySize;
        const auto offset = readInt64 (entry + 4);
        const auto chunkSize = readInt64 (entry + 12);
        // Chunks must end where the list starts or earlier. With the list at 348, a chunk at 148
        // may hold at most 200 bytes; one that starts past the list gives a negative limit and
        // fails for any size.
        if (offset < headerSize || chunkSize < 0 || chunkSize > listOffset - offset)
        {
            problem = "truncated: a chunk lies beyond the end of the file";
            return std::nullopt;
        }

        // Chunks with other IDs are skipped, and a repeated ID replaces the earlier contents. The
        // separate flag lets an empty component state count as present.
        if (std::memcmp (entry, "Comp", 4) == 0)
        {
            contents.componentState.replaceAll (data + offset, static_cast<size_t> (chunkSize));
            hasComponentState = true;
        }
        else if (std::memcmp (entry, "Info", 4) == 0)
        {
            contents.metaInfo = juce::String::fromUTF8 (data + offset, static_cast<int> (chunkSize));
        }
    }

    if (! hasComponentState)
    {
        problem = "a preset without a component state";
        return std::nullopt;
    }

    return contents;
}
} // namespace vstPresetFile
