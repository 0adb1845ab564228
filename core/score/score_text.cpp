#include "core/score/score_text.h"

#include <cstring>
#include <string>

namespace {

bool startsWith(const uint8_t* at, const uint8_t* end, const char* prefix) {
    size_t length = std::strlen(prefix);
    return static_cast<size_t>(end - at) >= length && std::memcmp(at, prefix, length) == 0;
}

const uint8_t* find(const uint8_t* from, const uint8_t* end, const char* needle) {
    // memchr for the first byte keeps this fast without the non-standard memmem.
    const uint8_t* at = from;
    while (at < end) {
        const void* hit = std::memchr(at, needle[0], static_cast<size_t>(end - at));
        if (hit == nullptr)
            return end;
        at = static_cast<const uint8_t*>(hit);
        if (startsWith(at, end, needle))
            return at;
        ++at;
    }
    return end;
}

// The first `first` `second` pair, searched by its second byte: in a score
// '?' and '#' are rare while '<' starts every tag. Fewer than two bytes hold
// no pair; stepping past them would leave the text (or offset an empty one's
// null pointer).
const uint8_t* findPair(const uint8_t* from, const uint8_t* end, uint8_t first, uint8_t second) {
    if (end - from < 2)
        return end;
    const uint8_t* at = from + 1;
    while (at < end) {
        const void* hit = std::memchr(at, second, static_cast<size_t>(end - at));
        if (hit == nullptr)
            return end;
        at = static_cast<const uint8_t*>(hit);
        if (at[-1] == first)
            return at - 1;
        ++at;
    }
    return end;
}

void appendUtf8(uint32_t code, std::vector<uint8_t>& out) {
    if (code < 0x80) {
        out.push_back(static_cast<uint8_t>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<uint8_t>(0xC0 | (code >> 6)));
        out.push_back(static_cast<uint8_t>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<uint8_t>(0xE0 | (code >> 12)));
        out.push_back(static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<uint8_t>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<uint8_t>(0xF0 | (code >> 18)));
        out.push_back(static_cast<uint8_t>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<uint8_t>(0x80 | (code & 0x3F)));
    }
}

// Where the kept leading XML declaration ends (after an optional UTF-8
// byte-order mark and white space), or `begin` when there is none.
const uint8_t* afterLeadingDeclaration(const uint8_t* begin, const uint8_t* end) {
    const uint8_t* at = begin;
    if (startsWith(at, end, "\xEF\xBB\xBF"))
        at += 3;
    while (at < end && (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n')) ++at;
    if (!startsWith(at, end, "<?xml") || end - at < 6)
        return begin;
    uint8_t next = at[5];
    if (next != ' ' && next != '\t' && next != '\r' && next != '\n' && next != '?')
        return begin;
    const uint8_t* close = find(at + 5, end, "?>");
    return close == end ? begin : close + 2;
}

// tinyxml2 9 evaluates a numeric reference by walking back from its ';' over
// the digits, with unchecked arithmetic: past 7 hexadecimal or 9 decimal
// digits its own checks fail, even when a non-digit further back makes it no
// reference at all. No character needs more significant digits than that;
// leading zeros add nothing and are dropped so that they never count.
struct CharacterReference {
    bool safe = true;
    // "&#" that the reader will not take as a reference: it copies the '&' as
    // text, but only after searching the rest of the text for a ';', once per
    // "&#". Written as "&amp;#" it reads the same and costs nothing.
    bool notReference = false;
    const uint8_t* zeros = nullptr;        // first leading zero to drop
    const uint8_t* significant = nullptr;  // where the kept digits begin
};

// Where the reader's search for a reference's ';' ends, and how far the digit
// runs before that ';' reach back. Many "&#" before one stop share it, so each
// is found once for the whole text, keeping the scan linear.
struct ReferenceStops {
    const uint8_t* searchedFrom = nullptr;
    const uint8_t* stop = nullptr;        // first ';', '<' or NUL at or after searchedFrom
    const uint8_t* decimalRun = nullptr;  // start of the decimal digits ending at stop
    const uint8_t* hexRun = nullptr;      // start of the hexadecimal digits ending at stop
};

const uint8_t* digitRunBefore(const uint8_t* stop, const uint8_t* floor, bool hex) {
    const uint8_t* run = stop;
    while (run > floor) {
        const uint8_t c = run[-1];
        const bool digit =
            (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
        if (!digit)
            break;
        --run;
    }
    return run;
}

CharacterReference inspectCharacterReference(const uint8_t* textBegin, const uint8_t* at,
                                             const uint8_t* end, ReferenceStops& stops) {
    CharacterReference ref;
    const uint8_t* digits = at + 2;
    // Only a small x makes it hexadecimal, as for the reader.
    const bool hex = digits < end && *digits == 'x';
    if (hex)
        ++digits;
    const size_t limit = hex ? 7u : 9u;
    // The text the reader searches for the ';' ends at the next markup.
    if (stops.stop == nullptr || digits > stops.stop || digits < stops.searchedFrom) {
        const uint8_t* stop = digits;
        while (stop < end && *stop != ';' && *stop != '<' && *stop != '\0') ++stop;
        stops.searchedFrom = digits;
        stops.stop = stop;
        stops.decimalRun =
            stop < end && *stop == ';' ? digitRunBefore(stop, textBegin, false) : stop;
        stops.hexRun = stop < end && *stop == ';' ? digitRunBefore(stop, textBegin, true) : stop;
    }
    const uint8_t* semicolon = stops.stop;
    if (semicolon == end || *semicolon != ';') {
        ref.notReference = true;  // no ';': nothing is evaluated
        return ref;
    }
    const uint8_t* longest = hex ? stops.hexRun : stops.decimalRun;
    const uint8_t* run = longest > digits ? longest : digits;
    if (run > digits) {
        // Not a reference, but the digits before the ';' are still walked.
        ref.safe = static_cast<size_t>(semicolon - run) <= limit;
        ref.notReference = true;
        return ref;
    }
    const uint8_t* p = digits;
    while (p < semicolon && *p == '0') ++p;
    // One zero stays when the value is zero.
    const uint8_t* kept = p > digits && p == semicolon ? p - 1 : p;
    ref.safe = static_cast<size_t>(semicolon - kept) <= limit;
    if (ref.safe && kept > digits) {
        ref.zeros = digits;
        ref.significant = kept;
    }
    return ref;
}

bool hasMarkupToClean(const uint8_t* body, const uint8_t* end) {
    return end - body >= 2 &&
           (findPair(body, end, '<', '?') != end || findPair(body, end, '&', '#') != end);
}

// Removes processing instructions after the leading declaration and the
// leading zeros of numeric references, escapes the '&' of each "&#" that is no
// reference (so that the reader's search for its ';' never repeats over a
// text), and checks the references, skipping
// comments and CDATA sections where neither is markup. Builds a new text only
// when something is removed.
bool cleanMarkup(std::vector<uint8_t>& bytes, std::string& problem) {
    const uint8_t* begin = bytes.data();
    const uint8_t* end = begin + bytes.size();
    const uint8_t* body = afterLeadingDeclaration(begin, end);
    if (!hasMarkupToClean(body, end))
        return true;

    std::vector<uint8_t> out;
    const uint8_t* copiedUpTo = begin;
    bool removed = false;
    ReferenceStops stops;
    const uint8_t* at = body;
    while (at < end) {
        if (*at == '&') {
            if (!startsWith(at, end, "&#")) {
                ++at;
                continue;
            }
            const CharacterReference ref = inspectCharacterReference(begin, at, end, stops);
            if (!ref.safe) {
                problem = "numeric character reference too long";
                return false;
            }
            if (ref.notReference) {
                if (!removed)
                    out.reserve(bytes.size() + bytes.size() / 4);
                out.insert(out.end(), copiedUpTo, at);
                static const char kEscapedAmpersand[] = "&amp;";
                out.insert(out.end(), kEscapedAmpersand, kEscapedAmpersand + 5);
                removed = true;
                at += 1;
                copiedUpTo = at;
                continue;
            }
            if (ref.zeros == nullptr) {
                at += 2;
                continue;
            }
            if (!removed)
                out.reserve(bytes.size());
            out.insert(out.end(), copiedUpTo, ref.zeros);
            removed = true;
            at = ref.significant;
            copiedUpTo = at;
        } else if (*at != '<') {
            ++at;
        } else if (startsWith(at, end, "<!--")) {
            const uint8_t* close = find(at + 4, end, "-->");
            at = close == end ? end : close + 3;
        } else if (startsWith(at, end, "<![CDATA[")) {
            const uint8_t* close = find(at + 9, end, "]]>");
            at = close == end ? end : close + 3;
        } else if (startsWith(at, end, "<?")) {
            const uint8_t* close = find(at + 2, end, "?>");
            if (close == end)
                break;  // unterminated: left for the reader to refuse
            if (!removed)
                out.reserve(bytes.size());
            out.insert(out.end(), copiedUpTo, at);
            removed = true;
            at = close + 2;
            copiedUpTo = at;
        } else {
            ++at;
        }
    }
    if (removed) {
        out.insert(out.end(), copiedUpTo, end);
        bytes.swap(out);
    }
    return true;
}

const uint8_t* nextOf(const uint8_t* from, const uint8_t* end, uint8_t byte) {
    if (from >= end)
        return end;
    const void* hit = std::memchr(from, byte, static_cast<size_t>(end - from));
    return hit != nullptr ? static_cast<const uint8_t*>(hit) : end;
}

// Where a tag's attributes end for the reader: at '>' or '<' outside quoted
// values, or at `end`. Counts the '=' before it into `attributes`, up to the
// first one past the limit.
const uint8_t* countAttributes(const uint8_t* at, const uint8_t* end, size_t& attributes) {
    // The bytes that end a run inside a tag; the rest are skipped without a
    // branch per kind.
    static const struct TagStops {
        bool stops[256] = {};
        TagStops() {
            for (uint8_t c : {'"', '\'', '=', '>', '<'}) stops[c] = true;
        }
    } kTag;
    uint8_t quote = 0;
    for (; at < end; ++at) {
        while (at < end && !kTag.stops[*at]) ++at;
        if (at == end)
            break;
        const uint8_t c = *at;
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '=') {
            if (++attributes > kMaxAttributesPerElement)
                break;
        } else {
            break;  // '>' or '<'
        }
    }
    return at;
}

// The comments, CDATA sections and processing instructions of a text, found
// in order. Each kind's next one is kept until the scan passes it, so that a
// text of many comments and no instruction is not searched to its end for an
// instruction at every comment.
class UnparsedSections {
public:
    explicit UnparsedSections(const uint8_t* end) : end_(end) {}

    // Where the next one at or after `from` begins (or the text's end), and
    // the text that closes it.
    const uint8_t* next(const uint8_t* from, const char*& close) {
        if (instruction_ == nullptr || instruction_ < from)
            instruction_ = findPair(from, end_, '<', '?');
        if (bang_ == nullptr || bang_ < from) {
            bang_ = findPair(from, end_, '<', '!');
            while (bang_ < end_ && !startsWith(bang_, end_, "<!--") &&
                   !startsWith(bang_, end_, "<![CDATA["))
                bang_ = findPair(bang_ + 2, end_, '<', '!');
        }
        if (instruction_ <= bang_) {
            close = "?>";
            return instruction_;
        }
        close = startsWith(bang_, end_, "<!--") ? "-->" : "]]>";
        return bang_;
    }

private:
    const uint8_t* end_;
    const uint8_t* instruction_ = nullptr;
    const uint8_t* bang_ = nullptr;  // a comment's or a CDATA section's "<!"
};

// MusicXML elements carry a handful of attributes; the reader checks each new
// one against all before it, so thousands on one element cost quadratic time.
// One linear pass finds such an element before the reader sees it. It goes
// from '=' to '=' (most tags have none): the tag holding one begins at the
// last '<' before it, and there the attributes are counted.
bool hasElementWithTooManyAttributes(const uint8_t* begin, const uint8_t* end) {
    const uint8_t* at = begin;  // all before it is settled
    const char* close = nullptr;
    UnparsedSections sections(end);
    const uint8_t* section = sections.next(begin, close);
    const uint8_t* equals = nextOf(begin, end, '=');
    for (;;) {
        // Kept until passed: many sections before one '=' must not each
        // search on to it.
        if (equals < at)
            equals = nextOf(at, end, '=');
        if (equals == end)
            return false;
        if (section < at)  // it lay in a quoted value counted before
            section = sections.next(at, close);
        if (section < equals) {
            const uint8_t* after = find(section + 2, end, close);
            if (after == end)
                return false;
            at = after + std::strlen(close);
            section = sections.next(at, close);
            continue;
        }
        const uint8_t* tag = equals;
        while (tag > at && *tag != '<') --tag;
        if (*tag != '<') {
            at = equals + 1;  // an '=' in text
            continue;
        }
        size_t attributes = 0;
        const uint8_t* stop = countAttributes(tag + 1, end, attributes);
        if (attributes > kMaxAttributesPerElement)
            return true;
        at = stop > equals ? stop : equals + 1;
    }
}

}  // namespace

bool transcodeUtf16WithBom(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& utf8) {
    utf8.clear();
    if (bytes.size() < 2 || bytes.size() % 2 != 0)
        return false;
    bool littleEndian = bytes[0] == 0xFF && bytes[1] == 0xFE;
    bool bigEndian = bytes[0] == 0xFE && bytes[1] == 0xFF;
    if (!littleEndian && !bigEndian)
        return false;
    auto unitAt = [&](size_t i) -> uint32_t {
        return littleEndian ? (bytes[i] | (bytes[i + 1] << 8)) : ((bytes[i] << 8) | bytes[i + 1]);
    };
    utf8.reserve(bytes.size());
    for (size_t i = 2; i < bytes.size(); i += 2) {
        uint32_t unit = unitAt(i);
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 2 >= bytes.size())
                return false;
            uint32_t low = unitAt(i + 2);
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        appendUtf8(unit, utf8);
    }
    return true;
}

namespace {

bool hasUtf16ByteOrderMark(const uint8_t* begin, const uint8_t* end) {
    return end - begin >= 2 &&
           ((begin[0] == 0xFF && begin[1] == 0xFE) || (begin[0] == 0xFE && begin[1] == 0xFF));
}

bool looksLikeUtf16WithoutBom(const uint8_t* begin, const uint8_t* end) {
    return end - begin >= 2 &&
           ((begin[0] == 0 && begin[1] == '<') || (begin[0] == '<' && begin[1] == 0));
}

// The refusals that hold for UTF-8 text.
bool refusesText(const uint8_t* begin, const uint8_t* end, std::string& problem) {
    if (looksLikeUtf16WithoutBom(begin, end)) {
        problem = "UTF-16 text without a byte-order mark";
        return true;
    }
    if (hasElementWithTooManyAttributes(begin, end)) {
        problem =
            "an element with more than " + std::to_string(kMaxAttributesPerElement) + " attributes";
        return true;
    }
    return false;
}

}  // namespace

bool prepareScoreText(std::vector<uint8_t>& bytes, std::string& problem) {
    problem.clear();
    if (hasUtf16ByteOrderMark(bytes.data(), bytes.data() + bytes.size())) {
        std::vector<uint8_t> utf8;
        if (!transcodeUtf16WithBom(bytes, utf8)) {
            problem = "UTF-16 text that does not transcode";
            return false;
        }
        bytes.swap(utf8);
    }
    return !refusesText(bytes.data(), bytes.data() + bytes.size(), problem) &&
           cleanMarkup(bytes, problem);
}

ScoreTextState inspectScoreText(const uint8_t* begin, const uint8_t* end, std::string& problem) {
    problem.clear();
    if (hasUtf16ByteOrderMark(begin, end))
        return ScoreTextState::NeedsPreparing;
    if (refusesText(begin, end, problem))
        return ScoreTextState::Refused;
    // A reference is inspected only when the text is prepared.
    return hasMarkupToClean(afterLeadingDeclaration(begin, end), end)
               ? ScoreTextState::NeedsPreparing
               : ScoreTextState::Ready;
}
