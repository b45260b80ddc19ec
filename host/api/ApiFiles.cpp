// ApiFiles.cpp: the plug-in item-file and log functions. A file handle is the host's
// ItemFile; unknown or none handles read nothing and write nothing.
#include "host/scenario/ItemFile.h"
#include "host/session/HostLog.h"
#include "sdk/VandrelAPI.h"

#include <memory>
#include <unordered_map>

// Gives plug-ins item files to read and write through a handle, and a way to put a line in the
// host's log. A handle is the address of a heap-allocated VdxFile, and one table owns these
// objects. Opening a file adds an entry, closing erases it, and the item functions in between
// reach the file through Lookup. Lookup compares the handle with the table's keys and does not
// dereference it, so a null handle simply finds nothing.
struct VdxFile {
    host::ItemFile file;
};

using host::Log;

namespace {

std::unordered_map<const VdxFile*, std::unique_ptr<VdxFile>>& OpenFiles()
{
    static std::unordered_map<const VdxFile*, std::unique_ptr<VdxFile>> files;
    return files;
}

host::ItemFile* Lookup(FILEHANDLE handle)
{
    auto it = OpenFiles().find(handle);
    return it == OpenFiles().end() ? nullptr : &it->second->file;
}

// The folder of a path root, relative to the working directory.
const char* RootFolder(PathRoot root)
{
    // The folder is put straight in front of the name, so it has to end in a backslash: CONFIG
    // with "a.cfg" gives "Config\a.cfg". Other roots add nothing, and the name is used as given.
    switch (root) {
    case CONFIG: return "Config\\";
    case SCENARIOS: return "Scenarios\\";
    case TEXTURES: return "Textures\\";
    case MESHES: return "Meshes\\";
    default: return "";
    }
}

}  // namespace

FILEHANDLE vdxOpenFile(const char* name, FileAccessMode mode, PathRoot root)
{
    if (!name || !*name) return nullptr;
    host::ItemFile::Mode m = mode == FILE_OUT   ? host::ItemFile::Mode::Write
                             : mode == FILE_APP ? host::ItemFile::Mode::Append
                                                : host::ItemFile::Mode::Read;
    // The conversion above turns an unknown mode into Read, so it must be rejected here, before a
    // file is opened.
    if (mode != FILE_IN && mode != FILE_OUT && mode != FILE_APP) {
        Log().Printf("host: vdxOpenFile(%s): unknown access mode %d", name, static_cast<int>(mode));
        return nullptr;
    }
    auto file = std::make_unique<VdxFile>();
    std::string path = std::string(RootFolder(root)) + name;
    if (!file->file.Open(path, m)) {
        // A missing file in read mode is ordinary (first start); say so only for writing.
        if (m != host::ItemFile::Mode::Read)
            Log().Printf("host: cannot write item file %s", path.c_str());
        return nullptr;
    }
    // The address is taken before the move, which leaves the local pointer empty. The VdxFile
    // itself stays where it is, so the handle remains valid when the table grows.
    FILEHANDLE handle = file.get();
    OpenFiles().emplace(handle, std::move(file));
    return handle;
}

void vdxCloseFile(FILEHANDLE file, FileAccessMode)
{
    auto it = OpenFiles().find(file);
    // Erasing the entry destroys the VdxFile and the ItemFile inside it. The access mode plays no
    // part.
    if (it != OpenFiles().end()) OpenFiles().erase(it);
}

bool vdxReadItem_int(FILEHANDLE file, const char* item, int& value)
{
    const host::ItemFile* f = Lookup(file);
    return f && item && f->ReadInt(item, value);
}

bool vdxReadItem_string(FILEHANDLE file, const char* item, char* value)
{
    const host::ItemFile* f = Lookup(file);
    // The caller's buffer size is not passed in, so the buffer must hold VDX_ITEM_STRING_MAX
    // characters, the limit given to ReadString.
    return f && item && f->ReadString(item, value, VDX_ITEM_STRING_MAX);
}

void vdxWriteItem_int(FILEHANDLE file, const char* item, int value)
{
    host::ItemFile* f = Lookup(file);
    if (f && item && !f->WriteInt(item, value)) {
        Log().Printf("host: item \"%s\" not written to %s", item, f->Path().c_str());
    }
}

void vdxWriteItem_string(FILEHANDLE file, const char* item, const char* value)
{
    host::ItemFile* f = Lookup(file);
    // A null value is written as an empty string. Only a write that was tried and failed is
    // logged; an unknown handle or a null item is passed over silently.
    if (f && item && !f->WriteString(item, value ? value : "")) {
        Log().Printf("host: item \"%s\" not written to %s", item, f->Path().c_str());
    }
}

void vdxWriteLog(const char* message)
{
    if (message) Log().Write(message);
}
