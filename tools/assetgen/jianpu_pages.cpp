#include "tools/assetgen/jianpu_pages.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "tools/assetgen/accidental_sign.h"
#include "tools/assetgen/canvas.h"

namespace pipa::assets {

namespace {

constexpr int kPageWidth = 720;
constexpr int kPageHeight = 1000;
constexpr float kMarginX = 48;
constexpr float kFirstRowTop = 170;
constexpr float kLaterRowTop = 70;
constexpr float kRowHeight = 130;
constexpr float kRowsEnd = 940;
constexpr float kDigitCentre = 72;  // below the row's top
constexpr float kDigitSize = 30;
constexpr float kDigitHalfHeight = 11;
constexpr float kDigitHalfWidth = 8;
// Labels centre their line box, which sits higher than a digit's ink.
constexpr float kDigitTextShift = 1.5f;
constexpr float kStackStep = 30;
constexpr float kDotGap = 6;
constexpr float kDotRadius = 2.3f;
constexpr float kLineGap = 5;
constexpr float kLineThickness = 1.8f;
constexpr float kMeasurePad = 12;
constexpr float kGraceSize = 16;
constexpr float kGraceWidth = 9;
constexpr float kQuarter = 8;       // 32nd notes
constexpr float kGraceRoom = 1.5f;  // 32nd notes of room for each grace
// A sign before a digit or letter: its height and how far its centre is
// raised, as parts of the text size.
constexpr float kSignHeight = 0.5f;
constexpr float kSignRise = 0.28f;

const Rgb kPaper{255, 255, 255};
const Rgb kInk{34, 30, 28};
const Rgb kFaint{118, 112, 106};

int measuresPerRow(const JianpuScore& score) {
    // About eight quarter notes to a row.
    return std::max(1, static_cast<int>(std::lround(64.0f / score.measureLength())));
}

int underlinesFor(float length) {
    if (length >= kQuarter)
        return 0;
    return length >= 4 ? 1 : length >= 2 ? 2 : 3;
}

bool dottedLength(float length) {
    if (length >= kQuarter)
        return length - kQuarter * std::floor(length / kQuarter) >= kQuarter / 2;
    float plain = length >= 4 ? 4 : length >= 2 ? 2 : 1;
    return length >= plain * 1.5f - 0.01f;
}

int dashesFor(float length) {
    return length >= 2 * kQuarter ? static_cast<int>(std::floor(length / kQuarter)) - 1 : 0;
}

std::string digitText(const JianpuPitch& p) {
    return std::string(1, static_cast<char>('0' + p.degree));
}

// Text on the line centred on cy from its left edge x, with each ♭ and ♯ set
// as numbered notation sets them: smaller and raised, before the letter or
// digit it alters.
void musicText(Canvas& canvas, const std::string& s, float x, float cy, float size, Rgb c) {
    const std::string sharp = accidentalSign(1), flat = accidentalSign(-1);
    std::string run;
    auto endRun = [&] {
        canvas.text(run, x, cy, size, kPageWidth, c, 0);
        x += Canvas::textWidth(run, size);
        run.clear();
    };
    for (size_t i = 0; i < s.size();) {
        int accidental = s.compare(i, sharp.size(), sharp) == 0 ? 1
                         : s.compare(i, flat.size(), flat) == 0 ? -1
                                                                : 0;
        if (accidental == 0) {
            run += s[i++];
            continue;
        }
        endRun();
        const float height = size * kSignHeight;
        const float width = accidentalWidth(accidental, height);
        drawAccidental(canvas, accidental, x + width * 0.5f, cy - size * kSignRise, height, c);
        x += width + size * 0.05f;
        i += accidental > 0 ? sharp.size() : flat.size();
    }
    endRun();
}

// Room in 32nd notes: a note's length, at least an eighth's, and some for its graces.
float roomOf(const JianpuEvent& e) {
    return std::max(e.length, kQuarter / 2) + kGraceRoom * static_cast<float>(e.graces.size());
}

float roomOf(const JianpuMeasure& measure, float measureLength) {
    float room = 0;
    for (const JianpuEvent& e : measure.events) room += roomOf(e);
    return std::max(room, measureLength);
}

// The note part of an event (after the room of its graces).
struct Span {
    float x0, x1;
};

// Where one event was put, for the marks that join events.
struct Placed {
    const JianpuEvent* event = nullptr;
    size_t page = 0;
    size_t row = 0;  // counted over all pages
    float x = 0;     // the digit's centre
    float top = 0;   // above the highest digit and its dots
    float rowLeft = 0;
    float rowRight = 0;
};

class PageSet {
public:
    explicit PageSet(const JianpuScore& score)
        : score_(score),
          perRow_(static_cast<size_t>(measuresPerRow(score))),
          measureWidth_((kPageWidth - 2 * kMarginX) / static_cast<float>(perRow_)) {}

