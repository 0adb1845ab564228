#pragma once

#include <cstddef>
#include <vector>

namespace stage {

class Ref;

// Objects handed over with autorelease() lose that reference when the pool is
// drained, which the director does at the end of every frame.
class AutoreleasePool {
public:
    static AutoreleasePool& getInstance();

    void addObject(Ref* object);
    void drain();
    bool contains(const Ref* object) const;
    size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
};

}  // namespace stage
