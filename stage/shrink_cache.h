#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "stage/area_filter.h"

namespace stage {

// The filtered rows of pictures drawn smaller than they are, kept from one
// frame to the next: a page drawn at the same place and size every frame is
// averaged once and then copied. A row is reused only where the filter's taps
// are the same as when it was made (the same texels with the same weights),
// so a reused row holds exactly the bytes the filter would give again; a
// picture that moves or changes size is averaged afresh.
//
// A picture's rows are keyed by the texture's serial (a texture's pixels never
// change; new pixels are a new texture) and the column taps of the draw; each
// frame row keeps the row taps it was made with. The held bytes stay under a
// limit: the least recently drawn pictures go first. A texture that is freed
// takes its rows with it.
class ShrinkCache {
public:
    static constexpr size_t kDefaultByteLimit = size_t{16} << 20;
    // Pictures kept at most, whatever their size: the least recently drawn
    // beyond it go.
    static constexpr size_t kMaxPictures = 256;

    explicit ShrinkCache(size_t byteLimit = kDefaultByteLimit) : byteLimit_(byteLimit) {}
    ShrinkCache(const ShrinkCache&) = delete;
    ShrinkCache& operator=(const ShrinkCache&) = delete;

    // The one every renderer uses unless told otherwise. It lives to the end
    // of the process, so textures freed by other static objects' destructors
    // can still tell it.
    static ShrinkCache& shared();

    // The rows of one draw: frame rows [y0, y1), `columns` pixels each.
    class Picture {
    public:
        // The filtered texels of frame row y when they were made with
        // `rowTaps`, else null.
        const uint8_t* find(int y, const area_filter::Tap* rowTaps, size_t rowCount) const;
        // Where frame row y's texels go once made with `rowTaps`; null when
        // the row cannot be kept (more taps than a row keeps).
        uint8_t* keep(int y, const area_filter::Tap* rowTaps, size_t rowCount);

    private:
        friend class ShrinkCache;
        uint64_t texture = 0;
        std::vector<area_filter::Tap> columnTaps;
        std::vector<uint32_t> columnStarts;
        size_t columns = 0;
        int y0 = 0, y1 = 0;
        size_t tapStride = 0;                   // row taps kept for each frame row
        std::vector<uint32_t> rowTapCounts;     // 0: the row is not made yet
        std::vector<area_filter::Tap> rowTaps;  // tapStride per frame row
        std::vector<uint8_t> texels;            // columns * 4 per frame row
        uint64_t lastUse = 0;
        size_t bytes = 0;
    };

    // The picture for a draw of `texture` whose pixels take the column taps
    // `taps` (pixel i's from starts[i] to starts[i + 1]) over frame rows
    // [y0, y1) with at most `maxRowTaps` row taps each. Null while a draw is
    // seen for the first time (a picture moving every frame would only cost
    // its copies) and when its rows would not fit under the limit.
    Picture* picture(uint64_t texture, const std::vector<area_filter::Tap>& taps,
                     const std::vector<uint32_t>& starts, int y0, int y1, size_t maxRowTaps);

    // Drops the rows of a texture that is freed.
    void forgetTexture(uint64_t texture);
    void clear();

    size_t byteLimit() const { return byteLimit_; }
    // Lowers or raises the limit; pictures over it go at once.
    void setByteLimit(size_t bytes);
    size_t heldBytes() const { return heldBytes_; }
    size_t pictureCount() const { return pictures_.size(); }
    // Whether rows of `texture` are kept.
    bool keeps(uint64_t texture) const;

private:
    void remove(size_t index);
    // Drops the least recently drawn pictures other than `keep` until
    // `incoming` more bytes fit. False when they cannot.
    bool makeRoom(size_t incoming, const Picture* keep);

    size_t byteLimit_;
    size_t heldBytes_ = 0;
    uint64_t clock_ = 0;
    std::vector<std::unique_ptr<Picture>> pictures_;
    std::vector<uint64_t> hashes_;  // pictures_[i]'s, scanned without visiting each
    // Draws seen once, by hash: a second sighting keeps rows.
    std::unordered_set<uint64_t> sightings_;
};

}  // namespace stage