    std::vector<PagePicture> draw() {
        size_t rows = (score_.measures.size() + perRow_ - 1) / perRow_;
        float rowTop = kFirstRowTop;
        newPage();
        for (size_t row = 0; row < rows; ++row) {
            if (rowTop + kRowHeight > kRowsEnd) {
                newPage();
                rowTop = kLaterRowTop;
            }
            drawRow(row, rowTop);
            rowTop += kRowHeight;
        }
        drawTiesAndWheels();
        std::vector<PagePicture> pictures;
        for (size_t i = 0; i < pages_.size(); ++i) {
            drawFooter(*pages_[i], i);
            pictures.push_back({kPageWidth, kPageHeight, pages_[i]->pixels()});
        }
        return pictures;
    }

private:
    Canvas& page() { return *pages_.back(); }

    void newPage() {
        pages_.push_back(std::make_unique<Canvas>(kPageWidth, kPageHeight));
        page().clear(kPaper);
        if (pages_.size() == 1) {
            page().text(score_.title, kPageWidth * 0.5f, 70, 40, kPageWidth - 2 * kMarginX, kInk);
            std::string metre = score_.keyText + "  " + std::to_string(score_.beats) + "/" +
                                std::to_string(score_.beatType) +
                                "  \xE2\x99\xA9=" + std::to_string(score_.tempo);
            musicText(page(), metre, kMarginX, 128, 20, kInk);
            page().text(score_.origin, kPageWidth - kMarginX, 128, 18, kPageWidth * 0.4f, kFaint,
                        1);
        } else {
            page().text(score_.title, kMarginX, 36, 16, kPageWidth * 0.5f, kFaint, 0);
        }
    }

    void drawFooter(Canvas& canvas, size_t index) {
        std::string number = std::to_string(index + 1) + " / " + std::to_string(pages_.size());
        canvas.text(number, kPageWidth * 0.5f, 968, 14, 200, kFaint);
    }

    // A row shares its width among its measures by the room each asks; a short
    // last row keeps the measure width of the full ones.
    void drawRow(size_t row, float rowTop) {
        float yc = rowTop + kDigitCentre;
        size_t first = row * perRow_;
        size_t last = std::min(score_.measures.size(), first + perRow_);
        float rowLeft = kMarginX;
        float rowRight = rowLeft + measureWidth_ * static_cast<float>(last - first);
        float demand = 0;
        for (size_t m = first; m < last; ++m) demand += roomOf(score_.measures[m], measureLength());
        float left = rowLeft;
        for (size_t m = first; m < last; ++m) {
            const JianpuMeasure& measure = score_.measures[m];
            float barX = left + (rowRight - rowLeft) * roomOf(measure, measureLength()) / demand;
            drawMeasure(measure, left, barX, yc, row, rowLeft, rowRight);
            if (m + 1 == score_.measures.size()) {
                page().roundedRect(barX - 8, yc - 24, barX - 6.5f, yc + 24, 0, kInk);
                page().roundedRect(barX - 4, yc - 24, barX, yc + 24, 0, kInk);
            } else {
                page().roundedRect(barX - 0.75f, yc - 24, barX + 0.75f, yc + 24, 0, kInk);
            }
            left = barX;
        }
    }

    float measureLength() const { return score_.measureLength(); }

