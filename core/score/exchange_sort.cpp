#include "core/score/exchange_sort.h"

#include <algorithm>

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
    explicit Fenwick(size_t size) : tree_(size + 1, 0) {}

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

// The order of one group, from its members' input positions (ascending) and
// the number of smaller keys before each of them and in all.
void orderGroup(const std::vector<size_t>& members, const std::vector<int>& smallerBefore,
                int smallerTotal, size_t* out) {
    const size_t k = members.size();
    // Forward: where each member is inserted in the growing circular array,
    // and where the start ends.
    std::vector<size_t> insertAt(k, 0);
    size_t start = 0;
    for (size_t t = 1; t < k; ++t) {
        const size_t length = t;
        const size_t between = static_cast<size_t>(smallerBefore[t] - smallerBefore[t - 1]);
        start = (start + between % length) % length;
        insertAt[t] = start;  // before the start: the end of the rotated sequence
        ++start;
    }
    const size_t after = static_cast<size_t>(smallerTotal - smallerBefore[k - 1]);
    start = (start + after % k) % k;

    // Backwards: the member inserted at index p last takes the p-th free slot.
    std::vector<size_t> slotOf(k, 0);
    Fenwick free(k);
    for (size_t slot = 0; slot < k; ++slot) free.add(slot, 1);
    for (size_t t = k; t-- > 0;) {
        const size_t slot = free.findByRank(static_cast<int>(insertAt[t]));
        slotOf[t] = slot;
        free.add(slot, -1);
    }
    std::vector<size_t> circle(k);
    for (size_t t = 0; t < k; ++t) circle[slotOf[t]] = members[t];
    for (size_t i = 0; i < k; ++i) out[i] = circle[(start + i) % k];
}

}  // namespace

std::vector<size_t> exchangeSortOrder(const std::vector<float>& keys) {
    const size_t n = keys.size();
    std::vector<size_t> byKey(n);
    for (size_t i = 0; i < n; ++i) byKey[i] = i;
    // Groups of keys the comparison sees as equal (-0 and +0 among them), each
    // in input order.
    std::stable_sort(byKey.begin(), byKey.end(),
                     [&keys](size_t a, size_t b) { return keys[a] < keys[b]; });

    std::vector<size_t> order(n);
    Fenwick smaller(n);  // positions of the keys below the current group
    int smallerTotal = 0;
    std::vector<size_t> members;
    std::vector<int> smallerBefore;
    for (size_t begin = 0; begin < n;) {
        size_t end = begin + 1;
        while (end < n && !(keys[byKey[begin]] < keys[byKey[end]])) ++end;
        members.assign(byKey.begin() + static_cast<long>(begin),
                       byKey.begin() + static_cast<long>(end));
        smallerBefore.resize(members.size());
        for (size_t t = 0; t < members.size(); ++t) smallerBefore[t] = smaller.prefix(members[t]);
        orderGroup(members, smallerBefore, smallerTotal, order.data() + begin);
        for (size_t position : members) smaller.add(position, 1);
        smallerTotal += static_cast<int>(members.size());
        begin = end;
    }
    return order;
}
