// Texture scene files for scratch data folders: a width x height image of one colour.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "gap/File.h"
#include "gap/Texture.h"

inline std::vector<uint8_t> TextureFileBytes(uint32_t width, uint32_t height, uint32_t rgba = 0xFFFFFFFFu)
{
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(rgba >> (8 * (i % 4)));
    return Gap::Sg::buildTextureSceneFile(width, height, pixels.data());
}

inline std::string TextureFileText(uint32_t width, uint32_t height, uint32_t rgba = 0xFFFFFFFFu)
{
    const std::vector<uint8_t> bytes = TextureFileBytes(width, height, rgba);
    return std::string(bytes.begin(), bytes.end());
}

// Writes the texture file at the path below the file manager's base folder, making its
// folders; false when it cannot be written. The file is written aside and renamed into
// place, so that test processes sharing the folder never read it half written.
inline bool WriteTextureFile(const std::string& path, uint32_t width, uint32_t height,
                             uint32_t rgba = 0xFFFFFFFFu)
{
    char base[1024] = {};
    if (!Gap::Core::igFileContext::get().getAbsoluteBaseFolder(base, sizeof(base))) return false;
    const std::filesystem::path file = std::filesystem::path(base) / path;
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    std::filesystem::path aside = file;
    aside += ".part" + std::to_string(::getpid());
    {
        std::ofstream out(aside, std::ios::binary);
        out << TextureFileText(width, height, rgba);
        if (!out) return false;
    }
    std::filesystem::rename(aside, file, error);
    return !error;
}
