/*
 * Turns a MusicXML file into measures of numbered-notation events. The bytes are parsed once for
 * title, creator and metre, then handed to the app's reader for note records, of which staff 1 is
 * kept. Those records are grouped into chords, graces and bars, and their key numbers become
 * degrees of one major key. The header has to come first, because the bar length follows from its
 * metre.
 */
#include "tools/assetgen/jianpu_score.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "core/score/music_xml_parser.h"
#include "core/score/score_text.h"
#include "core/score/song_book.h"
#include "stage/array.h"
#include "stage/autorelease_pool.h"

namespace pipa::assets {

namespace {

using tinyxml2::XMLElement;

// A missing element and an element without text both give "", so lookups can be chained without
// null checks and atoi reads an absent number as 0.
const char* textOf(const XMLElement* element) {
    const char* text = element != nullptr ? element->GetText() : nullptr;
    return text != nullptr ? text : "";
}

const XMLElement* child(const XMLElement* parent, const char* name) {
    return parent != nullptr ? parent->FirstChildElement(name) : nullptr;
}

// What the reader's records do not carry: title, first creator and metre.
void readHeader(std::vector<uint8_t> bytes, JianpuScore& score) {
    // The message is dropped: if the header cannot be parsed, title and origin stay empty and the
    // metre stays 4/4, while the reader's outcome alone decides success.
    std::string problem;
    tinyxml2::XMLDocument document;
    if (!prepareScoreText(bytes, problem) ||
        document.Parse(reinterpret_cast<const char*>(bytes.data()), bytes.size()) !=
            tinyxml2::XML_SUCCESS) {
        return;
    }
    const XMLElement* root = document.RootElement();
    score.title = textOf(child(child(root, "work"), "work-title"));
    if (score.title.empty())
        score.title = textOf(child(root, "movement-title"));
    score.origin = textOf(child(child(root, "identification"), "creator"));
    const XMLElement* measure = child(child(root, "part"), "measure");
    const XMLElement* time = child(child(measure, "attributes"), "time");
    int beats = std::atoi(textOf(child(time, "beats")));
    int beatType = std::atoi(textOf(child(time, "beat-type")));
    // Other metres keep the default 4/4. The bounds also keep measureLength() above zero, which
    // the division in buildMeasures relies on.
    if (beats > 0 && beats <= 16 && (beatType == 2 || beatType == 4 || beatType == 8)) {
        score.beats = beats;
        score.beatType = beatType;
    }
}

std::vector<JianpuPitch> pitchesOf(std::vector<int> keys, int fifths) {
    std::sort(keys.begin(), keys.end());
    std::vector<JianpuPitch> pitches;
    // A key below 1 is a rest and becomes the default pitch of degree 0.
    for (int key : keys) pitches.push_back(key < 1 ? JianpuPitch() : jianpuPitch(key, fifths));
    return pitches;
}

// Keys are gathered here until the whole chord is known, since they are sorted together.
struct EventBuilder {
    JianpuEvent event;
    std::vector<int> keys;
};

// Records in document order: chord members follow their first note, graces
// come before the note they lead into.
void buildMeasures(std::vector<const SongBook*> records, JianpuScore& score) {
    std::stable_sort(records.begin(), records.end(),
                     [](const SongBook* a, const SongBook* b) { return a->noteId < b->noteId; });
    const float measureLength = score.measureLength();
    int fifths = records.empty() ? 0 : records.front()->fifths;
    // Starts with one empty measure so that back() is valid for the first record.
    std::vector<std::vector<EventBuilder>> measures(1);
    std::vector<int> graceKeys;
    // Written time, without the moment the reader gives each grace note.
    float written = 0;
    float measureStart = 0;
    float leadPosition = -1;
    for (const SongBook* r : records) {
        if (r->grace) {
            if (r->key >= 1)
                graceKeys.push_back(r->key);
            continue;
        }
        // Exact equality with the lead note's position marks a chord member. It joins the last
        // event and does not advance the written time, so a chord counts its length once.
        bool chordMember = !measures.back().empty() && r->position == leadPosition;
        if (!chordMember) {
            // A small tolerance keeps float sums of note lengths on the bar line.
            float barStart = measureLength * std::floor((written + 0.01f) / measureLength);
            // In 4/4 a bar is 32 long: a sum of 31.995 gives floor(32.005 / 32) = 1, so the note
            // opens the bar at 32. A note of 64 from 0 moves the next one straight to 64, with no
            // empty measure between.
            if (barStart > measureStart) {
                measures.emplace_back();
                measureStart = barStart;
            }
            measures.back().emplace_back();
            EventBuilder& b = measures.back().back();
            b.event.start = written - measureStart;
            b.event.length = r->duration;
            b.event.graces = pitchesOf(graceKeys, fifths);
            graceKeys.clear();
            leadPosition = r->position;
            written += r->duration;
        }
        EventBuilder& b = measures.back().back();
        b.keys.push_back(r->key);
        // One marked member is enough to mark the whole chord.
        b.event.wheel = b.event.wheel || r->technique == "WheelFinger";
        b.event.tieStart = b.event.tieStart || r->tieStart;
        b.event.tieStop = b.event.tieStop || r->tieStop;
    }
    for (std::vector<EventBuilder>& builders : measures) {
        JianpuMeasure measure;
        for (EventBuilder& b : builders) {
            b.event.pitches = pitchesOf(b.keys, fifths);
            measure.events.push_back(b.event);
        }
        // The opening measure is still empty when the records are all graces.
        if (!measure.events.empty())
            score.measures.push_back(measure);
    }
    score.keyText = jianpuKeyText(fifths);
    score.tempo = records.empty() ? 120 : records.front()->tempo;
}

}  // namespace

JianpuPitch jianpuPitch(int key, int fifths) {
    // By semitones above the tonic; between the degrees ♯1, ♭3, ♯4, ♯5 and ♭7,
    // as numbered notation mostly writes them.
    static const int kDegree[12] = {1, 1, 2, 3, 3, 4, 4, 5, 5, 6, 7, 7};
    static const int kAccidental[12] = {0, 1, 0, -1, 0, 0, 1, 0, 1, 0, -1, 0};
    // Each fifth adds 7 semitones, wrapped into 0..11 even for flats: -3 gives -21, then -9, then
    // 3, so the tonic is 63.
    int tonic = 60 + ((std::clamp(fifths, -7, 7) * 7) % 12 + 12) % 12;
    int above = key - tonic;
    // Rounds down below the tonic, where plain division would round toward zero, and so keeps step
    // in 0..11. With tonic 63, key 62 is -1 above: octave -1, step 11, degree 7 with one dot
    // below.
    int octave = above >= 0 ? above / 12 : -((11 - above) / 12);
    int step = above - octave * 12;
    return JianpuPitch{kDegree[step], kAccidental[step], octave};
}

const char* accidentalSign(int accidental) {
    return accidental > 0 ? "♯" : accidental < 0 ? "♭" : "";
}

std::string jianpuKeyText(int fifths) {
    static const char* const kNames[] = {"♭C", "♭G", "♭D", "♭A", "♭E", "♭B", "F", "C",
                                         "G",  "D",  "A",  "E",  "B",  "♯F", "♯C"};
    // Clamping keeps the index in 0..14; -3 picks entry 4, "♭E".
    return std::string("1=") + kNames[std::clamp(fifths, -7, 7) + 7];
}

bool readJianpuScore(const std::string& path, JianpuScore& score, std::string& problem) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = "cannot read it";
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    // Clears what an earlier read left; a file that cannot be opened leaves the caller's score as
    // it was.
    score = JianpuScore();
    readHeader(bytes, score);

