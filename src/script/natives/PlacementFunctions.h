// The placement copy the placement script functions share.
#pragma once

// The entity named first takes the placement of the one named second: a physical entity
// that is not living stays; an actor lets go of what it carries, goes to its idle node,
// stops and stands 0.1 above the source. True when the destination moved.
bool CopyOriginAndAnglesByName(const char* destination, const char* source);
