// The built Standalone app, run as a user runs it, on the tests' display, with a home folder of its
// own: it starts without a word about JACK and stays up, opens no audio device but the system's
// default until the user chooses one, the keyboard reaches the pedal without a click, and the
// Presets button's menu loads the factory preset chosen in it. Keys and clicks go through the X
// server (xdotool); what the app did is read from the settings it saves when it quits.

#include "framework/processor/PedalPluginProcessor.h"
#include "pedals/tessary/TessaryDescriptor.h"
#include "pedals/tessary/TessaryPresets.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

extern char** environ;

namespace
{
// Bounds on waiting, so that a broken app fails the test instead of hanging it; nothing is
// measured against them.
constexpr int windowWaitSeconds = 30;
constexpr int quitWaitMs = 20000;

// The app takes the keyboard and handles keys on its own message loop, after the X server has
// delivered them: a test gives it this long before it looks or quits (longer for a build under a
// sanitizer, which runs several times slower).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int settleMs = 3000;
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(undefined_behavior_sanitizer)
constexpr int settleMs = 3000;
 #else
constexpr int settleMs = 500;
 #endif
#else
constexpr int settleMs = 500;
#endif

/** A command's standard output, trimmed; nothing when it fails. */
std::optional<juce::String> run (const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut))
        return std::nullopt;

    const auto output = process.readAllProcessOutput().trim();
    process.waitForProcessToFinish (-1);
    return process.getExitCode() == 0 ? std::optional<juce::String> (output) : std::nullopt;
}

bool xdotool (const juce::StringArray& arguments)
{
    juce::StringArray command { "xdotool" };
    command.addArray (arguments);
    return run (command).has_value();
}

/** The app running with a home folder of its own, its errors into a file there, and with any
    further environment variables given ("NAME=value"). No file it writes grows past a few
    megabytes. */
