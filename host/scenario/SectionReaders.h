// SectionReaders.h: the readers of a scenario's sections, one file each. A section reader
// takes the whole scenario object and reads its one key into the records; when the key is
// absent the records keep their defaults. ReadScenario calls them in a fixed order, so the
// error of a bad file is always the first bad place in that order. A new part of the format
// is a new key in ReadScenario's list and a new reader here. No Windows header.
#pragma once

#include "host/scenario/JsonReader.h"
#include "host/scenario/Scenario.h"

#include <string>
#include <vector>

namespace host {

// ---------------------------------------------------------------------------------------------
// Sections: each reads one key of the scenario object
// ---------------------------------------------------------------------------------------------

bool ReadScreenshotsSection(JsonReader& r, const Json& scenario, std::string& folder,
                            std::vector<int>& frames, int& repeats);
bool ReadHostSection(JsonReader& r, const Json& scenario, bool& refuseRegistration,
                     double& stepCostMs);
bool ReadClockSection(JsonReader& r, const Json& scenario, ClockSpec& clock);
bool ReadVideoSection(JsonReader& r, const Json& scenario, VideoSpec& video);

// The settings applied to config in file order.
bool ReadConfigSection(JsonReader& r, const Json& scenario, HostConfig& config);

bool ReadClientFilesSection(JsonReader& r, const Json& scenario,
                            std::vector<ClientFileSpec>& files);

// Absent: one star named Sun.
bool ReadBodiesSection(JsonReader& r, const Json& scenario, std::vector<BodySpec>& bodies);

bool ReadMeshesSection(JsonReader& r, const Json& scenario, std::vector<MeshSpec>& meshes);

bool ReadOverlaySection(JsonReader& r, const Json& scenario, OverlaySpec& overlay);

bool ReadCelestialSection(JsonReader& r, const Json& scenario, CelestialSpec& celestial);

bool ReadVesselsSection(JsonReader& r, const Json& scenario, std::vector<VesselSpec>& vessels);

// The keys given change the default camera: 1 AU from the star, looking at it.
bool ReadCameraSection(JsonReader& r, const Json& scenario, const BodySpec& star,
                       CameraSpec& camera);

// The events sorted by frame, in file order within a frame; camera events are checked
// against the start camera.
bool ReadTimelineSection(JsonReader& r, const Json& scenario, const CameraSpec& startCamera,
                         std::vector<TimelineEvent>& events);

// true, or {"events": [...]}: the launch dialog before each run, with its events.
bool ReadLaunchDialogSection(JsonReader& r, const Json& scenario, LaunchDialogSpec& dialog);

// ---------------------------------------------------------------------------------------------
// Values that a section and the timeline's events share
// ---------------------------------------------------------------------------------------------

// An object of configuration parameters, by name or number, in file order.
bool ReadConfig(JsonReader& r, const Json& j, std::vector<ConfigSetting>& out,
                const std::string& path);
// Camera keys applied to camera: only the keys given change it.
bool ReadCamera(JsonReader& r, const Json& j, CameraSpec& camera, const std::string& path);
// {"body", "keys": [{"frame", "lng", "lat", "alt", "heading", "pitch", "aperture"}, ...]}:
// frames ascending; a key's omitted values are the key's before it.
bool ReadCameraPath(JsonReader& r, const Json& j, CameraPathSpec& path, const std::string& at);
bool ReadVessel(JsonReader& r, const Json& j, VesselSpec& vessel, const std::string& path);
// A vessel's "animations".
bool ReadAnimations(JsonReader& r, const Json& vessel, std::vector<AnimationSpec>& animations,
                    const std::string& path);
// A vessel's mesh entry: {"file", "visibility", "offset", "use"}.
bool ReadMeshRef(JsonReader& r, const Json& item, MeshRefSpec& mesh, const std::string& path);
// A planet's surface label list: as a celestial marker list, with any colour number.
bool ReadSurfaceLabelList(JsonReader& r, const Json& j, CelestialMarkerSpec& list,
                          const std::string& path);
// A surface base of a body, with its tiles and structures.
bool ReadBase(JsonReader& r, const Json& j, BaseSpec& base, const std::string& path);

}  // namespace host
