#pragma once

#include <cstddef>
#include <vector>

// The order of the note list's exchange sort: for each i, for each later j in
// increasing order, the elements at i and j swap when key[i] > key[j]. Equal
// keys end in the order this gives, which decides the strings chords are
// struck on, so the order must be this one and not any stable sort's.
//
// Returns the permutation: element k of the result is the original index of
// the element that ends at position k, found in O(n log n) without making the
// loop's swaps (exchange_sort.cpp says how). Keys must not be NaN, and there
// are fewer than 2^32 of them (a score that large would be terabytes).
std::vector<size_t> exchangeSortOrder(const std::vector<float>& keys);
