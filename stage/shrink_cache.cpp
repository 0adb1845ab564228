/*
 * Keeps the filtered rows of shrunken draws so that later frames can copy them. A renderer asks
 * picture() for the draw's Picture, then find() for each row, and on a miss keep() for the place
 * to write the row. pictures_ and hashes_ run in parallel and must change together, and heldBytes_
 * is the sum of the pictures' `bytes`. A Picture pointer is good only until its picture is
 * removed, which a later picture() call, a lower limit, forgetTexture() or clear() can do.
 */
#include "stage/shrink_cache.h"

#include <algorithm>
#include <cstring>

namespace stage {

namespace {
// Sightings kept at most before they are forgotten at once.
constexpr size_t kMaxSightings = 4096;

// Multiplying carries bits only upwards; the shift brings high ones back down so that they affect
// the low bits as well.
uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v;
    h *= 0x100000001b3ull;
    return h ^ (h >> 29);
}

uint64_t drawHash(uint64_t texture, const std::vector<area_filter::Tap>& taps,
                  const std::vector<uint32_t>& starts) {
    uint64_t h = mix(0xcbf29ce484222325ull, texture);
    for (const area_filter::Tap& t : taps) h = mix(h, (uint64_t{t.texel} << 32) | t.weight);
    for (uint32_t s : starts) h = mix(h, s);
    return h;
}

bool sameTaps(const area_filter::Tap* a, const area_filter::Tap* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (a[i].texel != b[i].texel || a[i].weight != b[i].weight)
            return false;
    }
    return true;
}

bool sameTaps(const std::vector<area_filter::Tap>& a, const std::vector<area_filter::Tap>& b) {
    return a.size() == b.size() && sameTaps(a.data(), b.data(), a.size());
}

// For 10 rows of 100 columns this is 4000 bytes of texels, 40 of tap counts and 10 * tapStride
// taps.
size_t rowsBytes(size_t columns, int y0, int y1, size_t tapStride) {
    const size_t rows = static_cast<size_t>(y1 - y0);
    return rows * (columns * 4 + sizeof(uint32_t) + tapStride * sizeof(area_filter::Tap));
}
}  // namespace

ShrinkCache& ShrinkCache::shared() {
    static ShrinkCache* cache = new ShrinkCache();
    return *cache;
}

const uint8_t* ShrinkCache::Picture::find(int y, const area_filter::Tap* taps,
                                          size_t rowCount) const {
    if (y < y0 || y >= y1)
        return nullptr;
    const size_t r = static_cast<size_t>(y - y0);
    if (rowTapCounts[r] != rowCount || !sameTaps(&rowTaps[r * tapStride], taps, rowCount))
        return nullptr;
    return &texels[r * columns * 4];
}

// Records the row as made before its texels exist, so the caller must fill the returned columns *
// 4 bytes. No taps is refused because a count of 0 marks an unmade row, and more than tapStride
// would run into the next row's taps.
uint8_t* ShrinkCache::Picture::keep(int y, const area_filter::Tap* taps, size_t rowCount) {
    if (y < y0 || y >= y1 || rowCount == 0 || rowCount > tapStride)
        return nullptr;
    const size_t r = static_cast<size_t>(y - y0);
    rowTapCounts[r] = static_cast<uint32_t>(rowCount);
    std::copy(taps, taps + rowCount, &rowTaps[r * tapStride]);
    return &texels[r * columns * 4];
}

