/*
 * Finds where the app's playing of a score departs from what the document says. checkScore reads
 * the same bytes twice over, once with the app's reader into an array of SongBook records and once
 * as an XML tree. locateNotes then ties each record to its part and measure, and findDifferences
 * sets the two side by side and collects findings. The places are matched to records by index, so
 * every lookup through them has to happen before the array is read into again. For a performed
 * check, the findings are adjusted and a second reading supplies the totals.
 */
#include "tools/check_score.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <string>
#include <tuple>

#include "core/score/performance_order.h"
#include "core/score/score_text.h"
#include "core/score/song_book.h"
#include "stage/array.h"
#include "tools/check_chords.h"
#include "tools/check_locate.h"
#include "tools/check_marks.h"

using tinyxml2::XMLElement;

namespace pipa::tools {

namespace {

// Both limits belong to the range: 57 and 81 can be practised, 56 and 82 cannot. The same two
// serve the findings and the practice button, and the report's sentence repeats them as text.
constexpr int kLowestPracticeKey = 57;
constexpr int kHighestPracticeKey = 81;
constexpr int kUnmarkedTempo = 120;  // the reader's tempo before any mark
const char* const kWheelFinger = "WheelFinger";

// "XML_ERROR_MISMATCHED_ELEMENT" reads as "mismatched element".
std::string plainErrorName(const char* name) {
    std::string text = name;
    const std::string prefix = "XML_ERROR_";
    if (text.compare(0, prefix.size(), prefix) == 0)
        text.erase(0, prefix.size());
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char may hold.
    for (char& c : text)
        c = c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool loadDocument(const std::vector<uint8_t>& bytes, tinyxml2::XMLDocument& document,
                  std::string& problem) {
    // Works on a copy, so the caller's bytes stay as they are for the second reading in
    // checkScore.
    std::vector<uint8_t> text = bytes;
    if (!prepareScoreText(text, problem))
        return false;
    // The length is passed because the bytes need not end in a null.
    if (document.Parse(reinterpret_cast<const char*>(text.data()), text.size()) ==
        tinyxml2::XML_SUCCESS)
        return true;
    problem = plainErrorName(document.ErrorName());
    if (document.ErrorLineNum() > 0)
        problem += " at line " + std::to_string(document.ErrorLineNum());
    return false;
}

// Records part ids and measure numbers in document order. A missing attribute is stored as an
// empty string and not skipped, so that measure m of a part stays at index m - 1 and both lists
// keep one entry per part.
void readLayout(const XMLElement* root, ScoreCheck& check) {
    for (const XMLElement* part = root->FirstChildElement("part"); part != nullptr;
         part = part->NextSiblingElement("part")) {
        const char* id = part->Attribute("id");
        check.partIds.push_back(id != nullptr ? id : "");
        check.measureNumbers.emplace_back();
        for (const XMLElement* measure = part->FirstChildElement("measure"); measure != nullptr;
             measure = measure->NextSiblingElement("measure")) {
            const char* number = measure->Attribute("number");
            check.measureNumbers.back().push_back(number != nullptr ? number : "");
        }
    }
}

// The finding starts out covering a single measure; callers that report a run move its end
// afterwards.
Finding placedFinding(FindingKind kind, const MeasurePlace& place) {
    Finding finding;
    finding.kind = kind;
    finding.part = place.part;
    finding.measure = place.measure;
    finding.through = place.measure;
    return finding;
}

// Notes of one kind gathered per measure, keys in list order.
void appendNoteFindings(FindingKind kind, const std::map<MeasurePlace, std::vector<int>>& keys,
                        std::vector<Finding>& findings) {
    for (const auto& [place, list] : keys) {
        // The list holds one key per note, repeats included, so its length is the number of notes:
        // keys 40, 40 and 41 give a count of 3.
        Finding finding = placedFinding(kind, place);
        finding.keys = list;
        finding.count = static_cast<int>(list.size());
        findings.push_back(std::move(finding));
    }
}

// Notes outside the practice range, a finding for each run of consecutive
// measures of a part: every key once, in the order they come.
void appendPracticeFindings(const std::map<MeasurePlace, std::vector<int>>& keys,
                            std::vector<Finding>& findings) {
    // Points into the findings vector. Adding an element may move the storage, so the pointer is
    // taken again right after each push_back, and nothing else is added while it is in use.
    Finding* run = nullptr;
    for (const auto& [place, list] : keys) {
        // Relies on the map going through a part's measures in order. Measures 3, 4 and 6 give two
        // findings, 3 to 4 and 6 alone.
        if (run == nullptr || run->part != place.part || run->through + 1 != place.measure) {
            findings.push_back(placedFinding(FindingKind::Practice, place));
            run = &findings.back();
        }
        run->through = place.measure;
        // The count takes in every note while the keys are listed once: 50, 50 and 52 give a count
        // of 3 and the keys 50, 52.
        run->count += static_cast<int>(list.size());
        for (int key : list) {
            if (std::find(run->keys.begin(), run->keys.end(), key) == run->keys.end())
                run->keys.push_back(key);
        }
    }
}

// A run of measures of one part played at another tempo than written.
struct TempoRun {
    // Ordinals begin at 1, so 0 means that no run is open.
    int from = 0;
    int through = 0;
    int written = 0;
    int played = 0;
    // Orders runs by all four values, so that the same run found in several parts lands on one map
    // entry.
    bool operator<(const TempoRun& other) const {
        return std::tie(from, through, written, played) <
               std::tie(other.from, other.through, other.written, other.played);
    }
};

// The tempo a measure is played at is that of its records (the reader sets it
// per measure); a measure without records keeps the one before.
void appendTempoFindings(const XMLElement* root, const ScoreCheck& check,
                         const std::map<MeasurePlace, int>& playedTempo,
                         std::vector<Finding>& findings) {
    // Indexed by ordinal with entry 0 unused, hence written[m] below without subtracting 1.
    const std::vector<int> written = writtenTempoByMeasure(root);
    std::map<TempoRun, std::vector<int>> runs;  // the parts each run is found in
    int partsPlayed = 0;
    for (int part = 0; part < static_cast<int>(check.measureNumbers.size()); ++part) {
        const int measures = static_cast<int>(check.measureNumbers[part].size());
        // 0 stands for nothing played yet. Measures before the part's first record are skipped, as
        // there is no tempo to compare.
        int played = 0;
        bool anyPlayed = false;
        TempoRun run;
        // Files the open run under this part and clears it. With no run open it does nothing, so
        // it can be called freely.
        auto close = [&] {
            if (run.from > 0)
                runs[run].push_back(part);
            run = TempoRun();
        };
        for (int m = 1; m <= measures; ++m) {
            auto found = playedTempo.find(MeasurePlace{part, m});
            if (found != playedTempo.end()) {
                played = found->second;
                anyPlayed = true;
            }
            if (played == 0)
                continue;
            // Agreement ends a run, the same pair of tempos extends it, and another pair starts a
            // new one. Played at 120 throughout and written 120, 120, 90, 90, the measures give
            // one run from 3 to 4.
            if (played == written[m]) {
                close();
            } else if (run.from > 0 && run.written == written[m] && run.played == played) {
                run.through = m;
            } else {
                close();
                run = TempoRun{m, m, written[m], played};
            }
        }
        // Files a run that lasts to the end of the part, which no later measure would close.
        close();
        // Parts without a single record are not counted, so a silent part does not stop a run from
        // being common to all.
        partsPlayed += anyPlayed ? 1 : 0;
    }
    for (const auto& [run, parts] : runs) {
        // A run shared by all the parts that play becomes one finding with part -1, and the loop
        // stops after it. Otherwise each part gets its own. In a score with one part, a run
        // therefore has part -1.
        const bool everyPart = static_cast<int>(parts.size()) == partsPlayed;
        for (int part : parts) {
            Finding finding =
                placedFinding(FindingKind::Tempo, MeasurePlace{everyPart ? -1 : part, run.from});
            finding.through = run.through;
            finding.writtenTempo = run.written;
            finding.playedTempo = run.played;
            findings.push_back(std::move(finding));
            if (everyPart)
                break;
        }
    }
}

// Members of a chord are indexes into the sorted array and into recordPlaces alike. A chord must
// have at least one member, since the first one gives the measure.
void appendChordFindings(const stage::Array* sorted, const LocatedNotes& located,
                         std::vector<Finding>& findings) {
    for (const SpreadChord& chord : spreadChords(sorted)) {
        MeasurePlace place = located.recordPlaces[chord.members.front()];
        Finding finding;
        finding.kind = FindingKind::Chord;
        for (size_t index : chord.members) {
            finding.keys.push_back(sorted->at<SongBook>(index)->key);
            if (located.recordPlaces[index].part != place.part)
                place.part = -1;  // the parts sound together
        }
        finding.part = place.part;
        finding.measure = place.measure;
        finding.through = place.measure;
        finding.count = static_cast<int>(chord.members.size());
        finding.spreadSeconds = static_cast<float>(chord.spreadSeconds);
        findings.push_back(std::move(finding));
    }
}

// Where the key stands comes from the document, but what it is comes from the reader if it made
// any record.
void readKey(const XMLElement* root, const stage::Array* sorted, KeyReading& key) {
    const WrittenKey written = firstWrittenKey(root);
    key.written = written.found;
    key.modeWritten = written.modeWritten;
    key.part = written.place.part;
    key.measure = written.place.measure;
    key.fifths = written.fifths;
    key.mode = written.mode;
    // The first record's values replace the document's, so the report shows the key the app really
    // uses. Without records, the written key stays, or its defaults if none was found.
    if (sorted->count() > 0) {
        const SongBook* first = sorted->at<SongBook>(0);
        key.fifths = first->fifths;
        key.mode = first->mode;
    }
}

void appendGraceFindings(const XMLElement* root, const stage::Array* sorted,
                         const LocatedNotes& located,
                         const std::map<MeasurePlace, int>& playedTempo,
                         std::vector<Finding>& findings) {
    // Two separate effects are reported: grace notes struck at the same time as their note, taken
    // from the records, and grace notes that delay what follows, taken from the document.
    std::map<MeasurePlace, std::vector<int>> struckTogether;
    for (size_t index : gracesStruckWithTheirNote(sorted))
        struckTogether[located.recordPlaces[index]].push_back(sorted->at<SongBook>(index)->key);
    appendNoteFindings(FindingKind::Grace, struckTogether, findings);

    for (const auto& [place, time] : graceTimes(root)) {
        // The tempo of the measure's records, else of the part's records before.
        int tempo = kUnmarkedTempo;
        // upper_bound gives the first place after this one, so the entry before it is this measure
        // or the nearest earlier one with records. The test for begin must come first, and the
        // part is compared so that the tempo of another part is not used.
        auto played = playedTempo.upper_bound(MeasurePlace{place.part, place.measure});
        if (played != playedTempo.begin() && std::prev(played)->first.part == place.part)
            tempo = std::prev(played)->second;
        Finding finding = placedFinding(FindingKind::GraceTime, place);
        finding.count = time.count;
        finding.delayUnits = time.units;
        // 60 / tempo is the length of a quarter in seconds, and a 32nd is an eighth of that. For
        // 0.75 of a 32nd at tempo 120 this gives 0.75 * 0.5 * 0.125, about 0.047 s.
        finding.delaySeconds = time.units * 60.0 / tempo * 0.125;
        findings.push_back(std::move(finding));
    }
}

// Groups the records by measure first, because the tempo, grace and wheel findings are worked out
// from those maps, and sorts once everything is in.
void findDifferences(const XMLElement* root, const stage::Array* sorted,
                     const LocatedNotes& located, ScoreCheck& check) {
    std::vector<Finding>& findings = check.findings;
    std::map<MeasurePlace, std::vector<int>> dropped;
    for (const DroppedNote& note : located.dropped) dropped[note.place].push_back(note.key);
    appendNoteFindings(FindingKind::Dropped, dropped, findings);

    std::map<MeasurePlace, std::vector<int>> outsidePractice;
    std::map<MeasurePlace, std::vector<int>> wheel;
    std::map<MeasurePlace, int> playedTempo;
    for (size_t k = 0; k < sorted->count(); ++k) {
        const SongBook* record = sorted->at<SongBook>(k);
        const MeasurePlace& place = located.recordPlaces[k];
        // emplace leaves an existing entry alone, so a measure has the tempo of its first record.
        // This comes before the test for rests, so that a measure with nothing but rests has a
        // played tempo too.
        playedTempo.emplace(place, record->tempo);
        if (record->key <= 0)
            continue;
        // Notes that continue a tie count here as well, unlike for the wheel marks below.
        if (record->key < kLowestPracticeKey || record->key > kHighestPracticeKey)
            outsidePractice[place].push_back(record->key);
        // The demonstration and practice look at the technique of struck notes only.
        if (!record->tieStop && record->technique == kWheelFinger)
            wheel[place].push_back(record->key);
    }
    appendPracticeFindings(outsidePractice, findings);
    appendNoteFindings(FindingKind::Wheel, wheel, findings);

    for (const auto& [place, marks] : wheelFingerMarks(root)) {
        auto applied = wheel.find(place);
        // Marks written in the measure less the struck notes there that carry the technique: three
        // marks and one such note leave two lost. Zero or less means that none was lost.
        const int lost =
            marks - (applied != wheel.end() ? static_cast<int>(applied->second.size()) : 0);
        if (lost <= 0)
            continue;
        Finding finding = placedFinding(FindingKind::WheelLost, place);
        finding.count = lost;
        findings.push_back(std::move(finding));
    }

    appendTempoFindings(root, check, playedTempo, findings);
    appendFormFindings(root, findings);
    appendTransposeFindings(root, findings);
    appendChordFindings(sorted, located, findings);
    appendGraceFindings(root, sorted, located, playedTempo, findings);

    // Sorts by measure, then part, then the order in which the kinds are declared. Findings for
    // all parts have part -1 and so lead their measure, and the stable sort keeps equal ones in
    // the order they were added.
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        return std::make_tuple(a.measure, a.part, static_cast<int>(a.kind)) <
               std::make_tuple(b.measure, b.part, static_cast<int>(b.kind));
    });
}

}  // namespace

