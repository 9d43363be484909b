// qztbundle: writes a package bundle from files, each under the keyword of the precacher
// that loads it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qztbundle/BundleWriter.h"

namespace
{
void Usage()
{
    fprintf(stderr, "usage: qztbundle OUT.fb KEYWORD=FILE[@NAME] ...\n"
                    "  Writes the entries in the order given. FILE is read from disk; the entry is\n"
                    "  named NAME (the game path the loader asks for), or FILE when no NAME is given.\n"
                    "  KEYWORD=VALUE@ with an empty FILE writes an entry of no data named VALUE\n"
                    "  (for the setting switches, e.g. combat_is=@on).\n");
}

bool ReadFile(const std::string& path, std::vector<char>& out)
{
    // Only a regular file is an entry: a folder opens as a stream whose read throws.
    std::error_code error;
    // The overload with an error code answers false for a missing path instead of throwing.
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        Usage();
        return 2;
    }
    // The whole bundle is built in memory first, so a bad argument or an unreadable file ends the
    // run before anything is written to disk.
    std::vector<char> bundle;
    for (int i = 2; i < argc; ++i)
    {
        const std::string argument = argv[i];
        // The first '=' splits the argument, so a file name may hold more of them but a keyword
        // none. An empty keyword is refused here.
        const size_t equals = argument.find('=');
        if (equals == std::string::npos || equals == 0)
        {
            fprintf(stderr, "qztbundle: \"%s\" is not KEYWORD=FILE[@NAME]\n", argv[i]);
            return 2;
        }
        const std::string keyword = argument.substr(0, equals);
        std::string file = argument.substr(equals + 1);
        std::string name = file;
        // The first '@' ends the file part: "combat_is=@on" gives the keyword "combat_is", an
        // empty file and the name "on". Without '@' the name stays equal to the file.
        const size_t at = file.find('@');
        if (at != std::string::npos)
        {
            name = file.substr(at + 1);
            file = file.substr(0, at);
        }
        std::vector<char> data;
        // With an empty file nothing is read and data stays empty, which AppendEntry accepts
        // because it copies only when the size is above 0.
        if (!file.empty() && !ReadFile(file, data))
        {
            fprintf(stderr, "qztbundle: cannot read \"%s\"\n", file.c_str());
            return 1;
        }
        std::string error;
        if (!qztbundle::AppendEntry(bundle, name, keyword, data.data(), data.size(), error))
        {
            fprintf(stderr, "qztbundle: %s\n", error.c_str());
            return 1;
        }
    }
    // Written beside the target and renamed over it, so a failed run leaves no half file.
    const std::string out = argv[1];
    const std::string temporary = out + ".tmp";
    {
        // The enclosing block closes this stream before the rename below.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(bundle.data(), std::streamsize(bundle.size()));
        // Pushes out buffered bytes so that a write error shows in the stream's state before it is
        // tested.
        file.flush();
        if (!file)
        {
            fprintf(stderr, "qztbundle: cannot write \"%s\"\n", temporary.c_str());
            std::remove(temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), out.c_str()) != 0)
    {
        fprintf(stderr, "qztbundle: cannot replace \"%s\"\n", out.c_str());
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
