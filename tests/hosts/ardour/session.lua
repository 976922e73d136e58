-- Ferrolume's Ardour harness, run by export-session.sh through Ardour's headless Lua interpreter
-- (ardour7-lua, i.e. /usr/lib/ardour7/luasession). Two stages, one per interpreter run:
--
--   session.lua create DIR NAME TEMPO LENGTH
--       a new 48 kHz session on the "None (Dummy)" backend (no JACK, no sound card): the tempo
--       (4/4) at the timeline's start and one stereo audio track "In" holding one region of
--       LENGTH samples at position 0. The region is made by bouncing the empty track, so that
--       Ardour writes its own source files (interchange/NAME/audiofiles/seed%L.wav, seed%R.wav);
--       the shell then fills them with the input's samples, which is what an import does.
--
--   session.lua export DIR NAME FORMAT PLUGIN START LENGTH OUTDIR OUTNAME PRESET [name=value ...]
--       loads the session, puts the plug-in (FORMAT lv2: PLUGIN is the URI; vst3: its name) at
--       the top of the track, sets its parameters, saves, and exports samples START..START+LENGTH
--       of the master bus with the export preset PRESET to OUTDIR/OUTNAME.wav.
--       Each value is the parameter's normalised value (0..1 over the parameter's range, a
--       choice's index / (choices - 1)); parameters are found by name, case-insensitively, among
--       the plug-in's controls (letters and digits only, so "Amps gain (dB)" is ampsgaindb), be they control ports, LV2 patch properties or VST3 parameters.
--
-- Every failure raises a Lua error: the interpreter then prints "Error: ..." and exits non-zero.

local function fail (...)
	error (table.concat ({ ... }, " "), 0)
end

local function need_session ()
	if not Session then fail ("no session") end
end

local function wait_cycles (n)
	for _ = 1, n do
		ARDOUR.LuaAPI.wait_for_process_callback (1, 1000)
	end
end

local function start_engine ()
	if not AudioEngine:set_backend ("None (Dummy)", "", "") then
		fail ("cannot select the None (Dummy) backend")
	end
end

local function create (dir, name, tempo, length)
	start_engine ()
	create_session (dir, name, 48000)
	need_session ()

	if Session:nominal_sample_rate () ~= 48000 then
		fail ("session rate", Session:nominal_sample_rate ())
	end

	local tm = Temporal.TempoMap.write_copy ()
	tm:set_tempo (Temporal.Tempo (tempo, tempo, 4), Temporal.timepos_t (0))
	tm:set_meter (Temporal.Meter (4, 4), Temporal.timepos_t (0))
	Temporal.TempoMap.update (tm)
	tm = nil

	local bpm = Temporal.TempoMap.read ():quarters_per_minute_at (Temporal.timepos_t (0))
	if math.abs (bpm - tempo) > 1e-9 then fail ("tempo is", bpm) end

	local tracks = Session:new_audio_track (2, 2, nil, 1, "In", ARDOUR.PresentationInfo.max_order,
	                                        ARDOUR.TrackMode.Normal, true)
	if tracks:size () ~= 1 then fail ("no track") end
	local track = tracks:front ()

	local itt = ARDOUR.InterThreadInfo ()
	local region = track:bounce_range (0, length, itt, ARDOUR.LuaAPI.nil_proc (), false, "seed")
	if region:isnil () then fail ("bounce failed") end

	local ar = region:to_audioregion ()
	ar:set_fade_in_active (false)
	ar:set_fade_out_active (false)
	track:playlist ():add_region (region, Temporal.timepos_t (0), 1, false)

	print (string.format ("created %s/%s: %g bpm, track %s, region of %d samples (%d channels)",
		dir, name, bpm, track:name (), region:length ():samples (), ar:n_channels ()))

	Session:save_state ("", false, false, false, false, false)
	close_session ()
end

-- a name as settings spell it: lower case, letters and digits only ("Amps gain (dB)" is ampsgaindb)
local function key_of (name)
	return (string.gsub (string.lower (name), "[^%w]", ""))
end

-- "name=value" arguments into { key = number }
local function parse_settings (first)
	local settings = {}
	for i = first, #arg do
		local key, value = string.match (arg[i], "^([^=]+)=([-+%d.eE]+)$")
		if not key or not tonumber (value) then fail ("bad setting", arg[i]) end
		settings[key_of (key)] = tonumber (value)
	end
	return settings
end