class RunningApp
{
public:
    explicit RunningApp (const juce::File& homeToUse, const juce::StringArray& variables = {})
        : home (homeToUse), errors (home.getChildFile ("stderr.txt"))
    {
        // This process's environment, with HOME and the variables given set as given.
        auto ownVariables = variables;
        ownVariables.add ("HOME=" + home.getFullPathName());
        const auto isOwn = [&ownVariables] (const juce::String& variable) {
            for (const auto& own : ownVariables)
                if (variable.upToFirstOccurrenceOf ("=", true, false) == own.upToFirstOccurrenceOf ("=", true, false))
                    return true;
            return false;
        };

        std::vector<std::string> environment;
        for (const auto& variable : ownVariables)
            environment.push_back (variable.toStdString());
        for (auto** variable = environ; *variable != nullptr; ++variable)
            if (! isOwn (*variable))
                environment.emplace_back (*variable);

        std::vector<char*> envp;
        for (auto& variable : environment)
            envp.push_back (variable.data());
        envp.push_back (nullptr);

        // The shell limits the size of files and then becomes the app, keeping its process ID.
        std::string shell = "/bin/sh", command = "-c", script = "ulimit -f 8192 && exec \"$0\"", program = FERROLUME_STANDALONE_APP;
        char* argv[] = { shell.data(), command.data(), script.data(), program.data(), nullptr };

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 2, errors.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn (&pid, shell.c_str(), &actions, nullptr, argv, envp.data()) != 0)
            pid = 0;
        posix_spawn_file_actions_destroy (&actions);
    }

    ~RunningApp()
    {
        if (isRunning())
        {
            kill (pid, SIGKILL);
            waitpid (pid, &status, 0);
        }
    }

    bool started() const { return pid > 0; }

    bool isRunning()
    {
        if (pid <= 0 || exited)
            return false;

        exited = waitpid (pid, &status, WNOHANG) == pid;
        return ! exited;
    }

    /** The app's window, once it shows; empty when the app ends first or the window has not shown
        in windowWaitSeconds. */
    juce::String waitForWindow()
    {
        for (int waited = 0; waited < windowWaitSeconds * 1000 && isRunning(); waited += 100)
        {
            if (const auto found = run ({ "xdotool", "search", "--onlyvisible", "--pid", juce::String (pid), "--name", "^Ferrolume$" }))
                return found->upToFirstOccurrenceOf ("\n", false, false);

            juce::Thread::sleep (100);
        }

        return {};
    }

    /** The app's visible windows: its main window, and a menu while one is open. */
    int visibleWindows()
    {
        const auto found = run ({ "xdotool", "search", "--onlyvisible", "--pid", juce::String (pid) });
        if (! found.has_value())
            return 0;

        juce::StringArray lines;
        lines.addLines (*found);
        lines.removeEmptyStrings();
        return lines.size();
    }

    /** Waits until the app shows more than the given number of windows, as when a menu opens;
        false when it does not within the time given. */
    bool waitForMoreWindowsThan (int count, int milliseconds)
    {
        for (int waited = 0; waited < milliseconds && isRunning(); waited += 100)
        {
            if (visibleWindows() > count)
                return true;

            juce::Thread::sleep (100);
        }

        return false;
    }

    /** Ctrl+C, as in the terminal it was started from: the app's exit status, or nothing when it
        does not end or ends by a signal. */
    std::optional<int> interrupt()
    {
        if (! isRunning())
            return exitStatus();

        kill (pid, SIGINT);

        for (int waited = 0; waited < quitWaitMs && isRunning(); waited += 10)
            juce::Thread::sleep (10);

        return exitStatus();
    }

    /** How the app stands, for a failure's message, with what it wrote to its standard error. */
    juce::String describe()
    {
        juce::String state = isRunning()                 ? "the app is running"
                             : ! exited                  ? "the app did not start"
                             : WIFSIGNALED (status) != 0 ? "the app was ended by signal " + juce::String (WTERMSIG (status))
                                                         : "the app ended with status " + juce::String (WEXITSTATUS (status));
        return state + "\n" + errorLines().joinIntoString ("\n");
    }

    /** What the app wrote to its standard error, one entry a line. */
    juce::StringArray errorLines() const
    {
        juce::StringArray lines;
        lines.addLines (errors.loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }

private:
    std::optional<int> exitStatus() const
    {
        return exited && WIFEXITED (status) ? std::optional<int> (WEXITSTATUS (status)) : std::nullopt;
    }

    juce::File home, errors;
    pid_t pid = 0;
    int status = 0;
    bool exited = false;
};

/** A home folder of the test's own, removed after it. */
struct TemporaryHome
{
    TemporaryHome() { folder.createDirectory(); }
    ~TemporaryHome() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("ferrolume-app-home", {});
};

/** The raw parameter values the app saved in the home folder when it quit, in the table's order;
    nothing when it saved no state. */
std::optional<TessarySettings> savedSettings (const juce::File& home)
{
    const auto file = home.getChildFile (".config/Ferrolume.settings");
    juce::PropertiesFile properties (file, {});
    juce::MemoryBlock state;
    if (! file.existsAsFile() || ! state.fromBase64Encoding (properties.getValue ("filterState")) || state.isEmpty())
        return std::nullopt;

    PedalPluginProcessor processor (createTessaryDescriptor());
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    TessarySettings settings;
    for (const auto& entry : tessaryParameterTable)
        settings[entry.parameter] = processor.getValueTreeState().getRawParameterValue (entry.id)->load();

    return settings;
}

/** ALSA's own configuration with the default device made one that does not open, as on a machine
    without a sound card, and the devices given; written into the folder. Its path. */
juce::String alsaConfigurationWithoutDefault (const juce::File& folder, const juce::String& devices)
{
    const auto file = folder.getChildFile ("alsa.conf");
    file.replaceWithText (juce::File ("/usr/share/alsa/alsa.conf").loadFileAsString() + "\npcm.!default {\ntype hw\ncard 99\n}\n" + devices);
    return file.getFullPathName();
}

