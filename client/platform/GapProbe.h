#pragma once
// A measuring aid of bench/gui, off unless ORV_GAP_PROBE names a file: a 1-ms timer on the GUI
// thread writes each gap of 20 ms or more between its ticks ("gap <end, ms since the epoch>
// <length ms> <ms of it that drew frames>", the scene graph's synchronising, rendering and
// swapping), and the first frame of each Qt Quick window ("frame <ms since the epoch> <title>",
// then "cpu <process CPU ms> <GUI thread CPU ms>" at that frame). While "<file>.off" exists
// (looked at once a second) the 1-ms timer rests.
namespace platform {

// Call on the GUI thread once the application object exists.
void startGapProbe();

}  // namespace platform
