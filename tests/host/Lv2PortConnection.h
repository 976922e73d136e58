#pragma once

// How the tests' plain LV2 hosts connect a lilv instance's ports, as simple hosts do.

#include <juce_audio_basics/juce_audio_basics.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>

#include <vector>

/** Connects every port of @p instance: the audio inputs and outputs to the channels of @p in and
    @p out in order, the event input and output to the buffers given, and each control port (the
    host's enable and free-wheeling switches, the latency report) to a value of its own in
    @p controls, at its default. */
inline void connectLv2Ports (LilvWorld* world, const LilvPlugin* plugin, LilvInstance* instance, juce::AudioBuffer<float>& in,
                             juce::AudioBuffer<float>& out, void* eventsIn, void* eventsOut, std::vector<float>& controls)
{
    auto* audioClass = lilv_new_uri (world, LILV_URI_AUDIO_PORT);
    auto* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);
    auto* inputClass = lilv_new_uri (world, LILV_URI_INPUT_PORT);
    const auto numPorts = lilv_plugin_get_num_ports (plugin);
    controls.assign (numPorts, 0.0f);
    int audioInputs = 0, audioOutputs = 0;

    for (uint32_t index = 0; index < numPorts; ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, index);
        const auto input = lilv_port_is_a (plugin, port, inputClass);

        if (lilv_port_is_a (plugin, port, audioClass))
        {
            lilv_instance_connect_port (instance, index, input ? in.getWritePointer (audioInputs++) : out.getWritePointer (audioOutputs++));
        }
        else if (lilv_port_is_a (plugin, port, atomClass))
        {
            lilv_instance_connect_port (instance, index, input ? eventsIn : eventsOut);
        }
        else
        {
            LilvNode* defaultValue = nullptr;
            lilv_port_get_range (plugin, port, &defaultValue, nullptr, nullptr);
            controls[index] = defaultValue != nullptr ? lilv_node_as_float (defaultValue) : 0.0f;
            lilv_node_free (defaultValue);
            lilv_instance_connect_port (instance, index, &controls[index]);
        }
    }

    for (auto* node : { audioClass, atomClass, inputClass })
        lilv_node_free (node);
}
