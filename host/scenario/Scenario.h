// Scenario.h: a scenario file as plain records. A scenario is a JSON object with comments
// allowed, every key optional; units in the file are metres, kilograms, seconds and degrees
// (radians in the records), and every record below holds what the file said or the default
// written beside it. No Windows header.
#pragma once

#include "host/scenario/ConfigParams.h"
#include "sdk/VandrelRecords.h"

#include <optional>
#include <string>
#include <vector>

namespace host {

// ---------------------------------------------------------------------------------------------
// Bodies
// ---------------------------------------------------------------------------------------------

// Planet object parameters (vdxGetObjectParam), by number.
struct PlanetParams {
    int maxLevel = 8;                      //  1
    bool ripple = false;                   //  2
    double hazeExtent = 0.0;               //  3
    double hazeDensity = 1.0;              //  4
    double hazeShift = 0.0;                //  5
    VECTOR3 hazeColour = {0.6, 0.7, 1.0};  //  6
    double fog[6] = {0, 0, 0, 0, 0, 0};    //  7 f0, f1, h0, R, G, B
    double shadowColour = 0.0;             //  8
    bool hasClouds = false;                //  9
    double cloudAltitude = 4000.0;         // 10 (m)
    double cloudRotation = 0.0;            // 11 (radians)
    float cloudShadowDepth = 1.0f;         // 12
    bool cloudMicro = false;               // 13
    double cloudMicroAltMin = 2000.0;      // 14 (m)
    double cloudMicroAltMax = 20000.0;     // 15 (m)
    bool hasRings = false;                 // 16
    double ringMinRadius = 1.2;            // 17 (planet radii)
    double ringMaxRadius = 2.3;            // 18 (planet radii)
};

// An exponential atmosphere: p(h) = p0 exp(-h / H), rho(h) = rho0 exp(-h / H).
struct AtmosphereSpec {
    ATMCONST constants = {};
    double scaleHeight = 8500.0;  // H (m)
};

// A ground tile of a base: a flat quad the host makes in the base's frame (x, z of its centre
// and its extent along x and z, m), or a mesh of exactly one group; with its texture.
struct BaseTileSpec {
    std::string mesh;       // empty: the host's quad
    std::string texture;    // under Textures\ (empty: none)
    double centre[2] = {0.0, 0.0};
    double extent[2] = {100.0, 100.0};
};

// A structure of a base: a mesh placed at offset in the base's frame (m).
struct BaseStructureSpec {
    std::string mesh;
    VECTOR3 offset = {0, 0, 0};
    double elevation = 0.0;  // shadow geometry: the height of the ground it falls on (m)
};

struct BaseSpec {
    std::string name;
    double longitude = 0.0;  // radians
    double latitude = 0.0;   // radians
    double altitude = 0.0;   // m above the mean radius
    double size = 2000.0;    // m
    double heading = 0.0;    // radians, turn of the base's x axis from east towards north
    std::vector<BaseTileSpec> tiles;
    std::vector<BaseStructureSpec> before;   // drawn before the shadows
    std::vector<BaseStructureSpec> after;    // cast the shadows, drawn after them
    std::vector<BaseStructureSpec> shadows;  // shadow geometry; none given: the after list
};

// A label list of the sky (celestial markers) or of a planet's surface (surface markers; the
// labels at lng, lat on the mean radius).
struct CelestialLabelSpec {
    // Radians; the direction is (cos lat cos lng, sin lat, cos lat sin lng).
    double lng = 0, lat = 0;
    std::string label[2];     // either may be empty (none)
};

struct CelestialMarkerSpec {
    std::string name;
    int colour = 0;  // 0 .. 5
    int shape = 0;   // 0 .. 6
    double size = 1.0;
    double distfac = 1.0;
    uint32_t flag = 0;
    bool active = true;
    std::vector<CelestialLabelSpec> labels;
};

struct BodySpec {
    std::string name;
    bool star = false;
    double radius = 6.371e6;
    double mass = 5.972e24;
    // Either a fixed global position or a circular orbit in the ecliptic plane (x-z).
    VECTOR3 position = {0, 0, 0};
    std::string orbitCentre;      // empty: position is global and fixed
    double orbitRadius = 0.0;     // m
    double orbitPeriod = 0.0;     // s; 0: no motion along the orbit
    double orbitPhase = 0.0;      // radians at simulation time 0, from +x towards +z
    double rotationPeriod = 0.0;  // s, sidereal; 0: no rotation
    double rotationOffset = 0.0;  // radians at simulation time 0
    double obliquity = 0.0;       // radians, tilt of the axis about the global x axis
    PlanetParams params;
    std::optional<AtmosphereSpec> atmosphere;
    std::vector<BaseSpec> bases;
    // GetSurfaceMarkers: the planet's surface label lists; a colour outside 0 .. 5 is kept as
    // the file gives it.
    std::vector<CelestialMarkerSpec> labels;
};

// ---------------------------------------------------------------------------------------------
// Meshes: what a Wavefront OBJ file cannot say, per group
// ---------------------------------------------------------------------------------------------

struct MeshGroupSpec {
    std::string name;                   // the group's name in the file ("o" / "g"), or
    int index = -1;                     // its number in the host mesh
    std::optional<uint32_t> userFlags;  // GRPFLAG_* (0x2 hidden, 0x4 unlit)
    std::string texture2;               // second texture (under Textures\), empty: none
    double texture2Weight = 0.0;
    std::optional<int> mfd;      // panel meshes: the group shows MFD 0 .. 10
    std::optional<int> surface;  // panel meshes: the group shows panel surface k
    // The group record's raw numbers, as a mesh file could never give them (-2 "as the
    // previous group", numbers past the lists): what a client must survive.
    std::optional<int32_t> materialIndex;
    std::optional<int32_t> textureIndex;
    // {position, value}: the group's index list written at position (a vertex number the
    // group may not have).
    std::vector<std::pair<int, int>> setIndices;
    bool empty = false;  // the group keeps no vertex and no index
};

struct MeshSpec {
    std::string name;  // what vessels and vdxLoadMesh ask for
    std::string file;  // under Meshes\ (.obj)
    std::vector<MeshGroupSpec> groups;
};

// ---------------------------------------------------------------------------------------------
// Vessels
// ---------------------------------------------------------------------------------------------

// A value that is constant or swings between two values (exhaust levels, animation states).
struct LevelSpec {
    double value = 1.0;
    double minimum = 0.0;  // used when period > 0: min + (max - min) (1 - cos(2 pi t / T)) / 2
    double maximum = 1.0;
    double period = 0.0;  // s; 0: constant value
    double At(double simTime) const;
};

struct MeshRefSpec {
    std::string file;            // a scenario mesh's name, or a file under Meshes\ (.obj)
    uint16_t visibility = 0x1;   // MESHVIS_*
    VECTOR3 offset = {0, 0, 0};  // vessel frame (m)
    bool keepTemplate = true;    // true: KeepMeshTemplate + GetMeshTemplate; false: copies
};

struct ExhaustSpecS {
    VECTOR3 position = {0, 0, 0};
    VECTOR3 direction = {0, 0, -1};
    double length = 10.0;
    double width = 1.0;
    double offset = 0.0;
    double modulate = 0.0;
    LevelSpec level;
    std::string texture;  // empty: the client's default
};

struct BeaconSpecS {
    uint32_t shape = 0;
    std::optional<VECTOR3> position;  // none: a beacon without position
    VECTOR3 colour = {1, 1, 1};
    double size = 1.0;
    double falloff = 0.5;
    double period = 0.0;
    double duration = 0.0;
    double offset = 0.0;
    bool active = true;
};

struct LightSpecS {
    int type = 1;  // 1 point, 2 spot, 3 directional
    bool active = true;
    double intensity = 1.0;
    VECTOR3 position = {0, 0, 0};
    VECTOR3 direction = {0, 0, 1};
    COLOUR4 diffuse = {1, 1, 1, 1};
    COLOUR4 specular = {1, 1, 1, 1};
    COLOUR4 ambient = {0, 0, 0, 1};
    double range = 100.0;
    double attenuation[3] = {1.0, 0.0, 0.0};
    double umbra = 0.3;     // radians
    double penumbra = 0.5;  // radians
};

// One component of a vessel animation: while the animation's state runs through [state0,
// state1] it moves a mesh of the vessel's list (or its groups) and, through them, its
// children. The transform is the host's record that the graphics client reads.
struct AnimationComponentSpec {
    enum class Kind { None = 0, Rotate = 1, Translate = 2, Scale = 3 };
    double state0 = 0.0;
    double state1 = 1.0;
    Kind kind = Kind::None;
    int32_t mesh = -1;              // index in the vessel's mesh list; -1 none (any value kept)
    std::vector<uint32_t> groups;   // empty: the whole mesh
    VECTOR3 ref = {0, 0, 0};        // rotation and scaling: the reference point (vessel frame)
    VECTOR3 axis = {0, 1, 0};       // rotation
    double angle = 0.0;             // rotation, radians at the end of the range
    VECTOR3 shift = {0, 0, 0};      // translation at the end of the range (m)
    VECTOR3 scale = {1, 1, 1};      // scaling at the end of the range
    std::vector<AnimationComponentSpec> children;
};

struct AnimationSpec {
    double defaultState = 0.0;
    double state = 0.0;  // the state at the start; timeline "animation" events change it
    std::vector<AnimationComponentSpec> components;
};

// A particle stream the host asks the client for when the vessel is made: an exhaust attached
// by value or by reference (tracked), or the reentry stream. The spec is the host's record as
// the file gives it (any numbers, degenerate ones included), or none for the client's default.
struct StreamSpecS {
    enum class Kind { Exhaust, Tracked, Reentry };
    Kind kind = Kind::Exhaust;
    bool defaultSpec = false;
    PARTICLESTREAMSPEC spec = {0,    1.0,  10.0, 10.0, 0.2, 10.0, 0.2, 1.0,
                               PARTICLESTREAMSPEC::EMISSIVE,     PARTICLESTREAMSPEC::LVL_LIN,
                               0.0,  1.0,  PARTICLESTREAMSPEC::ATM_FLAT, 1.0, 1.0, nullptr};
    std::string texture;         // under Textures\ (empty: none, the client's default)
    VECTOR3 position = {0, 0, 0};     // vessel frame
    VECTOR3 direction = {0, 0, 1};    // of the thrust: the particles leave against it
    LevelSpec level;
    // Tracked streams: the attached position moves to position + travel over the level's
    // swing (the host writes the vector the stream holds by reference).
    VECTOR3 travel = {0, 0, 0};
};

struct VesselSpec {
    std::string name;
    std::string className = "Generic";
    bool hasClassName = true;  // false: GetClassNameA answers none
    double size = 10.0;        // mean radius (m)
    double mass = 10000.0;
    // Placement: over a body (longitude, latitude, altitude; moves with the body) or global.
    std::string body;  // empty: position is global
    double longitude = 0.0;
    double latitude = 0.0;
    double altitude = 0.0;
    VECTOR3 position = {0, 0, 0};
    VECTOR3 velocity = {0, 0, 0};  // global (m/s), added to the placement every step
    double heading = 0.0;          // radians; with pitch and bank, relative to the local horizon
    double pitch = 0.0;
    double bank = 0.0;
    std::optional<double> airspeed;  // m/s; none: the speed relative to the body below
    std::optional<double> density;   // kg/m^3; none: from the body's atmosphere
    std::vector<MeshRefSpec> meshes;
    std::vector<ExhaustSpecS> exhausts;
    std::vector<StreamSpecS> streams;
    std::vector<BeaconSpecS> beacons;
    std::vector<LightSpecS> lights;
    std::vector<AnimationSpec> animations;
    // Virtual cockpit displays: the mesh (in this vessel's list) and group that show the HUD
    // and MFDs 0 .. 9; a mesh of -1 means no display.
    VCDISPLAYSPEC vcHud = {-1, -1};
    VCDISPLAYSPEC vcMfd[10] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1},
                               {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
    bool HasVcDisplays() const;
};

// ---------------------------------------------------------------------------------------------
// Camera, clock, video, client files
// ---------------------------------------------------------------------------------------------

struct CameraSpec {
    // Placement: over a body, beside a vessel, or global.
    std::string body;
    double longitude = 0.0;
    double latitude = 0.0;
    double altitude = 0.0;
    std::string vessel;  // the camera at the vessel plus offset (vessel frame)
    VECTOR3 offset = {0, 0, -50};
    std::optional<VECTOR3> position;  // global
    // Orientation: towards a named object, along a global direction, or by heading and pitch
    // in the local horizon of the body (body placement only).
    std::string target;
    std::optional<VECTOR3> direction;
    std::optional<VECTOR3> along;  // vessel placement: a direction in the vessel's frame, with
                                   // the vessel's up as the camera's up (a cockpit's view)
    double heading = 0.0;       // radians from north towards east
    double pitch = 0.0;         // radians above the horizon
    std::optional<VECTOR3> up;  // global; default: the local vertical, else ecliptic north
    double aperture = 0.349065850398866;  // half the vertical field of view (radians), 20 deg
    int mode = 1;                         // vdxCameraMode: 0 cockpit, 1 external
    bool internal = false;                // vdxCameraInternal
    int cockpit = 1;                      // vdxCockpitMode: 1 generic, 2 panels, 3 virtual cockpit
    std::string proxy;                    // empty: the body nearest to the camera's surface
};

// A camera over a body: its place in the planet frame and its direction in the local horizon.
struct BodyCameraPose {
    double longitude = 0.0;  // radians
    double latitude = 0.0;   // radians
    double altitude = 0.0;   // m above the mean radius
    double heading = 0.0;    // radians from north towards east
    double pitch = 0.0;      // radians above the horizon
};

// A key pose of a camera path: the camera's pose at a frame, with half its vertical field of
// view.
struct CameraPathKey {
    int frame = 0;
    BodyCameraPose pose;
    double aperture = 0.349065850398866;  // radians, 20 deg
};

// A camera flown through key poses over one body, frame by frame (host/world/CameraPath.h).
struct CameraPathSpec {
    std::string body;
    std::vector<CameraPathKey> keys;  // at least one, in ascending frames
};

struct ClockSpec {
    double start = 0.0;    // s
    double mjd = 51544.5;  // date at the start
    double step = 0.02;    // s per frame
    bool paused = false;
};

struct VideoSpec {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    int device = 0;
    int mode = 0;
};

// A file in the working directory that the host writes before it loads the module (a client's
// configuration). It exists for the session: the host removes it at the end unless kept.
struct ClientFileSpec {
    std::string file;                // relative to the working directory
    bool absent = false;             // delete it before the start
    bool keep = false;               // leave it after the session
    std::vector<std::string> lines;  // written as they are
};

// A texture the host requests when a run begins (RequestTexture with these flags) and gives
// back when it ends; with `blitAt`, it is blitted once onto the background of the host's panel.
struct OverlayTexture {
    std::string name;
    int flags = 0;
    std::optional<VECTOR3> blitAt;  // x, y on the panel background
};

// What Render2DOverlay draws through the client each frame. Everything is off by default.
struct OverlaySpec {
    bool panel = false;        // DrawPanelMesh with the panel mesh
    std::string panelMesh;     // a scenario mesh or file; empty: the host's own panel
    std::string panelTexture;  // background of the host's panel (under Textures\);
                               // empty: a surface made and filled by the host
    double panelScale = 1.0;
    std::optional<VECTOR3> panelOffset;  // x, y in window pixels; none: the bottom left
    bool mfds = false;                   // 11 MFD surfaces, redrawn every frame
    std::vector<int> missingMfds;        // MFDs the host does not make (GetMFDSurface: none)
    int mfdSize = 256;
    bool hud = false;           // a sketchpad on the back buffer every frame
    bool blits = false;         // fills and blits between MFD surfaces every frame
    std::vector<int> dcFrames;  // frames with AcquireSurfaceDC on the back buffer
    std::vector<OverlayTexture> textures;  // requested in this order; answers logged
    bool surfaceCalls = false;  // surface callbacks with good and bad arguments, answers logged
};

// ---------------------------------------------------------------------------------------------
// Timeline
// ---------------------------------------------------------------------------------------------

struct ConfigSetting {
    int number = 0;
    double value = 0.0;       // numbers and booleans
    std::string text;         // 19
    StarRenderPrm star = {};  // 12
};

// A change the host asks of a graphics client's mesh of a vessel (the mesh callbacks): the
// mesh is the client's answer to LookupVisualMesh(the vessel's visual, mesh).
struct MeshChangeSpec {
    enum class Kind { GroupEdit, Texture, Material, Property };
    Kind kind = Kind::GroupEdit;
    std::string vessel;
    int mesh = 0;
    // GroupEdit: ApplyMeshGroupEdit(mesh, group, {flags, userFlags, vertices, indices}).
    int group = 0;
    uint32_t flags = 0;
    uint32_t userFlags = 0;
    std::vector<NTVERTEX> vertices;
    std::vector<uint16_t> indices;  // empty: vertices 0 .. n - 1
    // Texture: ChangeMeshTexture(mesh, slot, RequestTexture(file)).
    int slot = 0;
    std::string file;
    // Material: ChangeMeshMaterial(mesh, index, material).
    int index = 0;
    MATERIAL material = {};
    // Property: ChangeMeshProperty(mesh, property, value).
    int property = 0;
    int value = 0;
};

// A change of a vessel's own mesh list (the host's side), after which the client is told with
// the vessel event of the change (ForwardVisualEvent): a mesh added or replaced at an index
// (event 0), deleted (1; index -1 deletes all), its visibility (2) or its offset (7) changed.
struct MeshListSpec {
    enum class Kind { Add, Remove, Visibility, Offset };
    Kind kind = Kind::Add;
    std::string vessel;
    int index = 0;
    MeshRefSpec mesh;  // Add: the new entry; Visibility and Offset: its new value
};

// A vessel event as the host forwards it to the client, with any event number and context;
// `foreign` names a pointer that is no visual of the client instead of the vessel's visual.
struct VisualEventSpec {
    std::string vessel;
    int event = 0;
    int context = 0;
    bool foreign = false;
};

struct TimelineEvent {
    enum class Kind {
        Camera,
        CreateVessel,
        DeleteVessel,
        Key,
        Pause,
        Step,
        Config,
        Screenshot,
        EndRun,
        Focus,
        DebugString,
        Log,
        PopupsChanged,
        MeshChange,
        Animation,
        MeshList,
        VisualEvent,
        CameraPath,
    };
    int frame = 0;
    int run = 0;  // 0: every run; else only that run (1-based)
    Kind kind = Kind::Log;
    std::string cameraChange;  // Camera: the event's camera keys (JSON), applied to the
                               // camera of that moment; checked against the start camera
    VesselSpec vessel;
    std::string text;  // vessel to delete or focus, debug string, log text
    unsigned virtualKey = 0;
    bool keyUp = false;        // Key: send only the key-up message
    bool keyDownOnly = false;  // Key: send only the key-down message
    bool flag = false;         // Pause, EndRun (fast close)
    double value = 0.0;        // Step; EndRun: ms the host waits before it ends the run
    std::vector<ConfigSetting> config;
    MeshChangeSpec meshChange;
    // Animation: the state of animation `animationIndex` of vessel `text`.
    int animationIndex = 0;
    double animationState = 0.0;
    MeshListSpec meshList;
    VisualEventSpec visualEvent;
    CameraPathSpec cameraPath;  // CameraPath: the camera from this frame to its last key
};

// ---------------------------------------------------------------------------------------------
// The launch dialog
// ---------------------------------------------------------------------------------------------

// One step of a person at the launch dialog, played in file order before a run. Controls are
// named by their number, looked up on the video tab and then in the windows that the dialog
// owns (a client's own windows opened from the tab).
struct DialogEvent {
    enum class Kind {
        Click,       // a button, check box or radio button, as the mouse clicks it
        Pick,        // a list entry, by position or by its text
        Type,        // the edit's text selected and replaced, one character at a time
        Inspect,     // the control's state written to the log
        Resize,      // the video tab's window made width x height
        Screenshot,  // the dialog, or the visible window with the title in text
        Log,         // "scenario: text" in the log
        Launch,      // the dialog closes and the run starts (later events wait for the next run)
    };
    int run = 0;  // 0: before every run; else only before that run (1-based)
    Kind kind = Kind::Log;
    int control = 0;
    int entry = -1;       // Pick: the entry's position; -1 when picked by text
    std::string text;     // Pick by text, Type, Screenshot (empty: the dialog), Log
    int width = 0;        // Resize
    int height = 0;
};

// The launch dialog shown before each run: off unless the scenario has the section.
struct LaunchDialogSpec {
    bool show = false;
    std::vector<DialogEvent> events;  // file order
};

// ---------------------------------------------------------------------------------------------
// The scenario
// ---------------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------
// The celestial sphere's host data
// ---------------------------------------------------------------------------------------------

// A constellation line: two points on the sky (radians), the host's line record.
struct ConstellationLineSpec {
    float lng1 = 0, lat1 = 0, lng2 = 0, lat2 = 0;
};

struct CelestialSpec {
    // Answered by LoadConstellationLines: the scenario's lines, then the file's.
    std::vector<ConstellationLineSpec> constellations;
    std::string constellationFile;  // in the working folder; empty: none
    std::vector<CelestialMarkerSpec> markers;  // GetCelestialMarkers
};

// The records of a constellation line file: 16 bytes each, {lng1, lat1, lng2, lat2} as
// little-endian float32 (radians). A trailing partial record is not a record.
std::vector<ConstellationLineSpec> ReadConstellationFile(const uint8_t* data, size_t size);

// Fuzzing: any bytes, read as the JSON text of one surface base of a body; 0 unless a base
// read from them breaks what it promises (a name, a size and tile extents above 0) or a
// refusal names no place.
int FuzzBaseRecord(const uint8_t* data, size_t size);

struct Scenario {
    std::string title;
    std::string client;  // empty: Corvane
    std::optional<int> frames;
    int runs = 1;
    std::string shotDir;  // empty: Screenshots
    std::vector<int> shotFrames;
    // RenderFrame calls with the clock held before each capture (a client that draws on a
    // thread of its own presents a frame after the call that released it).
    int shotRepeats = 1;
    bool refuseRegistration = false;
    // A simulation step that costs this much CPU time (ms, spent between clbkPreStep and
    // clbkPostStep): a host as busy as a real simulator, for timing a client against it.
    double stepCostMs = 0.0;
    HostConfig config;
    ClockSpec clock;
    VideoSpec video;
    std::vector<ClientFileSpec> clientFiles;
    std::vector<BodySpec> bodies;  // the star first
    std::vector<MeshSpec> meshes;
    std::vector<VesselSpec> vessels;
    std::string focus;  // empty: the first vessel
    CameraSpec camera;
    std::string debugString;
    OverlaySpec overlay;
    CelestialSpec celestial;
    std::vector<TimelineEvent> timeline;  // sorted by frame, file order within a frame
    LaunchDialogSpec launchDialog;

    const MeshSpec* FindMesh(const std::string& name) const;
};

// Reads a scenario from JSON text. On failure returns nothing and error names the place
// ("bodies[1].radius: expected a number").
std::optional<Scenario> ParseScenario(const std::string& text, std::string& error);
std::optional<Scenario> LoadScenario(const std::string& path, std::string& error);

void ApplyConfigSetting(HostConfig& config, const ConfigSetting& setting);

// Applies a camera event's keys to the camera as it is; false (camera untouched) on error.
bool ApplyCameraChange(CameraSpec& camera, const std::string& change, std::string& error);

// "F11", "A", "Space", "Escape", or a number -> virtual key code; 0 for unknown names.
unsigned VirtualKeyFromName(const std::string& name);

}  // namespace host
