#include "core/score/exchange_sort.h"

#include <algorithm>
#include <limits>

namespace {

// Minimum segment tree over the keys, answering "first position at or after
// `from` holding a key strictly below `bound`".
class MinTree {
public:
    explicit MinTree(const std::vector<float>& keys) : size_(1) {
        while (size_ < keys.size()) size_ *= 2;
        nodes_.assign(2 * size_, std::numeric_limits<float>::infinity());
        std::copy(keys.begin(), keys.end(), nodes_.begin() + static_cast<long>(size_));
        for (size_t node = size_ - 1; node >= 1; --node) pull(node);
    }

    void set(size_t position, float key) {
        size_t node = position + size_;
        nodes_[node] = key;
        for (node /= 2; node >= 1; node /= 2) pull(node);
    }

    // size() of the input when there is no such position.
    size_t firstBelow(size_t from, float bound) const {
        if (from >= size_)
            return size_;
        // Walk up from the leaf, looking at right neighbours of the path, until a
        // subtree holds a key below the bound; then descend into it.
        size_t node = from + size_;
        if (nodes_[node] < bound)
            return from;
        // Climb while `node` is a right child or its right sibling holds nothing.
        while (node > 1 && (node % 2 == 1 || !(nodes_[node + 1] < bound))) node /= 2;
        if (node <= 1)
            return size_;
        node += 1;
        while (node < size_) {
            node *= 2;
            if (!(nodes_[node] < bound))
                node += 1;
        }
        return node - size_;
    }

private:
    void pull(size_t node) { nodes_[node] = std::min(nodes_[2 * node], nodes_[2 * node + 1]); }

    size_t size_;
    std::vector<float> nodes_;
};

}  // namespace

std::vector<size_t> exchangeSortOrder(const std::vector<float>& keys) {
    const size_t n = keys.size();
    std::vector<size_t> order(n);
    for (size_t k = 0; k < n; ++k) order[k] = k;
    if (n < 2)
        return order;

    std::vector<float> current = keys;
    MinTree tree(current);
    std::vector<size_t> chain;
    for (size_t i = 0; i + 1 < n; ++i) {
        // In pass i the element at i is the running minimum; it swaps exactly
        // with each later element below it, which then becomes the minimum.
        chain.clear();
        float minimum = current[i];
        size_t j = i;
        while (true) {
            j = tree.firstBelow(j + 1, minimum);
            if (j >= n)
                break;
            chain.push_back(j);
            minimum = current[j];
        }
        if (chain.empty())
            continue;
        // The swaps rotate the values along i, chain[0], chain[1], ...: each
        // chain position receives the previous one's value, i receives the last.
        float carriedKey = current[i];
        size_t carriedIndex = order[i];
        for (size_t position : chain) {
            std::swap(carriedKey, current[position]);
            std::swap(carriedIndex, order[position]);
            tree.set(position, current[position]);
        }
        current[i] = carriedKey;
        order[i] = carriedIndex;
        tree.set(i, carriedKey);
    }
    return order;
}