    std::vector<Span> spansOf(const JianpuMeasure& measure, float left, float right) const {
        float perUnit = (right - left - 2 * kMeasurePad) / roomOf(measure, measureLength());
        float x = left + kMeasurePad;
        std::vector<Span> spans;
        for (const JianpuEvent& e : measure.events) {
            float noteStart = x + kGraceRoom * static_cast<float>(e.graces.size()) * perUnit;
            x += roomOf(e) * perUnit;
            spans.push_back({noteStart, x});
        }
        return spans;
    }

    void drawMeasure(const JianpuMeasure& measure, float left, float right, float yc, size_t row,
                     float rowLeft, float rowRight) {
        std::vector<Span> spans = spansOf(measure, left, right);
        for (size_t i = 0; i < measure.events.size(); ++i) {
            const JianpuEvent& e = measure.events[i];
            const Span& span = spans[i];
            // A long note's digit takes its first quarter; a dash marks each further one.
            float quarterWidth =
                (span.x1 - span.x0) * (e.length > kQuarter ? kQuarter / e.length : 1.0f);
            float x = span.x0 + quarterWidth * 0.5f;
            float top = drawStack(e, x, yc);
            drawGraces(e.graces, x, yc, e.pitches.front().accidental);
            for (int d = 1; d <= dashesFor(e.length); ++d) {
                float dashX = span.x0 + quarterWidth * (static_cast<float>(d) + 0.5f);
                page().roundedRect(dashX - 8, yc - 1.2f, dashX + 8, yc + 1.2f, 0, kInk);
            }
            if (dottedLength(e.length))
                page().disc(x + 13, yc + 2, kDotRadius, kInk);
            placed_.push_back({&e, pages_.size() - 1, row, x, top, rowLeft, rowRight});
        }
        drawUnderlines(measure, spans, yc);
    }

    // The event's digits from the lowest up; returns the top of the highest.
    float drawStack(const JianpuEvent& e, float x, float yc) {
        float y = yc;
        int lines = underlinesFor(e.length);
        for (size_t i = 0; i < e.pitches.size(); ++i) {
            const JianpuPitch& p = e.pitches[i];
            if (i > 0) {
                int dotsBetween = std::max(e.pitches[i - 1].octave, 0) + std::max(-p.octave, 0);
                y -= kStackStep + kDotGap * static_cast<float>(dotsBetween);
            }
            page().text(digitText(p), x, y + kDigitTextShift, kDigitSize, 60, kInk);
            drawDigitSign(p.accidental, x, y, kDigitSize, kDigitHalfWidth);
            // The lowest digit's low dots go under its underlines.
            float below =
                y + kDigitHalfHeight + 4 + (i == 0 ? static_cast<float>(lines) * kLineGap + 1 : 0);
            drawOctaveDots(p.octave, x, y - kDigitHalfHeight - 4, below, kDotRadius, kDotGap);
        }
        return y - kDigitHalfHeight - 2 -
               kDotGap * static_cast<float>(std::max(e.pitches.back().octave, 0));
    }

    void drawOctaveDots(int octave, float x, float above, float below, float radius, float gap) {
        for (int i = 0; i < std::abs(octave); ++i) {
            float step = static_cast<float>(i) * gap;
            page().disc(x, octave > 0 ? above - step : below + step, radius, kInk);
        }
    }

    // A digit's sharp or flat, raised, just before the digit centred on x.
    void drawDigitSign(int accidental, float x, float y, float size, float halfWidth) {
        if (accidental == 0)
            return;
        const float height = size * kSignHeight;
        const float width = accidentalWidth(accidental, height);
        drawAccidental(page(), accidental, x - halfWidth - 1 - width * 0.5f, y - size * kSignRise,
                       height, kInk);
    }

    static float signRoom(int accidental, float size) {
        return accidental != 0 ? accidentalWidth(accidental, size * kSignHeight) + 1 : 0;
    }