/** JACK's ALSA device as Debian's libasound2-plugins configures it; where that package is not
    installed, ALSA cannot open it and it stays silent. */
const juce::String jackDevice = "pcm.jack {\ntype jack\nplayback_ports {\n0 system:playback_1\n1 system:playback_2\n}\n"
                                "capture_ports {\n0 system:capture_1\n1 system:capture_2\n}\n"
                                "hint {\nshow on\ndescription \"JACK Audio Connection Kit\"\n}\n}\n";

void expectSettings (const TessarySettings& actual, const TessarySettings& expected)
{
    for (const auto& entry : tessaryParameterTable)
        EXPECT_NEAR (actual[entry.parameter], expected[entry.parameter], 0.0005f) << entry.name;
}

/** Gives the window the keyboard, as a desktop does with a window that opens. */
bool focusWindow (const juce::String& window)
{
    return xdotool ({ "windowfocus", "--sync", window });
}

/** Keys through the X server, to the window that has the keyboard: xdotool's key names. */
bool pressKeys (const juce::StringArray& keys)
{
    if (keys.isEmpty())
        return true;

    juce::StringArray arguments { "key", "--delay", "50" };
    arguments.addArray (keys);
    return xdotool (arguments);
}
} // namespace

TEST (StandaloneApp, StartsWithoutAWordAboutJackAndStaysUp)
{
    // No default device and JACK's ALSA device, with no JACK server running.
    TemporaryHome home;
    RunningApp app (home.folder, { "ALSA_CONFIG_PATH=" + alsaConfigurationWithoutDefault (home.folder, jackDevice) });
    ASSERT_TRUE (app.started()) << FERROLUME_STANDALONE_APP;
    ASSERT_FALSE (app.waitForWindow().isEmpty()) << "no window: " << app.describe();

    juce::Thread::sleep (1000);
    EXPECT_TRUE (app.isRunning()) << "the app ended within a second of its window showing";

    EXPECT_EQ (app.interrupt(), std::optional<int> (0)) << "Ctrl+C did not end the app cleanly";

    const auto errors = app.errorLines();
    for (const auto& line : errors)
        EXPECT_FALSE (line.containsIgnoreCase ("jack")) << line;

    if (! errors.isEmpty())
        std::cout << "The app's standard error:\n"
                  << errors.joinIntoString ("\n") << "\n";
}

TEST (StandaloneApp, OpensNoAudioDeviceButTheSystemsDefaultUntilTheUserChooses)
{
    // No default device, and a device that leaves a file behind when it is opened, as JACK's ALSA
    // device connects to JACK.
    TemporaryHome home;
    const auto probed = home.folder.getChildFile ("probed");
    const auto probe = "pcm.probe {\ntype file\nslave.pcm \"null\"\nformat \"raw\"\nfile \"" + probed.getFullPathName()
                       + "\"\nhint {\nshow on\ndescription \"Probe\"\n}\n}\n";

    RunningApp app (home.folder, { "ALSA_CONFIG_PATH=" + alsaConfigurationWithoutDefault (home.folder, probe) });
    ASSERT_TRUE (app.started());
    const auto window = app.waitForWindow();
    EXPECT_FALSE (probed.exists()) << "the app opened a device of its own choosing";
    ASSERT_FALSE (window.isEmpty()) << "no window: " << app.describe();
    EXPECT_EQ (app.interrupt(), std::optional<int> (0));
}

struct KeysCase
{
    const char* name;
    juce::StringArray keys;
    std::vector<std::pair<TessaryParameter, float>> changed;
};

void PrintTo (const KeysCase& keysCase, std::ostream* out)
{
    *out << keysCase.name;
}

class StandaloneAppKeyboard : public testing::TestWithParam<KeysCase>
{
};

