// ferrolume-snapshot: paints the Ferrolume editor into a PNG file, exactly as a host shows it.
//
//     ferrolume-snapshot [--set id=value ...] [--width N] OUTPUT.png
//
// JUCE's windowing needs an X display; on a machine without one, run it under
// xvfb-run. tools/update-docs.sh makes the editor's pictures in docs/ with it, one for each lever
// position, from the top of the source tree:
//
//     xvfb-run -a build/tools/snapshot/ferrolume-snapshot --set mode=Binary docs/editor-binary-640.png
//     xvfb-run -a build/tools/snapshot/ferrolume-snapshot --set mode=Analytical docs/editor-analytical-640.png
//     xvfb-run -a build/tools/snapshot/ferrolume-snapshot --set mode=Difference docs/editor-difference-640.png
//
// and the two halves of docs/pedal.png at 480 pixels.

#include "ParameterResolver.h"

#include "framework/processor/PedalPluginProcessor.h"
#include "pedals/tessary/TessaryDescriptor.h"

#include <iostream>
#include <memory>
#include <optional>
#include <vector>

namespace
{
constexpr int badArguments = 2;
constexpr int defaultWidth = 640;

// Wider than any screen the editor could be opened on; the editor's own limits apply below it.
constexpr int largestAcceptedWidth = 100000;

const char* const usage =
    "usage: ferrolume-snapshot [--set id=value ...] [--width N] OUTPUT.png\n"
    "\n"
    "Paints the Ferrolume editor into OUTPUT.png.\n"
    "\n"
    "  --set id=value  set a parameter before painting (repeatable):\n"
    "                  choices by label in any letter case (--set mode=Difference --set steps=16),\n"
    "                  active on or off, the others a number from 0 to 1 (--set rate=0.25)\n"
    "  --width N       editor width in pixels (default 640); the height follows the skin's\n"
    "                  aspect ratio, and the editor's size limits apply\n"
    "  --help          show this text\n"
    "\n"
    "Needs an X display: on a headless machine run it as  xvfb-run -a ferrolume-snapshot ...\n";

struct Options
{
    std::vector<ParameterResolver::Resolved> settings;
    int width = defaultWidth;
    juce::String output;
    bool help = false;
};

/** On failure returns nothing and sets problem to a one-line description. */
std::optional<Options> parseArguments (const juce::StringArray& arguments, juce::String& problem)
{
    const ParameterResolver resolver (createTessaryDescriptor());
    Options options;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        const auto hasValue = i + 1 < arguments.size();

        if (argument == "--help" || argument == "-h")
        {
            options.help = true;
            return options;
        }

        if (argument == "--set")
        {
            if (! hasValue)
            {
                problem = "--set needs id=value";
                return std::nullopt;
            }

            const auto setting = arguments[++i];

            if (! setting.containsChar ('='))
            {
                problem = "--set needs id=value, not '" + setting + "'";
                return std::nullopt;
            }

            auto resolved = resolver.resolve (setting.upToFirstOccurrenceOf ("=", false, false).trim(),
                                              setting.fromFirstOccurrenceOf ("=", false, false).trim(),
                                              problem);
            if (! resolved)
                return std::nullopt;

            options.settings.push_back (*resolved);
        }
        else if (argument == "--width")
        {
            const auto text = hasValue ? arguments[++i].trim() : juce::String();

            if (text.isEmpty() || ! text.containsOnly ("0123456789") || text.length() > 6
                || text.getIntValue() <= 0 || text.getIntValue() > largestAcceptedWidth)
            {
                problem = "--width needs a whole number of pixels, not '" + text + "'";
                return std::nullopt;
            }

            options.width = text.getIntValue();
        }
        else if (argument.startsWith ("-"))
        {
            problem = "unknown option '" + argument + "'";
            return std::nullopt;
        }
        else if (options.output.isNotEmpty())
        {
            problem = "one output file only, not '" + options.output + "' and '" + argument + "'";
            return std::nullopt;
        }
        else
        {
            options.output = argument;
        }
    }

    if (options.output.isEmpty())
    {
        problem = "no output file given";
        return std::nullopt;
    }

    return options;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    juce::FileOutputStream stream (file);

    if (! stream.openedOk())
        return false;

    stream.setPosition (0);
    stream.truncate();
    return juce::PNGImageFormat().writeImageToStream (image, stream) && stream.getStatus().wasOk();
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    juce::String problem;
    const auto options = parseArguments (arguments, problem);

    if (! options)
    {
        std::cerr << "ferrolume-snapshot: " << problem << " (see --help)\n";
        return badArguments;
    }

    if (options->help)
    {
        std::cout << usage;
        return 0;
    }

    const juce::ScopedJuceInitialiser_GUI framework;

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::cerr << "ferrolume-snapshot: no display; run it under xvfb-run\n";
        return 1;
    }

    PedalPluginProcessor processor (createTessaryDescriptor());

    for (const auto& setting : options->settings)
        processor.getParameters()[setting.index]->setValueNotifyingHost (setting.normalisedValue);

    // One sample of silence: the step lights show the pattern at its first step.
    processor.prepareToPlay (48000.0, 1);
    juce::AudioBuffer<float> silence (2, 1);
    silence.clear();
    juce::MidiBuffer midi;
    processor.processBlock (silence, midi);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());

    // Only the right edge moves, so the constrainer derives the height from the width.
    editor->setBoundsConstrained (editor->getBounds().withWidth (options->width));

    const auto picture = editor->createComponentSnapshot (editor->getLocalBounds())
                             .convertedToFormat (juce::Image::RGB);
    processor.editorBeingDeleted (editor.get());
    editor.reset();

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (options->output);

    if (! writePng (picture, file))
    {
        std::cerr << "ferrolume-snapshot: cannot write " << file.getFullPathName() << "\n";
        return 1;
    }

    std::cout << file.getFullPathName() << ": " << picture.getWidth() << " x " << picture.getHeight() << "\n";
    return 0;
}
