// The Tessary editor compared pixel for pixel with committed pictures of it, at several widths and
// display scales, with the footswitch on and off, every lever position ("Analytical" and
// "Difference" at every width, "Binary" at 640 pixels) and knobs all over their ranges, and once
// with the focus ring around a knob. The comparison is exact: a pixel that differs by one level
// fails, as in the Windows module's check against the Linux build. There is one set of pictures
// per JUCE major version (tests/data/editor/juce7/, juce8/), as JUCE's renderer draws some
// anti-aliased edges a level or two apart from one version to the next. Most of the pictures in
// tests/data/editor/juce7/ were painted before the editor kept anything between paints, by resampling
// the whole skin and every knob afresh at each paint; whatever it keeps now must give the same
// pixels. The sync toggle and the step lights, which most of the pictures predate, are left out of
// their comparison: their rectangles (and the pixel around them that resampling may touch) are
// masked. The pictures of the step lights (lights-*) are compared whole: the editor of a processor
// that has played one sample, so that the lights show the pattern at its first step, in each mode,
// with one step (the oscillator) and with the footswitch off.
//
// To make the pictures again (only when what the editor shows is meant to change), from the top
// of the source tree:
//     make update-editor-pictures                                every picture
//     make update-editor-pictures EDITOR_PICTURES=on_binary_640  one, by its test's name
// which run these tests with FERROLUME_WRITE_EDITOR_PICTURES=1: each writes its picture and then
// skips, as it compared nothing.

#include "EditorTestSupport.h"
#include "pedals/tessary/TessaryDescriptor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace
{
struct Setting
{
    const char* id;
    float raw;
};

struct PictureCase
{
    const char* name;
    int width;
    float scale;
    std::vector<Setting> settings;
    int tabs = 0;        // Tab presses after the window gets the keyboard: the ring around that control
    bool played = false; // one sample processed before the editor opens; compared whole
};

const std::vector<Setting> onAnalytical {}; // the defaults: the lever in the middle
const std::vector<Setting> onBinary { { "mode", 0.0f } };
const std::vector<Setting> offAnalytical { { "active", 0.0f }, { "mode", 1.0f }, { "steps", 4.0f }, { "rate", 0.13f }, { "depth", 0.87f }, { "pattern", 0.61f }, { "mix", 0.3f } };
const std::vector<Setting> onDifference { { "active", 1.0f }, { "mode", 2.0f }, { "steps", 0.0f }, { "rate", 1.0f }, { "depth", 0.0f }, { "pattern", 0.333f }, { "mix", 1.0f } };

std::vector<PictureCase> pictureCases()
{
    std::vector<PictureCase> cases;

    for (const auto width : { 640, 960, 1280 })
    {
        cases.push_back ({ "on-analytical", width, 1.0f, onAnalytical });
        cases.push_back ({ "off-analytical", width, 1.0f, offAnalytical });
        cases.push_back ({ "on-difference", width, 1.0f, onDifference });
    }

    // A high-density display, and a fractional scale as Windows offers.
    cases.push_back ({ "off-analytical", 640, 2.0f, offAnalytical });
    cases.push_back ({ "on-difference", 640, 1.5f, onDifference });

    // The lever up ("Binary").
    cases.push_back ({ "on-binary", 640, 1.0f, onBinary });

    // The focus ring around the Rate knob.
    cases.push_back ({ "on-analytical-rate-focused", 640, 1.0f, onAnalytical, 2 });

    // The step lights: 16 steps in each mode, the oscillator, and dark with the footswitch off.
    const std::vector<std::pair<const char*, std::vector<Setting>>> lights {
        { "lights-binary", { { "mode", 0.0f }, { "steps", 4.0f }, { "pattern", 0.3f } } },
        { "lights-analytical", { { "mode", 1.0f }, { "steps", 4.0f }, { "pattern", 0.3f } } },
        { "lights-difference", { { "mode", 2.0f }, { "steps", 4.0f }, { "pattern", 0.3f } } },
        { "lights-oscillator", { { "mode", 1.0f }, { "steps", 0.0f } } },
        { "lights-off", { { "mode", 1.0f }, { "steps", 4.0f }, { "active", 0.0f } } },
    };
    for (const auto& [name, settings] : lights)
        cases.push_back ({ name, 640, 1.0f, settings, 0, true });
    cases.push_back ({ "lights-difference", 1280, 1.0f, lights[2].second, 0, true });
    return cases;
}

juce::String fileName (const PictureCase& c)
{
    auto name = juce::String (c.name) + "-" + juce::String (c.width);
    if (c.scale != 1.0f)
        name << "@" << juce::String (c.scale).replaceCharacter ('.', '_') << "x";
    return name + ".png";
}

juce::File pictureFolder()
{
    return juce::File (FERROLUME_EDITOR_PICTURES);
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    file.getParentDirectory().createDirectory();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}

/** The editor as a host shows it, painted at the given display scale, and the rectangles of the
    picture that the sync toggle and the step lights cover. */
std::pair<juce::Image, std::vector<juce::Rectangle<int>>> paintEditor (const PictureCase& c)
{
    PedalPluginProcessor processor (createTessaryDescriptor());

    for (const auto& s : c.settings)
        setRaw (processor, s.id, s.raw);

    if (c.played)
    {
        processor.prepareToPlay (48000.0, 1);
        juce::AudioBuffer<float> silence (2, 1);
        silence.clear();
        juce::MidiBuffer midi;
        processor.processBlock (silence, midi);
    }

    OpenEditor open (processor);
    auto& editor = open.editor();
    editor.setBoundsConstrained (editor.getBounds().withWidth (c.width));

    if (c.tabs > 0)
    {
        focusWindow (editor);

        for (int i = 0; i < c.tabs; ++i)
            pressKey (editor, juce::KeyPress (juce::KeyPress::tabKey));
    }

    // Twice: the second paint is the one a window gets when it is uncovered, after the first.
    editor.createComponentSnapshot (editor.getLocalBounds(), true, c.scale);
    auto picture = editor.createComponentSnapshot (editor.getLocalBounds(), true, c.scale).convertedToFormat (juce::Image::RGB);

    std::vector<juce::Rectangle<int>> masked;
    for (auto* child : editor.getChildren())
        if (auto* skin = dynamic_cast<PedalSkinComponent*> (child))
            for (const auto area : { skin->getToggleBounds (0), skin->getStepLightsBounds (0) })
                masked.push_back ((area.toFloat() * c.scale).getSmallestIntegerContainer().expanded (1));

    return { picture, masked };
}

class EditorPictures : public ::testing::TestWithParam<PictureCase>
{
};
} // namespace