    stage::Array* notes = stage::Array::create();
    notes->retain();
    ScoreReadOutcome outcome = MusicXMLParser::getInstance()->readScoreBytes(bytes, notes);
    std::vector<const SongBook*> records;
    for (stage::Ref* object : *notes) {
        // The melody: a lower staff would need a second line of digits.
        const auto* record = static_cast<const SongBook*>(object);
        if (record->staff == 1)
            records.push_back(record);
    }
    if (outcome == ScoreReadOutcome::Read && !records.empty())
        buildMeasures(records, score);
    // The pointers in `records` may dangle from here on, so buildMeasures has to run before this;
    // afterwards only the vector's emptiness is checked.
    notes->release();
    stage::AutoreleasePool::getInstance().drain();
    // A successful read can still leave nothing on staff 1, which counts as having no notes.
    if (outcome == ScoreReadOutcome::Read && records.empty())
        outcome = ScoreReadOutcome::NoRecords;
    switch (outcome) {
        case ScoreReadOutcome::Read:
            return true;
        case ScoreReadOutcome::NoPart:
            problem = "the score has no part";
            return false;
        case ScoreReadOutcome::NoRecords:
            problem = "the score has no notes";
            return false;
        case ScoreReadOutcome::NotFinite:
            problem = "the score's times are not finite";
            return false;
        default:
            problem = "the document did not load";
            return false;
    }
}

}  // namespace pipa::assets
