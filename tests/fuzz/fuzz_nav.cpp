// Fuzz target of the navigation readers: any bytes given as a zone's grid file and as its
// waypoint graph either load or are refused; a search over what loaded ends. Never a
// crash or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "collision/PathGrid.h"
#include "core/files/FileMgr.h"

namespace
{
std::string& Folder()
{
    static std::string folder = [] {
        char pattern[] = "/tmp/qzt-fuzz-nav-XXXXXX";
        std::string made = mkdtemp(pattern) ? pattern : "/tmp";
        std::string maps = made + "/maps";
        mkdir(maps.c_str(), 0755);
        SetFileBaseFolder(made.c_str());
        return made;
    }();
    return folder;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    if (FILE* file = fopen(path.c_str(), "wb"))
    {
        fwrite(data, 1, size, file);
        fclose(file);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& folder = Folder();
    WriteFile(folder + "/maps/fuzz.navb", data, size);
    WriteFile(folder + "/maps/fuzz.boyb", data, size);
    CPathGrid& grid = GetPathGrid();
    grid.LoadNavGridFor("fuzz", -1.0e30f);
    grid.LoadWaypointGraphFor("fuzz");
    grid.Update(true);
    SVec3 point{0.0f, 0.0f, 0.0f}, snapped{};
    grid.IsWalkable(point);
    grid.SnapToGrid(point, snapped, 0, false);
    return 0;
}
