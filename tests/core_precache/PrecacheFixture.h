// The precache tests' data: one scratch base folder whose bundle archive holds every
// package list, bundle and data file the tests load, made before the file manager first
// runs (with the bundle archive mounted the file manager reads archives only).
#pragma once
#include <string>
#include <vector>

// Builds the folder and points the file manager at it, once per process.
void UsePrecacheFixture();

// XML text compiled to binary XML; empty when it does not compile.
std::vector<char> CompileXmlText(const std::string& xml);