TEST_P (EditorPictures, MatchTheCommittedPictureExactly)
{
    const auto& c = GetParam();
    auto [picture, masked] = paintEditor (c);
    ASSERT_EQ (masked.size(), 2u);
    if (c.played)
        masked.clear();
    const auto file = pictureFolder().getChildFile (fileName (c));

    if (std::getenv ("FERROLUME_WRITE_EDITOR_PICTURES") != nullptr)
    {
        ASSERT_TRUE (writePng (picture, file)) << file.getFullPathName();
        GTEST_SKIP() << "wrote " << file.getFullPathName() << ": not a comparison (FERROLUME_WRITE_EDITOR_PICTURES is set)";
    }

    const auto expected = juce::ImageFileFormat::loadFrom (file).convertedToFormat (juce::Image::RGB);
    ASSERT_TRUE (expected.isValid()) << "missing " << file.getFullPathName();
    ASSERT_EQ (picture.getBounds(), expected.getBounds());

    int differing = 0, largest = 0;
    juce::Rectangle<int> where;

    for (int y = 0; y < picture.getHeight(); ++y)
    {
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            if (std::any_of (masked.begin(), masked.end(), [x, y] (auto area) { return area.contains (x, y); }))
                continue;

            const auto distance = colourDistance (picture.getPixelAt (x, y), expected.getPixelAt (x, y));

            if (distance != 0)
            {
                ++differing;
                largest = juce::jmax (largest, distance);
                where = where.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : where.getUnion ({ x, y, 1, 1 });
            }
        }
    }

    if (differing != 0)
    {
        const auto painted = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("painted-" + fileName (c));
        writePng (picture, painted);
        ADD_FAILURE() << differing << " pixels differ, by up to " << largest << ", within " << where.toString()
                      << "; the painted picture is " << painted.getFullPathName();
    }
}

INSTANTIATE_TEST_SUITE_P (Tessary, EditorPictures, ::testing::ValuesIn (pictureCases()),
                          [] (const ::testing::TestParamInfo<PictureCase>& parameter) {
                              return fileName (parameter.param).upToLastOccurrenceOf (".", false, false).replaceCharacters ("-@", "__").toStdString();
                          });
