// Dialog definition files: the path of a dialog name and the walk over a file's entries.
// The popup dialog's LoadDialog and LoadDialogText read them.
#pragma once
#include <cstdint>

#include "core/data/XmlbDocument.h"

constexpr int32_t kDialogPathSize = 128;

// "dialogs/NAME.xmlb" of a name given with or without the folder and extension (lower-cased,
// cut at its first "."); false for an empty name or one whose path does not fit.
bool BuildDialogFilePath(const char* name, char (&path)[kDialogPathSize]);
// Loads the file into the document (cache pool -1: read directly, else through the cache
// with that pool) and gives its first "dialog" entry: a child of a "dialog_def" root, or a
// "dialog" root itself; null when the file is missing or has neither.
const XmlbNode* OpenDialogFile(XmlbDocument& document, const char* name, int32_t cachePool);
const XmlbNode* NextDialogEntry(const XmlbNode* entry);
