#include "core/score/exchange_sort.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// The loop's result has a closed form. Its output is sorted by key, so only the
// order inside each group of equal keys is in question, and that order depends
// only on where the group's members and the strictly smaller keys lie:
//
// Take the members in input order e1 ... ek, let c_t be the number of smaller
// keys lying between e(t-1) and e(t), and c_end the number after ek. Start from
// [e1]; for t = 2 ... k rotate the sequence left by c_t (mod its length) and
// append e(t); finally rotate left by c_end (mod k).
//
// Why: pass i of the loop carries the running minimum of positions i.. to i.
// A group member at i is displaced only by a smaller key later in the input,
// and each smaller key the passes meet moves the members seen so far one step
// round: the members between two smaller keys keep their circular order, and
// the start of that circle advances by one per smaller key. Members of larger
// keys never move a smaller one, and equal keys never swap (the comparison is
// strict), so each group's circle evolves independently of the others.
//
// The rotations are kept as a moving start in a circular array, and an append
// is an insertion before the start; the insertions' final places come from a
// pass backwards over free slots. Counting and placing use Fenwick trees:
// O(n log n) in all, whatever the number of swaps the loop would make.

namespace {

class Fenwick {
public:
    explicit Fenwick(size_t size = 0) : tree_(size + 1, 0) {}

    // All `size` slots set to 1, in linear time.
    void fill(size_t size) {
        tree_.assign(size + 1, 0);
        for (size_t i = 1; i <= size; ++i) {
            tree_[i] += 1;
            const size_t parent = i + (i & (~i + 1));
            if (parent <= size)
                tree_[parent] += tree_[i];
        }
    }
    void add(size_t position, int delta) {
        for (size_t i = position + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
    }
    // Sum over positions [0, end).
    int prefix(size_t end) const {
        int sum = 0;
        for (size_t i = end; i > 0; i -= i & (~i + 1)) sum += tree_[i];
        return sum;
    }
    // The position p with prefix(p) == rank and a 1 at p: the rank-th set slot.
    size_t findByRank(int rank) const {
        size_t position = 0;
        size_t step = 1;
        while (step * 2 < tree_.size()) step *= 2;
        for (; step > 0; step /= 2) {
            if (position + step < tree_.size() && tree_[position + step] <= rank) {
                position += step;
                rank -= tree_[position];
            }
        }
        return position;  // 0-based: the slot after `position` prefix entries
    }

private:
    std::vector<int> tree_;
};

// A key and its input position as one number whose order is the keys' order
// (-0 and +0 as one), ties broken by position: integers sort faster than
// pairs of a float and a position.
uint64_t orderedKeyAt(float key, size_t index) {
    uint32_t bits = 0;
    if (key != 0.0f)
        std::memcpy(&bits, &key, sizeof bits);
    bits = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
    return (static_cast<uint64_t>(bits) << 32) | static_cast<uint32_t>(index);
}

size_t indexOf(uint64_t keyAt) {
    return static_cast<size_t>(keyAt & 0xFFFFFFFFu);
}

bool sameKey(uint64_t a, uint64_t b) {
    return (a >> 32) == (b >> 32);
}

// Sorts packed keys and positions. They come in position order, so a stable
// sort by the key alone is enough: a radix sort, a byte of the key a pass,
// where there are enough of them to repay its passes.
void sortKeysAt(std::vector<uint64_t>& keysAt) {
    constexpr size_t kRadixFrom = 4096;
    if (keysAt.size() < kRadixFrom) {
        std::sort(keysAt.begin(), keysAt.end());
        return;
    }
    std::vector<uint64_t> sorted(keysAt.size());
    for (int shift = 32; shift < 64; shift += 8) {
        size_t starts[257] = {};
        for (uint64_t keyAt : keysAt) ++starts[((keyAt >> shift) & 0xFF) + 1];
        for (size_t digit = 1; digit <= 256; ++digit) starts[digit] += starts[digit - 1];
        for (uint64_t keyAt : keysAt) sorted[starts[(keyAt >> shift) & 0xFF]++] = keyAt;
        keysAt.swap(sorted);
    }
}

// The order of groups of equal keys, with buffers kept from group to group:
// most groups are one or two notes, and a sort must not allocate for each.
class GroupOrder {
public:
    // `members` are the group's input positions (ascending), `smallerBefore`
    // the number of smaller keys before each of them, `smallerAfter` the
    // number after the last one.
    void order(const std::vector<size_t>& members, const std::vector<int>& smallerBefore,
               int smallerAfter, size_t* out) {
        const size_t k = members.size();
        // Forward: where each member is inserted in the growing circular
        // array, and where the start ends.
        insertAt_.assign(k, 0);
        size_t start = 0;
        for (size_t t = 1; t < k; ++t) {
            const size_t length = t;
            const size_t between = static_cast<size_t>(smallerBefore[t] - smallerBefore[t - 1]);
            start = (start + between % length) % length;
            insertAt_[t] = start;  // before the start: the end of the rotated sequence
            ++start;
        }
        start = (start + static_cast<size_t>(smallerAfter) % k) % k;

        // Backwards: the member inserted at index p last takes the p-th free slot.
        free_.fill(k);
        circle_.assign(k, 0);
        for (size_t t = k; t-- > 0;) {
            const size_t slot = free_.findByRank(static_cast<int>(insertAt_[t]));
            circle_[slot] = members[t];
            free_.add(slot, -1);
        }
        for (size_t i = 0; i < k; ++i) out[i] = circle_[(start + i) % k];
    }

private:
    std::vector<size_t> insertAt_;
    std::vector<size_t> circle_;
    Fenwick free_;
};

}  // namespace

std::vector<size_t> exchangeSortOrder(const std::vector<float>& keys) {
    const size_t n = keys.size();
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    // Keys already in order have no smaller key after any of them, so every
    // rotation above is by 0: the loop leaves them as they are. One part's
    // notes usually come so.
    if (std::is_sorted(keys.begin(), keys.end()))
        return order;

    // Groups of keys the comparison sees as equal (-0 and +0 among them), each
    // in input order.
    std::vector<uint64_t> byKey(n);
    for (size_t i = 0; i < n; ++i) byKey[i] = orderedKeyAt(keys[i], i);
    sortKeysAt(byKey);

    Fenwick smaller(n);  // positions of the keys below the current group
    int smallerTotal = 0;
    GroupOrder groups;
    std::vector<size_t> members;
    std::vector<int> smallerBefore;
    for (size_t begin = 0; begin < n;) {
        size_t end = begin + 1;
        while (end < n && sameKey(byKey[begin], byKey[end])) ++end;
        if (end - begin == 1) {
            order[begin] = indexOf(byKey[begin]);
        } else if (end - begin == 2) {
            // Two members swap exactly when an odd number of smaller keys
            // follows the second.
            const size_t first = indexOf(byKey[begin]);
            const size_t second = indexOf(byKey[begin + 1]);
            const bool swap = (smallerTotal - smaller.prefix(second)) % 2 != 0;
            order[begin] = swap ? second : first;
            order[begin + 1] = swap ? first : second;
        } else {
            members.clear();
            smallerBefore.clear();
            for (size_t t = begin; t < end; ++t) {
                members.push_back(indexOf(byKey[t]));
                smallerBefore.push_back(smaller.prefix(members.back()));
            }
            groups.order(members, smallerBefore, smallerTotal - smallerBefore.back(),
                         order.data() + begin);
        }
        for (size_t t = begin; t < end; ++t) smaller.add(indexOf(byKey[t]), 1);
        smallerTotal += static_cast<int>(end - begin);
        begin = end;
    }
    return order;
}
