#include "stage/ref.h"

#include <cassert>

#include "stage/autorelease_pool.h"

namespace stage {

Ref::~Ref() = default;

void Ref::retain() {
    ++refCount_;
}

void Ref::release() {
    // A count of 0 here means a release of an object already deleted: reading it
    // is itself the fault, so only a debug build stops on it.
    assert(refCount_ > 0 && "release of an object with no reference left");
    if (--refCount_ == 0)
        delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance().addObject(this);
    return this;
}

}  // namespace stage
