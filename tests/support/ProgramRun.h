// Runs a copy of the qzt program in a scratch folder of its own (under a name of its own,
// so that parallel runs never count as another running instance) and keeps what it wrote
// on standard output and standard error.
#pragma once
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "support/ScratchFolder.h"
#include "support/TestDeadline.h"

struct SProgramRun
{
    int m_iExitCode = -1;
    std::string m_out;
    std::string m_err;
    double m_dSeconds = 0.0;
};

inline std::string ReadWholeFile(const std::string& path)
{
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb"))
    {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
            text.append(buffer, n);
        std::fclose(file);
    }
    return text;
}

class CProgram
{
  public:
    // exe and data: the program and the data folder it runs on.
    CProgram(const char* exe, const char* data, const std::string& name) : m_data(data)
    {
        if (!m_scratch.IsValid()) return;
        m_exe = m_scratch.Path("qzt_" + name + "_" + std::to_string(getpid()));
        m_bReady = std::system(("cp '" + std::string(exe) + "' '" + m_exe + "'").c_str()) == 0;
    }
    bool IsReady() const { return m_bReady; }
    // The scratch folder: the user data folder of every run, and the install folder
    // below it ("install").
    const CScratchFolder& Folder() const { return m_scratch; }
    void SetData(const std::string& data) { m_data = data; }

    // Runs with the arguments after "--data DIR --headless" and the environment words.
    SProgramRun Run(const std::string& args, const std::string& env = "") const
    {
        SProgramRun run;
        const std::string out = m_scratch.Path("out"), err = m_scratch.Path("err");
        // A run that would block is ended after a minute on a quiet host (exit code 124).
        const std::string line =
            "timeout " + std::to_string(int(ScaledSeconds(60.0))) + " env QZT_USER_DATA='" +
            m_scratch.Path() + "' QZT_INSTALL_DIR='" + m_scratch.Path("install") + "' " + env + " '" + m_exe +
            "' --data '" + m_data + "' --headless " + args + " >'" + out + "' 2>'" + err + "' </dev/null";
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system(line.c_str());
        run.m_dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.m_iExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.m_out = ReadWholeFile(out);
        run.m_err = ReadWholeFile(err);
        return run;
    }

  private:
    CScratchFolder m_scratch{"qzt-program"};
    std::string m_data;
    std::string m_exe;
    bool m_bReady = false;
};
