// PlanetTextures.h: the three texture readers of the planet files, from files to shader
// resource views through the DDS layer. The views are the caller's: it releases them.
// Threads: these touch only the device (never the immediate context), so the tile loader
// thread calls LoadArchiveImage while the renderer draws.
#pragma once

#include <d3d11.h>

#include <cstdint>
#include <vector>

// Reads the whole archive and makes one immutable view per image, in file order, until
// maxCount views exist or the walk ends (fewer than 128 bytes left, a block that is not
// "DDS ", an image that runs past the end). An image whose description or view cannot be
// made is skipped: the next image takes its slot. Returns the number of views written to
// views[0 .. maxCount); 0 when the file cannot be opened or read.
int LoadTextureArchive(ID3D11Device* device, const char* path, int maxCount,
                       ID3D11ShaderResourceView** views);

// Reads the one image at byte `offset` of an archive and makes a view of its top level.
// E_FAIL when path is null, the file cannot be opened, the offset is negative or leaves no
// 128 bytes, there is no "DDS " there, the image runs past the end of the file, a seek or
// read comes up short, or the description or view cannot be made.
HRESULT LoadArchiveImage(ID3D11Device* device, const char* path, int64_t offset,
                         ID3D11ShaderResourceView** view);

// Reads "Textures\" + name as one DDS file and makes a view of its top level. E_FAIL when
// the name does not fit the path buffer, the file cannot be opened or read, is shorter than
// 128 bytes or does not begin with "DDS ", or the description or view cannot be made.
HRESULT LoadTextureFile(ID3D11Device* device, const char* name, ID3D11ShaderResourceView** view);

// The whole file at `path` (opened "rb"); false, with `bytes` empty, when it cannot be opened,
// sized, allocated or read in full.
bool ReadPlanetFile(const char* path, std::vector<uint8_t>& bytes);
