// The heap sort that orders query results and the path grid's neighbour offsets: a heap
// built by sifting each entry up, then extracted to the back, so that entries come out
// ascending by key and entries of equal keys in the order this sort gives them (which
// callers rely on). Usable at compile time.
#pragma once
#include <utility>

template <class T, class Key> constexpr void HeapSortByKey(T* e, int n, Key key)
{
    for (int i = 1; i < n; ++i)
        for (int at = i; at > 0;)
        {
            const int parent = (at - 1) / 2;
            if (!(key(e[at]) > key(e[parent]))) break;
            std::swap(e[at], e[parent]);
            at = parent;
        }
    for (int last = n - 1; last >= 1; --last)
    {
        std::swap(e[0], e[last]);
        // Sift entry 0 down within entries 0 .. last - 1.
        int node = 0;
        int child = last < 2 ? -1 : (last == 2 || key(e[1]) > key(e[2]) ? 1 : 2);
        while (child >= 0 && key(e[child]) > key(e[node]))
        {
            std::swap(e[child], e[node]);
            node = child;
            const int left = 2 * node + 1, right = left + 1;
            if (left >= last)
                child = -1;
            else if (right >= last)
                child = left;
            else
                child = key(e[left]) > key(e[right]) ? left : right;
        }
    }
}
