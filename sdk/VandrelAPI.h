// VandrelAPI.h: the host functions of the Vandrel plug-in interface. A plug-in includes this
// header and links against the host's import library.
//
// Positions are global (metres, the star at the origin) unless a name says otherwise; every
// function is called on the host's thread.
#pragma once

#include "sdk/DrawAPI.h"
#include "sdk/GraphicsClient.h"
#include "sdk/ParticleStream.h"
#include "sdk/VandrelTypes.h"
#include "sdk/Vessel.h"

// ---------------------------------------------------------------------------------------------
// Module registration
// ---------------------------------------------------------------------------------------------

VDXAPI bool vdxRegisterGraphicsClient(vdx::GraphicsClient* client);  // false: refused
// The host owns an unregistered client from here on: it destroys it (through the virtual
// destructor) after the module's ExitModule has returned, before unloading the module. A
// module therefore does not delete the client it unregistered. False for a client that is
// not the registered one.
VDXAPI bool vdxUnregisterGraphicsClient(vdx::GraphicsClient* client);
VDXAPI void InitLib(HINSTANCE module);  // a module's start-up code calls it at process attach
VDXAPI int Date2Int(const char* date);  // "Aug 30 2010" -> a date code (0 for bad text)
VDXAPI HINSTANCE vdxGetVandrelInstance();

// ---------------------------------------------------------------------------------------------
// Objects, time, atmospheres
// ---------------------------------------------------------------------------------------------

VDXAPI int vdxGetGbodyCount();
VDXAPI OBJHANDLE vdxGetGbodyByIndex(int index);  // index 0 is the star
VDXAPI int vdxGetVesselCount();
VDXAPI OBJHANDLE vdxGetVesselByIndex(int index);
VDXAPI VESSEL* vdxGetVesselInterface(OBJHANDLE vessel);
VDXAPI int vdxGetObjectType(OBJHANDLE object);  // OBJTP_*
VDXAPI void vdxGetObjectName(OBJHANDLE object, char* name, int size);
// Writes the value of planet parameter number (OBJPRM_PLANET_*) through value, whose type
// the number fixes; false (value untouched) for unknown numbers or objects.
VDXAPI bool vdxGetObjectParam(OBJHANDLE object, int number, void* value);
VDXAPI void vdxGetGlobalPos(OBJHANDLE object, VECTOR3& position);
VDXAPI void vdxGetRotationMatrix(OBJHANDLE object, MATRIX3& rotation);
VDXAPI double vdxGetSize(OBJHANDLE object);  // radius (m)
VDXAPI double vdxGetMass(OBJHANDLE object);  // kg
VDXAPI OBJHANDLE vdxGetFocusObject();
VDXAPI int vdxGetBaseCount(OBJHANDLE planet);
VDXAPI OBJHANDLE vdxGetBaseByIndex(OBJHANDLE planet, int index);
VDXAPI double vdxGetSimTime();  // s
VDXAPI double vdxGetSimStep();  // s, the last step
VDXAPI bool vdxGetPause();
VDXAPI bool vdxPlanetHasAtmosphere(OBJHANDLE planet);
VDXAPI const ATMCONST* vdxGetPlanetAtmConstants(OBJHANDLE planet);  // none without atmosphere
// The atmosphere's state at a radius from the planet's centre (m).
VDXAPI void vdxGetPlanetAtmParams(OBJHANDLE planet, double radius, ATMPARAM* params);
// Wind in the planet's local horizon frame (m/s) at longitude, latitude (radians), altitude.
VDXAPI bool vdxGetWindVector(OBJHANDLE planet, double longitude, double latitude,
                             double altitude, int mode, VECTOR3* wind);
// Planet frame: a direction at latitude phi, longitude lambda is
// (cos phi cos lambda, sin phi, cos phi sin lambda); y is the rotation axis.
VDXAPI void vdxGlobalToEqu(OBJHANDLE planet, const VECTOR3& global, double& longitude,
                           double& latitude, double& radius);
