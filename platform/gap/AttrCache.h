// The engine's cache of shared attributes: attributes that set the same state are made
// once and shared by everything that draws with that state.
#pragma once
#include "gap/Sg.h"

namespace Gap::Attrs
{
class igAttrCache
{
  public:
    static constexpr int kCapacity = 256;
    // The shared attribute of the same class that equals the given one; the given one
    // becomes the shared one when none does. Null for null; the given one itself, not
    // shared, when the cache is full.
    static Sg::igAttr* findShared(Sg::igAttr* attr);
    static int getSharedCount();
    // Lets go of every shared attribute.
    static void clear();
};
} // namespace Gap::Attrs
