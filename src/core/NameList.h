// Lists the names of a registry keyed by interned names, in registry (handle) order,
// into a caller's fixed vector of fixed strings; stops when the vector is full.
#pragma once
#include <cstdint>

#include "quib/map.h"

template <class Map, class Vector> void AppendRegistryNames(const Map& map, Vector& out)
{
    for (uint32_t i = map.begin(); i != quib::null_index; i = map.next(i))
    {
        typename Vector::value_type name;
        name = map.key(i).c_str();
        if (!out.push_back(name))
            break;
    }
}