// These names go out as "kind" in the JSON lines, where "key" and "summary" are taken by the other
// lines, so a new name has to differ from both.
const char* findingKindName(FindingKind kind) {
    switch (kind) {
        case FindingKind::Dropped:
            return "dropped";
        case FindingKind::Tempo:
            return "tempo";
        case FindingKind::Transpose:
            return "transpose";
        case FindingKind::Ending:
            return "ending";
        case FindingKind::Repeat:
            return "repeat";
        case FindingKind::Jump:
            return "jump";
        case FindingKind::Practice:
            return "practice";
        case FindingKind::Chord:
            return "chord";
        case FindingKind::Grace:
            return "grace";
        case FindingKind::GraceTime:
            return "grace-time";
        case FindingKind::WheelLost:
            return "wheel-lost";
        case FindingKind::Wheel:
            return "wheel";
        case FindingKind::Unfollowed:
            return "unfollowed";
    }
    return "";
}

// A wheel finding reports a technique that took effect, so a score with no other findings still
// counts as played as written.
bool isDifference(FindingKind kind) {
    return kind != FindingKind::Wheel;
}

// Counts findings, not notes: five dropped notes in one measure make one difference.
int ScoreCheck::differences() const {
    return static_cast<int>(std::count_if(findings.begin(), findings.end(),
                                          [](const Finding& f) { return isDifference(f.kind); }));
}

