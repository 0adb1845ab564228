#include "stage/ref.h"

#include "stage/autorelease_pool.h"
#include "stage/check.h"

namespace stage {

Ref::~Ref() = default;

void Ref::retain() {
    ++refCount_;
}

void Ref::release() {
    // A count of 0 here means a release of an object already deleted: reading it
    // is itself the fault, and the check is the last chance to say so.
    if (!STAGE_CHECK(refCount_ > 0, "release of an object with no reference left"))
        return;
    // When every reference left is the pool's, the caller owns none: going on
    // would delete the object under the pool, which releases it again at the
    // end of the frame. Refused, it lives until then.
    if (!STAGE_CHECK(refCount_ > pooled_, "release of a reference the autorelease pool holds"))
        return;
    if (--refCount_ == 0)
        delete this;
}

void Ref::releaseFromPool() {
    if (pooled_ > 0)
        --pooled_;
    release();
}

Ref* Ref::autorelease() {
    ++pooled_;
    AutoreleasePool::getInstance().addObject(this);
    return this;
}

}  // namespace stage