TEST_P (StandaloneAppKeyboard, ReachesThePedalWithoutAClick)
{
    TemporaryHome home;
    RunningApp app (home.folder);
    ASSERT_TRUE (app.started());
    const auto window = app.waitForWindow();
    ASSERT_FALSE (window.isEmpty()) << "no window: " << app.describe();

    ASSERT_TRUE (focusWindow (window));
    juce::Thread::sleep (settleMs);
    ASSERT_TRUE (pressKeys (GetParam().keys));
    juce::Thread::sleep (settleMs);
    ASSERT_EQ (app.interrupt(), std::optional<int> (0));

    const auto saved = savedSettings (home.folder);
    ASSERT_TRUE (saved.has_value()) << "the app saved no state when it quit";

    TessarySettings expected;
    for (const auto& [parameter, value] : GetParam().changed)
        expected[parameter] = value;
    expectSettings (*saved, expected);
}

// Tab from the pedal goes to the first control, Shift+Tab to the last; the README lists the keys.
INSTANTIATE_TEST_SUITE_P (Keys, StandaloneAppKeyboard,
                          testing::Values (KeysCase { "NoKey", {}, {} },
                                           KeysCase { "TabUp", { "Tab", "Up" }, { { TessaryParameter::steps, 3.0f } } },
                                           KeysCase { "TabTabEnd", { "Tab", "Tab", "End" }, { { TessaryParameter::rate, 1.0f } } },
                                           KeysCase { "ShiftTabSpace", { "shift+Tab", "space" }, { { TessaryParameter::active, 0.0f } } }),
                          [] (const testing::TestParamInfo<KeysCase>& parameter) { return std::string (parameter.param.name); });

class StandaloneAppPresetsMenu : public testing::TestWithParam<const char*>
{
};

TEST_P (StandaloneAppPresetsMenu, LoadsThePresetChosenInIt)
{
    const auto* preset = findTessaryFactoryPreset (GetParam());
    ASSERT_NE (preset, nullptr);
    const auto position = static_cast<int> (preset - tessaryFactoryPresets().data()) + 1;

    TemporaryHome home;
    RunningApp app (home.folder);
    ASSERT_TRUE (app.started());
    const auto window = app.waitForWindow();
    ASSERT_FALSE (window.isEmpty()) << "no window: " << app.describe();
    ASSERT_TRUE (focusWindow (window));

    // The Presets button sits in the title bar beside Options; the menu opens as the button is
    // pressed, in a window of its own, and Down goes to the next preset from the first. Keys sent
    // before the menu shows would reach the pedal instead.
    // A click that comes while the new window still settles (JUCE 8 lays it out again once it
    // shows) can go unanswered, so the button is clicked again until the menu shows.
    const auto windowsBefore = app.visibleWindows();
    bool menuShows = false;
    for (int click = 0; click < 5 && ! menuShows; ++click)
    {
        ASSERT_TRUE (xdotool ({ "mousemove", "--window", window, "100", "14", "click", "1" }));
        menuShows = app.waitForMoreWindowsThan (windowsBefore, 2 * settleMs + 1000);
    }
    ASSERT_TRUE (menuShows) << "the Presets menu did not open: " << app.describe();
    juce::StringArray keys;
    for (int i = 0; i < position; ++i)
        keys.add ("Down");
    keys.add ("Return");
    ASSERT_TRUE (pressKeys (keys));
    juce::Thread::sleep (settleMs);
    ASSERT_EQ (app.interrupt(), std::optional<int> (0));

    const auto saved = savedSettings (home.folder);
    ASSERT_TRUE (saved.has_value()) << "the app saved no state when it quit";
    expectSettings (*saved, *preset->settings());
}

// The first, the first under a later heading, and the last.
INSTANTIATE_TEST_SUITE_P (Presets, StandaloneAppPresetsMenu, testing::Values ("Sixteenth Gate", "Slow Shimmer", "Gentle Motion"),
                          [] (const testing::TestParamInfo<const char*>& parameter) { return juce::String (parameter.param).removeCharacters (" ").toStdString(); });
