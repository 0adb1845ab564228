#pragma once

#include <cstddef>
#include <vector>

#include "stage/ref.h"

namespace stage {

// An ordered list that holds one reference to each element.
class Array : public Ref {
public:
    static Array* create();
    static Array* createWithCapacity(size_t capacity);
    ~Array() override;

    size_t count() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    Ref* objectAtIndex(size_t index) const;  // nullptr when out of range
    template <class T>
    T* at(size_t index) const {
        return static_cast<T*>(objectAtIndex(index));
    }
    Ref* lastObject() const { return items_.empty() ? nullptr : items_.back(); }
    bool containsObject(const Ref* object) const;
    long indexOfObject(const Ref* object) const;  // -1 when absent

    void addObject(Ref* object);
    void insertObject(Ref* object, size_t index);
    void removeObjectAtIndex(size_t index);
    void removeObject(Ref* object);  // the first occurrence
    void removeLastObject();
    void removeAllObjects();
    void exchangeObjectAtIndex(size_t a, size_t b);
    void reserve(size_t capacity) { items_.reserve(capacity); }

    // Reordering through these keeps every reference as it is.
    Ref** data() { return items_.data(); }
    std::vector<Ref*>::const_iterator begin() const { return items_.begin(); }
    std::vector<Ref*>::const_iterator end() const { return items_.end(); }

private:
    Array() = default;
    std::vector<Ref*> items_;
};

}  // namespace stage
