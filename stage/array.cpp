/*
 * Keeps objects in a vector and holds one counted reference for each slot, so an object added
 * twice is retained twice. Each way in retains before storing, and each way out takes the slot
 * away before it releases. Null is turned away by addObject and insertObject, and bad indexes are
 * ignored, clamped or answered with nullptr.
 */
#include "stage/array.h"

#include <algorithm>
#include <utility>

namespace stage {

Array* Array::create() {
    return finishCreate(new (std::nothrow) Array(), [](Array*) { return true; });
}

Array* Array::createWithCapacity(size_t capacity) {
    Array* array = create();
    if (array != nullptr)
        array->reserve(capacity);
    return array;
}

Array::~Array() {
    removeAllObjects();
}

Ref* Array::objectAtIndex(size_t index) const {
    return index < items_.size() ? items_[index] : nullptr;
}

bool Array::containsObject(const Ref* object) const {
    return indexOfObject(object) >= 0;
}

long Array::indexOfObject(const Ref* object) const {
    auto it = std::find(items_.begin(), items_.end(), object);
    return it == items_.end() ? -1 : static_cast<long>(it - items_.begin());
}

void Array::addObject(Ref* object) {
    if (object == nullptr)
        return;
    object->retain();
    items_.push_back(object);
}

// An index past the end is clamped to an append: with 3 items, index 10 inserts at position 3.
void Array::insertObject(Ref* object, size_t index) {
    if (object == nullptr)
        return;
    object->retain();
    items_.insert(items_.begin() + static_cast<long>(std::min(index, items_.size())), object);
}

void Array::removeObjectAtIndex(size_t index) {
    if (index >= items_.size())
        return;
    // The pointer is saved and the slot erased before the release, because the release may destroy
    // the object and its destructor may look at this array.
    Ref* object = items_[index];
    items_.erase(items_.begin() + static_cast<long>(index));
    object->release();
}

void Array::removeObject(Ref* object) {
    // Only one slot goes per call: removing A from A, B, A leaves B, A and gives up one reference.
    long index = indexOfObject(object);
    if (index >= 0)
        removeObjectAtIndex(static_cast<size_t>(index));
}

void Array::removeLastObject() {
    if (!items_.empty())
        removeObjectAtIndex(items_.size() - 1);
}

void Array::removeAllObjects() {
    // Releasing may run destructors that look at this array; detach first.
    std::vector<Ref*> old;
    old.swap(items_);
    for (Ref* object : old) object->release();
}

void Array::exchangeObjectAtIndex(size_t a, size_t b) {
    if (a < items_.size() && b < items_.size())
        std::swap(items_[a], items_[b]);
}

}  // namespace stage