VDXAPI void vdxLocalToEqu(OBJHANDLE planet, const VECTOR3& local, double& longitude,
                          double& latitude, double& radius);
VDXAPI const char* vdxDebugString();  // may be empty

// ---------------------------------------------------------------------------------------------
// Camera
// ---------------------------------------------------------------------------------------------

VDXAPI double vdxCameraAperture();  // half the vertical field of view (radians)
VDXAPI void vdxCameraGlobalPos(VECTOR3& position);
// Columns: the camera's right, up and forward axes in global orientation.
VDXAPI void vdxCameraRotationMatrix(MATRIX3& rotation);
VDXAPI OBJHANDLE vdxCameraProxyGbody();  // the body the camera is near
VDXAPI bool vdxCameraInternal();         // cockpit view of the focus vessel
VDXAPI int vdxCameraMode();              // 0 cockpit, 1 external
VDXAPI int vdxCockpitMode();             // 1 generic, 2 2D panel, 3 virtual cockpit

enum : int { COCKPIT_GENERIC = 1, COCKPIT_PANELS = 2, COCKPIT_VIRTUAL = 3 };

// ---------------------------------------------------------------------------------------------
// Meshes
// ---------------------------------------------------------------------------------------------

VDXAPI MESHHANDLE vdxLoadMesh(const char* name);  // none when there is no such mesh
VDXAPI void vdxDeleteMesh(MESHHANDLE mesh);
VDXAPI unsigned vdxMeshGroupCount(MESHHANDLE mesh);
VDXAPI MESHGROUP* vdxMeshGroup(MESHHANDLE mesh, unsigned index);      // writable
VDXAPI MESHGROUPEX* vdxMeshGroupEx(MESHHANDLE mesh, unsigned index);  // none out of range
VDXAPI unsigned vdxMeshMaterialCount(MESHHANDLE mesh);
VDXAPI MATERIAL* vdxMeshMaterial(MESHHANDLE mesh, unsigned index);
VDXAPI unsigned vdxMeshTextureCount(MESHHANDLE mesh);
// 1-based: k names the texture that group texture index k-1 refers to.
VDXAPI SURFHANDLE vdxGetTextureHandle(MESHHANDLE mesh, unsigned k);

// ---------------------------------------------------------------------------------------------
// Item files and the log. An item file holds lines "key = value"; the key is everything before
// the first '='. A missing item leaves the value untouched.
// ---------------------------------------------------------------------------------------------

VDXAPI FILEHANDLE vdxOpenFile(const char* name, FileAccessMode mode, PathRoot root = ROOT);
VDXAPI void vdxCloseFile(FILEHANDLE file, FileAccessMode mode);
VDXAPI bool vdxReadItem_int(FILEHANDLE file, const char* item, int& value);
// Writes at most VDX_ITEM_STRING_MAX characters, NUL included.
VDXAPI bool vdxReadItem_string(FILEHANDLE file, const char* item, char* value);
VDXAPI void vdxWriteItem_int(FILEHANDLE file, const char* item, int value);
VDXAPI void vdxWriteItem_string(FILEHANDLE file, const char* item, const char* value);
VDXAPI void vdxWriteLog(const char* message);

// ---------------------------------------------------------------------------------------------
// Drawing tools, made by the registered graphics client
// ---------------------------------------------------------------------------------------------

VDXAPI vdx::Font* vdxCreateFont(int height, bool proportional, const char* face,
                                vdx::FontStyle style = vdx::FONT_NORMAL, int orientation = 0);
VDXAPI bool vdxReleaseFont(vdx::Font* font);
VDXAPI vdx::Pen* vdxCreatePen(int style, int width, uint32_t colour);
VDXAPI bool vdxReleasePen(vdx::Pen* pen);
VDXAPI vdx::Brush* vdxCreateBrush(uint32_t colour);
VDXAPI bool vdxReleaseBrush(vdx::Brush* brush);