namespace {

// What the performed reading follows is no difference there; what it cannot
// follow is.
void followPerformance(const XMLElement* root, std::vector<Finding>& findings) {
    findings.erase(std::remove_if(findings.begin(), findings.end(),
                                  [](const Finding& f) {
                                      return f.kind == FindingKind::Repeat ||
                                             f.kind == FindingKind::Ending ||
                                             f.kind == FindingKind::Jump ||
                                             f.kind == FindingKind::Tempo ||
                                             f.kind == FindingKind::Transpose;
                                  }),
                   findings.end());
    // Measures are counted from 0 here and from 1 in findings, hence the added 1.
    for (const PerformanceOrder::Unresolved& mark : performanceOrder(root).unresolved) {
        Finding finding;
        finding.kind = FindingKind::Unfollowed;
        finding.measure = static_cast<int>(mark.measure) + 1;
        finding.through = finding.measure;
        finding.label = mark.what;
        findings.push_back(std::move(finding));
    }
    // The new findings were put at the end, so the order by measure has to be restored.
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        return std::make_tuple(a.measure, a.part, static_cast<int>(a.kind)) <
               std::make_tuple(b.measure, b.part, static_cast<int>(b.kind));
    });
}

}  // namespace

// A refusal by the reader shows in outcome with a reason in problem. faulty is kept for a failure
// of the check itself: no memory, or records that do not match the document. The layout, key and
// findings are filled in only when the outcome of the first reading is Read or NoRecords and the
// notes could be placed.
ScoreCheck checkScore(const std::vector<uint8_t>& bytes, bool performed) {
    ScoreCheck check;
    stage::Array* sorted = stage::Array::create();
    if (sorted == nullptr) {
        check.faulty = true;
        check.problem = "out of memory";
        return check;
    }
    // Balanced by the release at the end. From here on, each case leaves the switch with break and
    // not return, so that the release is reached.
    sorted->retain();
    MusicXMLParser* parser = MusicXMLParser::getInstance();
    check.outcome = parser->readScoreBytes(bytes, sorted);

    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    std::string problem;
    const bool loaded = loadDocument(bytes, document, problem);
    // The reader's outcome decides the branch, not our own parse; that one supplies the tree to
    // compare with and the reason for a failed load.
    switch (check.outcome) {
        case ScoreReadOutcome::NotRead:
        case ScoreReadOutcome::NotLoaded:
            check.problem = "the document did not load" + (problem.empty() ? "" : ": " + problem);
            break;
        case ScoreReadOutcome::NoPart:
            check.problem = "the document has no part";
            break;
        case ScoreReadOutcome::NotFinite:
            check.problem = "the reader refuses it: times or positions are not finite numbers";
            break;
        // The position of default has no effect on matching, so the two cases below it are still
        // found.
        default:  // any refusal the reader may add
            check.problem = "the reader refuses it";
            break;
        case ScoreReadOutcome::NoRecords:
        case ScoreReadOutcome::Read: {
            LocatedNotes located;
            const XMLElement* root = loaded ? document.RootElement() : nullptr;
            if (root == nullptr || !locateNotes(root, sorted, located)) {
                check.faulty = true;
                check.problem = "the notes the reader made cannot be placed in the document";
                break;
            }
            // Must come before findDifferences, which takes the number of parts and measures from
            // this layout.
            readLayout(root, check);
            readKey(root, sorted, check.key);
            findDifferences(root, sorted, located, check);
            if (performed) {
                // Done while the findings still describe the plain reading. The next call hands
                // the same array to the reader, after which located.recordPlaces must not be used
                // with it.
                followPerformance(root, check.findings);
                // The summary is the performed song's.
                parser->setPerformedReading(true);
                check.outcome = parser->readScoreBytes(bytes, sorted);
                // The parser comes from getInstance and is used beyond this call, so the mode is
                // switched back before the outcome is looked at, whatever it is.
                parser->setPerformedReading(false);
                if (check.outcome != ScoreReadOutcome::Read &&
                    check.outcome != ScoreReadOutcome::NoRecords) {
                    check.problem =
                        "as performed, it has more than 100000 notes or lasts more "
                        "than 6 hours";
                    // The findings stay, but the totals below are not worked out for a performance
                    // that was refused.
                    break;
                }
            }
            for (stage::Ref* object : *sorted) {
                // Keys of 0 or less are rests, by the same rule as in findDifferences.
                const int key = static_cast<SongBook*>(object)->key;
                (key > 0 ? check.notes : check.rests) += 1;
            }
            // Taken from the plain reading even for a performed check, so a dropped note inside a
            // repeat counts once.
            check.dropped = static_cast<int>(located.dropped.size());
            if (const SongBook* last = static_cast<SongBook*>(sorted->lastObject()))
                check.durationSeconds = last->endTime;
            // The lowest and highest notes are those of the latest reading, the performed one if
            // it was asked for. Testing the outcome first hides the button for a score without
            // playable notes.
            check.practiceShown = check.outcome == ScoreReadOutcome::Read &&
                                  parser->getMinNote() >= kLowestPracticeKey &&
                                  parser->getMaxNote() <= kHighestPracticeKey;
            break;
        }
    }
    sorted->release();
    return check;
}

}  // namespace pipa::tools
