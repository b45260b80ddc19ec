// The host's OBJ / MTL reader on any text: the OBJ text, a NUL byte, then the MTL text that
// every "mtllib" names. A mesh or an error, never a crash.
#include "host/world/ObjMesh.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t split = text.find('\0');
    const std::string obj = text.substr(0, split);
    const std::string mtl = split == std::string::npos ? std::string() : text.substr(split + 1);
    VdxMesh mesh;
    std::string error;
    host::ReadObjText(obj, mtl, mesh, error);
    return 0;
}
