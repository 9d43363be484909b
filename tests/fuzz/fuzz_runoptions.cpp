// Fuzz target of the run options: the input's lines are the program's arguments. They
// parse or are refused with a line; never a crash, and a parsed run has sane values.
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <cstdlib>
#include <string>
#include <vector>

#include "os/RunOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> words{"qzt"};
    std::string word;
    for (size_t i = 0; i < size && words.size() < 4096; ++i)
    {
        if (data[i] == '\n')
        {
            words.push_back(word);
            word.clear();
        }
        else if (data[i])
            word.push_back(char(data[i]));
    }
    if (!word.empty()) words.push_back(word);
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    // The refusals go to standard error: quieted while the options parse, so that the
    // fuzzer's own report still shows.
    static const int s_null = open("/dev/null", O_WRONLY);
    static const int s_stderr = dup(2);
    fflush(stderr);
    dup2(s_null, 2);
    os::SRunOptions options;
    const bool parsed = os::ParseRunOptions(int(words.size()), argv.data(), options);
    fflush(stderr);
    dup2(s_stderr, 2);
    if (parsed && options.m_dSeconds < -1.0) abort();
    return 0;
}