    // Small digits to the upper left of the note they lead into (and of its
    // sign), under one line.
    void drawGraces(const std::vector<JianpuPitch>& graces, float x, float yc, int noteSign) {
        if (graces.empty())
            return;
        float right = x - kDigitHalfWidth - 2 - signRoom(noteSign, kDigitSize);
        float left = right;
        for (const JianpuPitch& g : graces)
            left -= kGraceWidth + signRoom(g.accidental, kGraceSize);
        float y = yc - 15;
        float at = left;
        for (const JianpuPitch& g : graces) {
            at += signRoom(g.accidental, kGraceSize);
            float gx = at + kGraceWidth * 0.5f;
            page().text(digitText(g), gx, y + 1, kGraceSize, 20, kInk);
            drawDigitSign(g.accidental, gx, y, kGraceSize, kGraceWidth * 0.5f);
            drawOctaveDots(g.octave, gx, y - 9, y + 12, 1.5f, 4);
            at += kGraceWidth;
        }
        page().roundedRect(left, y + 7.5f, right, y + 8.7f, 0, kInk);
    }

    // Each level of underline runs unbroken under the short notes of one beat.
    void drawUnderlines(const JianpuMeasure& measure, const std::vector<Span>& spans, float yc) {
        const float beat = score_.beatType == 8 ? 12 : kQuarter;
        const std::vector<JianpuEvent>& events = measure.events;
        for (int level = 1; level <= 3; ++level) {
            float y = yc + kDigitHalfHeight + 3 + static_cast<float>(level - 1) * kLineGap;
            for (size_t i = 0; i < events.size();) {
                if (underlinesFor(events[i].length) < level) {
                    ++i;
                    continue;
                }
                size_t j = i + 1;
                float group = std::floor(events[i].start / beat);
                while (j < events.size() && underlinesFor(events[j].length) >= level &&
                       std::floor(events[j].start / beat) == group) {
                    ++j;
                }
                page().roundedRect(spans[i].x0 + 3, y, spans[j - 1].x1 - 3, y + kLineThickness, 0,
                                   kInk);
                i = j;
            }
        }
    }

    // A tie joins a note to the next one, in two halves across a row's end;
    // the wheel mark sits over the note and any tie it starts.
    void drawTiesAndWheels() {
        for (size_t i = 0; i < placed_.size(); ++i) {
            const Placed& a = placed_[i];
            float markY = a.top - 10;
            if (a.event->tieStart && i + 1 < placed_.size() && placed_[i + 1].event->tieStop) {
                const Placed& b = placed_[i + 1];
                bool sameRow = a.row == b.row;
                float y = (sameRow ? std::min(a.top, b.top) : a.top) - 3;
                if (sameRow) {
                    arc(*pages_[a.page], a.x + 2, b.x - 2, y, 0, 1);
                } else {
                    // The halves of one arc twice as wide: up to its top, and down from it.
                    float width = a.rowRight + 6 - a.x;
                    arc(*pages_[a.page], a.x + 2, a.x + 2 * width, y, 0, 0.5f);
                    arc(*pages_[b.page], b.x - 2 * (b.x - b.rowLeft + 6), b.x - 2, b.top - 3, 0.5f,
                        1);
                }
                markY = y - 18;
            }
            if (a.event->wheel)
                pages_[a.page]->text("\xE8\xBD\xAE", a.x, markY, 16, 30, kInk);  // 轮
        }
    }

    // The part from `from` to `to` (0..1) of an arc from x0 to x1 standing on y.
    static void arc(Canvas& canvas, float x0, float x1, float y, float from, float to) {
        constexpr float kRise = 8;
        std::vector<Point> points;
        for (int i = 0; i <= 16; ++i) {
            float t = from + (to - from) * static_cast<float>(i) / 16.0f;
            points.push_back({x0 + (x1 - x0) * t, y - kRise * 4 * t * (1 - t)});
        }
        canvas.stroke(points, 1.6f, kInk);
    }

    const JianpuScore& score_;
    const size_t perRow_;
    const float measureWidth_;
    std::vector<std::unique_ptr<Canvas>> pages_;
    std::vector<Placed> placed_;
};

}  // namespace

std::vector<PagePicture> drawJianpuPages(const JianpuScore& score) {
    return PageSet(score).draw();
}

}  // namespace pipa::assets
