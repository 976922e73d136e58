/* An LV2 plug-in that passes its stereo input through and writes every time:Position the host
   sends it, one line each, to the file named by FERROLUME_PROBE_LOG (default
   /tmp/position-probe.log). A diagnostic for the Ardour harness, not real-time safe: it writes
   from run(). Built by ../probe-positions.sh. */

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* One instance's state, handed back by the host as the handle of each callback. calloc leaves the
   port pointers null and the counter at zero until connect_port and run fill them. */
typedef struct
{
    /* The host owns the port buffers; connect_port only stores their addresses, and cleanup frees
       none of them. */
    const float* in[2];
    float* out[2];
    const LV2_Atom_Sequence* control;
    FILE* log;
    /* Samples in the blocks already finished, so a line logged during a block gives the count at
       that block's start. */
    unsigned long long processed;
    /* URIs mapped to integers once, in instantiate, so that run compares numbers rather than
       strings. */
    LV2_URID position, frame, speed, bar, barBeat, beat, bpm, beatsPerBar, beatUnit;
    LV2_URID atomFloat, atomDouble, atomLong, atomInt, atomObject, atomBlank;
} Probe;

static LV2_Handle instantiate (const LV2_Descriptor* descriptor, double rate, const char* bundle,
                               const LV2_Feature* const* features)
{
    (void) descriptor;
    (void) bundle;
    LV2_URID_Map* map = NULL;

    /* The feature array ends with a null pointer, not a count. */
    for (int i = 0; features[i] != NULL; ++i)
        if (strcmp (features[i]->URI, LV2_URID__map) == 0)
            map = (LV2_URID_Map*) features[i]->data;

    const char* path = getenv ("FERROLUME_PROBE_LOG");
    /* With no URID map the file is not even opened, so the one null check below covers both
       failures. Append mode keeps the lines of earlier instances. */
    FILE* log = map != NULL ? fopen (path != NULL ? path : "/tmp/position-probe.log", "a") : NULL;

    if (log == NULL)
        return NULL;

    Probe* p = (Probe*) calloc (1, sizeof (Probe));
    p->log = log;
#define MAP(field, uri) p->field = map->map (map->handle, uri)
    MAP (position, LV2_TIME__Position);
    MAP (frame, LV2_TIME__frame);
    MAP (speed, LV2_TIME__speed);
    MAP (bar, LV2_TIME__bar);
    MAP (barBeat, LV2_TIME__barBeat);
    MAP (beat, LV2_TIME__beat);
    MAP (bpm, LV2_TIME__beatsPerMinute);
    MAP (beatsPerBar, LV2_TIME__beatsPerBar);
    MAP (beatUnit, LV2_TIME__beatUnit);
    MAP (atomFloat, LV2_ATOM__Float);
    MAP (atomDouble, LV2_ATOM__Double);
    MAP (atomLong, LV2_ATOM__Long);
    MAP (atomInt, LV2_ATOM__Int);
    MAP (atomObject, LV2_ATOM__Object);
    MAP (atomBlank, LV2_ATOM__Blank);
#undef MAP
    fprintf (log, "instantiate rate %g\n", rate);
    /* Puts this line in the file at once. Later lines may wait in the stdio buffer until it fills
       or cleanup closes the file. */
    fflush (log);
    return p;
}

static void connect_port (LV2_Handle handle, uint32_t port, void* data)
{
    Probe* p = (Probe*) handle;

    /* Ports 0 and 1 are the inputs, 2 and 3 the outputs, and any higher number is the control
       port: port 3 sets out[1]. */
    if (port < 2)
        p->in[port] = (const float*) data;
    else if (port < 4)
        p->out[port - 2] = (float*) data;
    else
        p->control = (const LV2_Atom_Sequence*) data;
}