local function new_plugin (format, id)
	local kind
	if format == "lv2" then
		kind = ARDOUR.PluginType.LV2
	elseif format == "vst3" then
		kind = ARDOUR.PluginType.VST3
	else
		fail ("unknown format", format)
	end

	local proc = ARDOUR.LuaAPI.new_plugin (Session, id, kind, "")
	if proc:isnil () then
		print ("plug-ins of this format that Ardour knows:")
		for p in ARDOUR.LuaAPI.list_plugins ():iter () do
			if p.type == kind then print ("  ", p.name, p.unique_id) end
		end
		fail ("no", format, "plug-in", id)
	end
	return proc
end

-- Every control of the insert, by key_of (its name): { control, param, name }. Ardour names an
-- LV2 patch property "property-" and its URI (property-urn:quorvane:ferrolume:steps): it is found
-- by the URI's last segment too (steps).
local function controls_of (proc)
	local found = {}
	local automatable = proc:to_automatable ()
	for param in automatable:all_automatable_params ():iter () do
		local control = automatable:automation_control (param, false)
		if not control:isnil () then
			local entry = { control = control, param = param, name = control:name () }
			found[key_of (entry.name)] = entry
			local last = string.match (entry.name, "^property%-.*[:#/]([^:#/]+)$")
			if last and not found[key_of (last)] then found[key_of (last)] = entry end
		end
	end
	return found
end

-- Ardour's AutomationType numbers: 7 a plug-in's parameter (a control port or a VST3
-- parameter), 8 an LV2 patch property
local function describe (c)
	local kind = c.param:type ()
	local what = (kind == 7) and "parameter" or (kind == 8) and "property" or ("type " .. tostring (kind))
	return string.format ("%s %d (\"%s\"), range %g..%g", what, c.param:id (), c.name, c.control:lower (), c.control:upper ())
end

local function export (dir, name, format, id, start, length, outdir, outname, preset, settings)
	start_engine ()
	load_session (dir, name)
	need_session ()

	local track = Session:route_by_name ("In")
	if track:isnil () then fail ("no track In") end

	local proc = new_plugin (format, id)
	if track:add_processor_by_index (proc, 0, nil, true) ~= 0 then fail ("cannot add the plug-in") end
	local plugin = proc:to_insert ():plugin (0)
	print (string.format ("plug-in: %s (%s), %s", plugin:name (), plugin:unique_id (), format))

	local controls = controls_of (proc)
	local keys = {}
	for key, c in pairs (controls) do
		-- a control found under two keys is listed under the shorter
		if not keys[c.name] or #key < #keys[c.name] then keys[c.name] = key end
	end
	local listed = {}
	for _, key in pairs (keys) do listed[#listed + 1] = key end
	table.sort (listed)
	for _, key in ipairs (listed) do
		print (string.format ("  control %-8s %s, now %g", key, describe (controls[key]), controls[key].control:get_value ()))
	end

	for key, normalised in pairs (settings) do
		local c = controls[key]
		if not c then fail ("the plug-in has no control", key) end
		if normalised < 0 or normalised > 1 then fail ("not normalised:", key, normalised) end
		local value = c.control:lower () + normalised * (c.control:upper () - c.control:lower ())
		c.control:set_value (value, PBD.GroupControlDisposition.NoGroup)
	end

	-- a few process cycles, so that LV2 patch:Set messages and VST3 changes reach the plug-in
	wait_cycles (8)

	for key, normalised in pairs (settings) do
		local c = controls[key].control
		print (string.format ("  set %-12s %g -> %g", key, normalised, c:get_value ()))
	end

	print (string.format ("  the plug-in's latency: %d samples", proc:signal_latency ()))

	Session:save_state ("", false, false, false, false, false)

	local e = Session:simple_export ()
	if not e:set_preset (preset) then fail ("no export preset", preset) end
	e:set_folder (outdir)
	e:set_name (outname)
	e:set_range (start, start + length)
	if not e:check_outputs () then fail ("the master bus has no outputs to export") end

	local t0 = ARDOUR.LuaAPI.monotonic_time ()
	if not e:run_export () then fail ("export failed") end
	print (string.format ("exported samples %d..%d in %.2f s", start, start + length,
		(ARDOUR.LuaAPI.monotonic_time () - t0) / 1e6))

	close_session ()
end

local mode = arg[1]
if mode == "create" then
	create (arg[2], arg[3], tonumber (arg[4]), math.floor (tonumber (arg[5])))
elseif mode == "export" then
	export (arg[2], arg[3], arg[4], arg[5], math.floor (tonumber (arg[6])), math.floor (tonumber (arg[7])),
		arg[8], arg[9], arg[10], parse_settings (11))
else
	fail ("usage: session.lua create|export ...")
end