ShrinkCache::Picture* ShrinkCache::picture(uint64_t texture,
                                           const std::vector<area_filter::Tap>& taps,
                                           const std::vector<uint32_t>& starts, int y0, int y1,
                                           size_t maxRowTaps) {
    // One column needs two starts, its begin and its end. A limit of 0 turns the cache off.
    if (starts.size() < 2 || y1 <= y0 || byteLimit_ == 0)
        return nullptr;
    const size_t columns = starts.size() - 1;
    const uint64_t hash = drawHash(texture, taps, starts);
    ++clock_;
    Picture* found = nullptr;
    for (size_t i = 0; i < hashes_.size() && found == nullptr; ++i) {
        Picture& p = *pictures_[i];
        // The hash only rules pictures out quickly; the full comparison decides, so two draws with
        // equal hashes never share rows.
        if (hashes_[i] == hash && p.texture == texture && p.columnStarts == starts &&
            sameTaps(p.columnTaps, taps)) {
            found = &p;
        }
    }
    const size_t keyBytes =
        taps.size() * sizeof(area_filter::Tap) + starts.size() * sizeof(uint32_t);
    const size_t wanted = sizeof(Picture) + keyBytes + rowsBytes(columns, y0, y1, maxRowTaps);
    // Checked before anything is evicted, so a draw too large to fit does not empty the cache for
    // nothing.
    if (wanted > byteLimit_)
        return nullptr;
    if (found == nullptr) {
        // Here the hash alone decides. A collision merely keeps a draw's rows one sighting early
        // and cannot give wrong texels.
        auto seen = sightings_.find(hash);
        if (seen == sightings_.end()) {
            if (sightings_.size() >= kMaxSightings)
                sightings_.clear();
            sightings_.insert(hash);
            return nullptr;
        }
        // Once its picture is evicted, the draw has to be seen twice again.
        sightings_.erase(seen);
        if (!makeRoom(wanted, nullptr))
            return nullptr;
        if (pictures_.size() >= kMaxPictures) {
            size_t oldest = 0;
            for (size_t i = 1; i < pictures_.size(); ++i) {
                if (pictures_[i]->lastUse < pictures_[oldest]->lastUse)
                    oldest = i;
            }
            remove(oldest);
        }
        auto p = std::make_unique<Picture>();
        p->texture = texture;
        p->columnTaps = taps;
        p->columnStarts = starts;
        p->columns = columns;
        found = p.get();
        pictures_.push_back(std::move(p));
        hashes_.push_back(hash);
    } else if (found->y0 != y0 || found->y1 != y1 || found->tapStride != maxRowTaps) {
        // The same columns over other frame rows: made afresh, in the same
        // storage when it has the same size (a page scrolled in a clip).
        heldBytes_ -= found->bytes;
        // The old bytes are already taken off heldBytes_, so a remove() of this picture must
        // subtract nothing more.
        found->bytes = 0;
        if (found->y1 - found->y0 != y1 - y0 || found->tapStride != maxRowTaps) {
            // Swapping with an empty vector gives the memory back, which clear() would not. Going
            // from rows [10, 60) to [12, 62) with the same tapStride skips this and reuses the
            // storage.
            std::vector<area_filter::Tap>().swap(found->rowTaps);
            std::vector<uint8_t>().swap(found->texels);
        }
        found->y0 = found->y1 = 0;
        if (!makeRoom(wanted, found)) {
            // makeRoom() may have reordered the vector, so the index is looked up anew; the
            // pointer still holds because each Picture has its own allocation.
            for (size_t i = 0; i < pictures_.size(); ++i) {
                if (pictures_[i].get() == found) {
                    remove(i);
                    break;
                }
            }
            return nullptr;
        }
    } else {
        found->lastUse = clock_;
        return found;
    }
    const size_t rows = static_cast<size_t>(y1 - y0);
    found->y0 = y0;
    found->y1 = y1;
    found->tapStride = maxRowTaps;
    // Only the counts say which rows are made.
    found->rowTapCounts.assign(rows, 0);
    // At an unchanged size, resize neither allocates nor clears: old bytes stay until the row is
    // written again.
    found->rowTaps.resize(rows * maxRowTaps);
    found->texels.resize(rows * columns * 4);
    found->bytes = wanted;
    found->lastUse = clock_;
    heldBytes_ += wanted;
    return found;
}

// With limit 100, 90 held and 30 incoming, dropping a picture of 15 leaves 105, still too much;
// dropping the next, of 20, leaves 85 and it fits.
bool ShrinkCache::makeRoom(size_t incoming, const Picture* keep) {
    while (heldBytes_ + incoming > byteLimit_) {
        // The size stands for "none found yet", and is left so when only `keep` remains.
        size_t oldest = pictures_.size();
        for (size_t i = 0; i < pictures_.size(); ++i) {
            if (pictures_[i].get() != keep &&
                (oldest == pictures_.size() ||
                 pictures_[i]->lastUse < pictures_[oldest]->lastUse)) {
                oldest = i;
            }
        }
        if (oldest == pictures_.size())
            return false;
        remove(oldest);
    }
    return true;
}

// Fills the gap with the last picture, so order is not preserved and the index of the last one
// changes.
void ShrinkCache::remove(size_t index) {
    heldBytes_ -= pictures_[index]->bytes;
    pictures_[index] = std::move(pictures_.back());
    pictures_.pop_back();
    hashes_[index] = hashes_.back();
    hashes_.pop_back();
}

void ShrinkCache::forgetTexture(uint64_t texture) {
    // Going backwards, the picture moved into slot i has already been checked.
    for (size_t i = pictures_.size(); i-- > 0;) {
        if (pictures_[i]->texture == texture)
            remove(i);
    }
}

// True as soon as the picture is set up, even before a row is filled.
bool ShrinkCache::keeps(uint64_t texture) const {
    for (const auto& p : pictures_) {
        if (p->texture == texture)
            return true;
    }
    return false;
}

void ShrinkCache::clear() {
    pictures_.clear();
    hashes_.clear();
    sightings_.clear();
    heldBytes_ = 0;
}

void ShrinkCache::setByteLimit(size_t bytes) {
    byteLimit_ = bytes;
    // Nothing is incoming and none is spared, so this just evicts down to the new limit.
    makeRoom(0, nullptr);
}

}  // namespace stage
