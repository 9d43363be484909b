// Helpers of the session tests: a scratch folder that the file manager reads from, and
// data files compiled from XML text into it.
#pragma once
#include <string>

namespace sessiontest
{
// The scratch folder (made once per process, removed at the end).
const std::string& Folder();
// Compiles the XML into a binary-XML file below the scratch folder and drops the cached
// copies of the data group, so that the next load reads the new file.
void WriteCompiled(const std::string& path, const std::string& xml);
void RemoveFile(const std::string& path);
// Compiles a source file of the demo data (a path below data/) into the scratch folder.
void WriteDemoData(const std::string& path);
} // namespace sessiontest
