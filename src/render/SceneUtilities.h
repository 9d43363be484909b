// Small walks and look-ups over engine scenes that the interface frames and the scene-file
// caches share: the ".igb" file name of a scene name, the animation time range of a
// subtree, and the entries of user-info nodes.
#pragma once
#include <cstdint>

#include "gap/UserInfo.h"

// The name copied (at most 255 characters) with ".igb" appended when it holds no '.' and
// the extension fits; a null name leaves the buffer as it was.
void AddIGBExtension(const char* name, char (&out)[256]);

// The time range of the key sequences below the node: start is the earliest first key,
// end the latest last key, over the sequences of transforms and of morph instances; flag
// is set when a sequence found does not play once. With no sequence both times are 0.
// Groups are walked child by child in order (at most 64 levels deep).
void GetSubtreeAnimationRange(const Gap::Sg::igNode* node, int64_t& start, int64_t& end, bool& flag);

// The user-info node's entry whose key is the name (exact), or null. The key is made in
// game memory pool 16 for the look-up.
const Gap::Sg::igUserInfo::Entry* FindUserInfoEntry(const Gap::Sg::igUserInfo* node, const char* name);
// The entry's value when it is a text, else null (also for a null entry).
const Gap::Sg::igStringValue* GetStringEntryValue(const Gap::Sg::igUserInfo::Entry* entry);
