#pragma once

#include <new>
#include <utility>

namespace stage {

// Reference-counted base of every engine object. A new object starts with one
// reference owned by its creator; autorelease() hands that reference to the
// pool that is drained at the end of the frame.
// The count is a plain integer, not atomic: retain and release on the main
// thread only.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    Ref* autorelease();
    unsigned getReferenceCount() const { return refCount_; }

protected:
    Ref() = default;

private:
    friend class AutoreleasePool;
    // The pool's own release of a reference autorelease() handed to it.
    void releaseFromPool();

    unsigned refCount_ = 1;
    unsigned pooled_ = 0;  // references held by the autorelease pool
};

// The create pattern: allocate, initialise, hand to reference counting. A failed
// initialisation yields no object and frees what was made.
template <class T, class Init>
T* finishCreate(T* object, Init&& initialise) {
    if (object != nullptr && initialise(object)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

template <class T>
T* createWithInit() {
    return finishCreate(new (std::nothrow) T(), [](T* t) { return t->init(); });
}

template <class T>
void safeRelease(T*& object) {
    if (object != nullptr) {
        object->release();
        object = nullptr;
    }
}

template <class T>
void safeRetainAssign(T*& slot, T* value) {
    if (value != nullptr)
        value->retain();
    if (slot != nullptr)
        slot->release();
    slot = value;
}

}  // namespace stage