/* the number an atom holds, or "-" when the host left it out */
static void print_number (const Probe* p, const char* name, const LV2_Atom* atom)
{
    /* The type is checked before the cast because hosts may send the same property as different
       number types. Nine and seventeen significant digits are enough to read a float and a double
       back exactly. */
    if (atom == NULL)
        fprintf (p->log, " %s -", name);
    else if (atom->type == p->atomFloat)
        fprintf (p->log, " %s %.9g", name, ((const LV2_Atom_Float*) atom)->body);
    else if (atom->type == p->atomDouble)
        fprintf (p->log, " %s %.17g", name, ((const LV2_Atom_Double*) atom)->body);
    else if (atom->type == p->atomLong)
        fprintf (p->log, " %s %lld", name, (long long) ((const LV2_Atom_Long*) atom)->body);
    else if (atom->type == p->atomInt)
        fprintf (p->log, " %s %d", name, ((const LV2_Atom_Int*) atom)->body);
    else
        fprintf (p->log, " %s ?", name);
}

static void run (LV2_Handle handle, uint32_t samples)
{
    Probe* p = (Probe*) handle;

    /* A host may give one buffer as both input and output; the copy is then needless, and memcpy
       must not be given overlapping memory. */
    for (int c = 0; c < 2; ++c)
        if (p->out[c] != p->in[c])
            memcpy (p->out[c], p->in[c], samples * sizeof (float));

    if (p->control != NULL)
    {
        LV2_ATOM_SEQUENCE_FOREACH (p->control, event)
        {
            /* Blank is the older name for an object atom with the same layout, so both may be read
               as LV2_Atom_Object below. */
            if (event->body.type != p->atomObject && event->body.type != p->atomBlank)
                continue;

            const LV2_Atom_Object* object = (const LV2_Atom_Object*) &event->body;

            if (object->body.otype != p->position)
                continue;

            /* These must start as null: lv2_atom_object_get fills in only the properties it finds,
               and print_number shows a null as "-". */
            const LV2_Atom *frame = NULL, *speed = NULL, *bar = NULL, *barBeat = NULL, *beat = NULL,
                           *bpm = NULL, *beatsPerBar = NULL, *beatUnit = NULL;
            /* Pairs of key and destination, ended by the 0. */
            lv2_atom_object_get (object, p->frame, &frame, p->speed, &speed, p->bar, &bar, p->barBeat, &barBeat,
                                 p->beat, &beat, p->bpm, &bpm, p->beatsPerBar, &beatsPerBar, p->beatUnit, &beatUnit, 0);
            /* The last number is the event's offset inside the block: after 512 samples, an event
               at 64 applies from sample 576. */
            fprintf (p->log, "position after %llu samples, block of %u, at %lld:", p->processed, samples,
                     (long long) event->time.frames);
            print_number (p, "frame", frame);
            print_number (p, "speed", speed);
            print_number (p, "bar", bar);
            print_number (p, "barBeat", barBeat);
            print_number (p, "beat", beat);
            print_number (p, "beatsPerMinute", bpm);
            print_number (p, "beatsPerBar", beatsPerBar);
            print_number (p, "beatUnit", beatUnit);
            fputc ('\n', p->log);
        }
    }

    /* Added only after the events are logged; moving it up would shift each logged count by one
       block. */
    p->processed += samples;
}

/* The counter is not reset here, so it runs on through deactivation and reactivation. */
static void activate (LV2_Handle handle)
{
    Probe* p = (Probe*) handle;
    fprintf (p->log, "activate after %llu samples\n", p->processed);
}

static void deactivate (LV2_Handle handle)
{
    Probe* p = (Probe*) handle;
    fprintf (p->log, "deactivate after %llu samples\n", p->processed);
}

static void cleanup (LV2_Handle handle)
{
    Probe* p = (Probe*) handle;
    /* The last line must come before fclose, which writes out what is still buffered, and the log
       pointer must be read before free. */
    fprintf (p->log, "cleanup after %llu samples\n", p->processed);
    fclose (p->log);
    free (p);
}

static const LV2_Descriptor descriptor = {
    "urn:quorvane:ferrolume-harness:position-probe", instantiate, connect_port, activate, run, deactivate, cleanup, NULL
};

/* The host asks for index 0, 1 and so on until it gets null, so null for index 1 ends the list. */
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    return index == 0 ? &descriptor : NULL;
}
