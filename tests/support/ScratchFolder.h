// A folder of its own under /tmp for a test, with the files a test writes into it;
// removed with everything in it when the object goes.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

class CScratchFolder
{
  public:
    explicit CScratchFolder(const char* prefix = "qzt")
    {
        std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~CScratchFolder()
    {
        std::error_code error;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, error);
    }
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    bool IsValid() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }
    std::string Path(const std::string& relative) const { return m_path + "/" + relative; }

    // Writes the bytes to the relative path, making its folders; false on failure.
    bool Write(const std::string& relative, const std::string& bytes) const
    {
        std::filesystem::path path = Path(relative);
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        return bool(out);
    }
    bool Remove(const std::string& relative) const
    {
        std::error_code error;
        return std::filesystem::remove_all(Path(relative), error) > 0;
    }

  private:
    std::string m_path;
};
