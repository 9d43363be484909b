// The first touch of a zeroed static's page as a store.
#pragma once
#include <atomic>

// Stores to the flag before anything on its page is read: a page of zeroed storage first
// read is mapped to the shared zero page, and the store that follows copies it and must
// flush the address translations of the program's other threads (the file read-ahead
// workers), where a page first written is backed at once. Put the flag on the page that
// the caller then reads.
inline void TouchForWrite(bool& flag)
{
    static_cast<volatile bool&>(flag) = true;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}
