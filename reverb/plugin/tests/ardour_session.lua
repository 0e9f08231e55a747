-- A headless Ardour session for the host tests (ardour7-lua on Ardour's dummy backend):
-- the backend's sine generators feed a stereo track with one plug-in on it; a second track
-- records that track's output, so the recording is what the plug-in made.
-- Arguments: session folder, plug-in name, plug-in type (LXVST, VST3 or LV2), seconds.
local folder, pluginName, pluginType, seconds = arg[1], arg[2], arg[3], tonumber(arg[4] or "3")

local backend = AudioEngine:set_backend("None (Dummy)", "", "")
assert(backend, "no dummy backend")
backend:set_device_name("Sine Wave")
assert(AudioEngine:start(false) == 0, "the audio engine did not start")
local session = create_session(folder, "session", 48000)
assert(session, "no session")

local order = ARDOUR.PresentationInfo.max_order
local mode = ARDOUR.TrackMode.Normal
local fx = Session:new_audio_track(2, 2, nil, 1, "fx", order, mode, true):front()
local rec = Session:new_audio_track(2, 2, nil, 1, "rec", order, mode, false):front()

local plugin = ARDOUR.LuaAPI.new_plugin(Session, pluginName, ARDOUR.PluginType[pluginType], "")
assert(not plugin:isnil(), "plug-in not found: " .. pluginName)
assert(fx:add_processor_by_index(plugin, 0, nil, true) == 0, "the plug-in was not added")
local insert = plugin:to_plugininsert()
print(string.format("pins %d %d", insert:input_streams():n_audio(),
                    insert:output_streams():n_audio()))

-- The fx track plays what comes in; its output goes to the recording track only.
fx:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput,
                                  PBD.GroupControlDisposition.NoGroup)
fx:output():disconnect_all(nil)
rec:input():disconnect_all(nil)
for c = 0, 1 do
    rec:input():audio(c):connect(fx:output():audio(c):name())
end
rec:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)

Session:goto_start()
Session:maybe_enable_record(false)
Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(math.floor(seconds * 1000000))
Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(500000)
Session:save_state("", false, false, false, false, false)
close_session()
print("recorded")
