// Key order of the ordered containers: a strict weak order given by key_order<Key>::less.
// The default uses the key's operator< (integers, enumerations, handles, records);
// text keys specialise it in quib/string.h.
#pragma once

namespace quib
{

template <class Key> struct key_order
{
    static bool less(const Key& a, const Key& b) { return a < b; }
};

} // namespace quib
