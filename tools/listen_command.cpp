// `pipa listen WAV`: the notes the listening hears in a recording, and with
// --score the practice of a song judged by sound, as JSON lines.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/listen/note_listener.h"
#include "core/listen/tremolo_runs.h"
#include "core/score/song_book.h"
#include "stage/array.h"
#include "stage/log.h"
#include "tools/subcommand.h"
#include "tools/tool_options.h"
#include "tools/user_score.h"
#include "tools/wav_reader.h"

namespace {

using pipa::listen::ExpectedNote;
using pipa::listen::HeardNote;
using pipa::listen::NoteListener;
using pipa::listen::Verdict;

const char kHelp[] =
    "usage: pipa listen WAV [--score FILE] [--block N] [--verbose]\n"
    "\n"
    "Listens to the recording WAV (16-bit PCM or 32-bit float, any number of\n"
    "channels, mixed down to one; at 44100 or 48000 Hz, or 22050 or 16000 Hz) as\n"
    "the app listens to the microphone, fed in blocks of N samples (default 256).\n"
    "Prints on stdout one JSON object per note heard, in order of onset:\n"
    "  onset      seconds from the start of the recording to the note's attack\n"
    "  key        MIDI note number of the nearest key (middle C = 60), 45 to 86\n"
    "  cents      how far the note is from that key (A = 440 Hz), -50 to 50\n"
    "  strength   the level just after the attack (root mean square, full scale 1)\n"
    "  tremolo    true for a wheel-finger tremolo: strokes on one key at 8 to 16 a\n"
    "             second, heard as one note\n"
    "  strokes    the strokes of the note (1 for a plain note)\n"
    "The keys of a strummed chord are notes of their own. Then {\"notes\": N}.\n"
    "\n"
    "With --score FILE (a MusicXML score) the recording is a learner practising\n"
    "the song by sound: the listening expects the score's notes one after the\n"
    "other, as practice waits for each (notes struck together are one chord;\n"
    "rests and tied continuations are not expected), and prints one object per\n"
    "expected note:\n"
    "  note       index of its first record in the note list sorted by start time\n"
    "             (the line of `pipa notes`, from 0)\n"
    "  key        the expected key (the lowest of a chord); keys: all of them\n"
    "  wheel      true for a wheel-finger note (it needs a tremolo on its key)\n"
    "  result     \"right\", \"wrong\" (another key was heard first) or \"missed\"\n"
    "             (nothing was heard for it, or the next note came instead)\n"
    "  heardKey   the key heard for it (null when missed)\n"
    "  onset      seconds to the attack that settled it (null when missed)\n"
    "  latencyMs  from that attack to the judgement, in milliseconds\n"
    "then {\"expected\": N, \"right\": R, \"wrong\": W, \"missed\": M}.\n"
    "\n"
    "Options:\n"
    "  --score FILE   judge the practice of the score FILE\n"
    "  --block N      samples per block fed to the listening (1 to 1000000)\n"
    "  --verbose      also print the engine's log lines on stderr\n"
    "  -h, --help     print this help\n"
    "\n"
    "Exit status: 0 for the notes heard, or with --score when every expected note\n"
    "was right; 1 when one was wrong or missed, or the score cannot be played; 2\n"
    "for a usage error, or a WAV file that cannot be read or has another sample\n"
    "rate (one line on stderr). No file is changed.\n";

// to_chars ignores the locale, so the decimal separator is a point everywhere and the output stays
// valid JSON. It writes no terminating zero, hence the string is built from the end pointer. For
// example, 0.5 with 4 decimals gives "0.5000".
std::string number(double value, int decimals) {
    char text[32];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return std::string(text, written.ptr);
}

struct Expected {
    int note = 0;
    ExpectedNote keys;
};

// The notes practice waits for: records struck together are one chord.
std::vector<Expected> expectedNotes(stage::Array* notes) {
    std::vector<Expected> expected;
    float chordTime = -1;
    int index = -1;
    for (stage::Ref* object : *notes) {
        // Counted before anything is skipped, so the index stays that of the full note list even
        // when records are left out.
        ++index;
        const SongBook& record = *static_cast<SongBook*>(object);
        if (record.key < pipa::listen::kLowestKey || record.key > pipa::listen::kHighestKey ||
            record.tieStop)
            continue;
        // The times are compared exactly, and only with the chord opened last, so the notes must
        // come sorted by start time. Records with keys 64, 60 and 64 at one time become a single
        // entry with two keys, sorted to 60 and 64 at the end.
        if (!expected.empty() && record.startTime == chordTime) {
            ExpectedNote& chord = expected.back().keys;
            // Keys beyond kMostKeys are dropped. The continue below applies to them too, so they
            // do not open a chord of their own.
            if (chord.count < pipa::listen::kMostKeys) {
                bool known = false;
                for (int i = 0; i < chord.count; ++i) known = known || chord.keys[i] == record.key;
                if (!known)
                    chord.keys[chord.count++] = record.key;
            }
            continue;
        }
        Expected next;
        next.note = index;
        next.keys.keys[0] = record.key;
        next.keys.count = 1;
        // Taken from the record that opens the entry; records that join it later do not change the
        // mark.
        next.keys.wheel = record.technique == "WheelFinger";
        expected.push_back(next);
        chordTime = record.startTime;
    }
    for (Expected& e : expected) {
        // Only the first count slots are filled, so only those are sorted. Afterwards keys[0] is
        // the lowest key, which printJudged reports as "key".
        std::sort(e.keys.keys.begin(), e.keys.keys.begin() + e.keys.count);
        if (e.keys.count > 1)
            e.keys.wheel = false;  // a wheel finger is on one string
    }
    return expected;
}

// How one expected note ended. The defaults are the answer for a note the recording never got to:
// "missed", with onset -1 as the sign that nothing was heard. Both times are sample positions, not
// seconds.
struct Outcome {
    std::string result = "missed";
    int heardKey = 0;
    int64_t onset = -1;
    int64_t decidedAt = 0;
};

// Prints one line of JSON, with null for key, onset and latency when onset is negative. At 44100
// Hz an onset at sample 44100 judged at sample 46305 prints as onset 1.0000 and latencyMs 50.0,
// from 2205 samples.
void printJudged(const Expected& e, const Outcome& o, int sampleRate) {
    std::string keys = "[";
    for (int i = 0; i < e.keys.count; ++i)
        keys += (i ? ", " : "") + std::to_string(e.keys.keys[i]);
    keys += "]";
    const bool heard = o.onset >= 0;
    // The c_str() pointers below belong to temporary strings that live until the end of this whole
    // statement. Moving one into a pointer variable beforehand would leave it dangling.
    std::printf(
        "{\"note\": %d, \"key\": %d, \"keys\": %s, \"wheel\": %s, \"result\": \"%s\", "
        "\"heardKey\": %s, \"onset\": %s, \"latencyMs\": %s}\n",
        e.note, e.keys.keys[0], keys.c_str(), e.keys.wheel ? "true" : "false", o.result.c_str(),
        heard ? std::to_string(o.heardKey).c_str() : "null",
        heard ? number(double(o.onset) / sampleRate, 4).c_str() : "null",
        heard ? number(1000.0 * double(o.decidedAt - o.onset) / sampleRate, 1).c_str() : "null");
}

// Feeds the recording block by block and moves through the expected notes as the listener settles
// them. `at` is the note being waited for, and the listener must be armed again after each
// verdict. The first verdict on a note is the one reported: if 60 is expected and 61 then 60 are
// heard, the note stays "wrong" with heardKey 61, and the 60 only moves practice on.
int judge(NoteListener& listener, const std::vector<float>& mono, int block,
          const std::vector<Expected>& expected, int sampleRate) {
    std::vector<Outcome> outcomes(expected.size());
    size_t at = 0;
    // True once the current note has been answered with a wrong key. It protects that outcome from
    // later verdicts and is reset when `at` moves on.
    bool wrongOnce = false;
    auto arm = [&]() {
        if (at >= expected.size()) {
            listener.stopExpecting();
            return;
        }
        // The listener also gets the note after the current one, which lets it report that the
        // next note came instead. The last note has no successor and passes null. The pointers
        // stay valid because `expected` does not change during judge.
        listener.expect(expected[at].keys, at + 1 < expected.size() ? &expected[at + 1].keys : nullptr);
    };
    arm();
    HeardNote ignored[64];
    // Ends early once every expected note is settled; what remains of the recording is not fed.
    for (size_t from = 0; from < mono.size() && at < expected.size();) {
        const size_t n = std::min<size_t>(static_cast<size_t>(block), mono.size() - from);
        listener.push(mono.data() + from, n);
        from += n;
        listener.takeNotes(ignored, 64);
        // Several judgements may be settled by one block: each re-arms the next.
        for (int settled = 0; settled < 8 && at < expected.size(); ++settled) {
            const pipa::listen::Judgement j = listener.judgement();
            if (j.verdict == Verdict::NothingYet)
                break;
            Outcome& o = outcomes[at];
            if (j.verdict == Verdict::Wrong) {
                if (!wrongOnce)
                    o = Outcome{"wrong", j.heardKey, j.onset, j.decidedAt};
                wrongOnce = true;
                arm();  // practice keeps waiting for the right key
                // Skips the reset of wrongOnce below, as the same note is still being waited for.
                continue;
            }
            if (j.verdict == Verdict::Right) {
                if (!wrongOnce)
                    o = Outcome{"right", j.heardKey, j.onset, j.decidedAt};
                ++at;
            } else {  // the next note came instead
                if (!wrongOnce)
                    o = Outcome{"missed", 0, -1, 0};
                // The attack belongs to the following note, so that one is marked right and both
                // are passed. With 60, 62 and 64 expected and 62 heard first, 60 is missed, 62 is
                // right and `at` goes from 0 to 2.
                if (at + 1 < outcomes.size())
                    outcomes[at + 1] = Outcome{"right", j.heardKey, j.onset, j.decidedAt};
                // May step one past the end of the list, which is why arm and the loops compare
                // with the size instead of testing for equality.
                at += 2;
            }
            wrongOnce = false;
            arm();
        }
    }
    int right = 0, wrong = 0, missed = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        printJudged(expected[i], outcomes[i], sampleRate);
        const std::string& r = outcomes[i].result;
        right += r == "right";
        wrong += r == "wrong";
        missed += r == "missed";
    }
    std::printf("{\"expected\": %zu, \"right\": %d, \"wrong\": %d, \"missed\": %d}\n",
                expected.size(), right, wrong, missed);
    std::fflush(stdout);
    // A score without any expected note also gives 0, since none right equals none expected.
    return right == static_cast<int>(expected.size()) ? 0 : 1;
}

// Collects every note first and prints afterwards, because gatherStrokes joins the strokes of a
// tremolo into one note and works on the complete list.
int listenBlind(NoteListener& listener, const std::vector<float>& mono, int block, int sampleRate) {
    std::vector<HeardNote> heard;
    HeardNote taken[64];
    auto take = [&]() {
        // One call hands over at most 64 notes, so it is repeated until it returns none.
        for (int n; (n = listener.takeNotes(taken, 64)) > 0;) heard.insert(heard.end(), taken, taken + n);
    };
    for (size_t from = 0; from < mono.size();) {
        const size_t n = std::min<size_t>(static_cast<size_t>(block), mono.size() - from);
        listener.push(mono.data() + from, n);
        from += n;
        take();
    }
    // The last notes' windows reach past the end: silence completes them.
    const std::vector<float> silence(static_cast<size_t>(sampleRate / 5), 0.0f);
    // A fifth of a second, 8820 samples at 44100 Hz, goes in as one block whatever --block says.
    // The take after it collects the notes this completes.
    listener.push(silence.data(), silence.size());
    take();
    const std::vector<pipa::listen::PlayedNote> notes = pipa::listen::gatherStrokes(heard);
    for (const pipa::listen::PlayedNote& note : notes) {
        std::printf(
            "{\"onset\": %s, \"key\": %d, \"cents\": %s, \"strength\": %s, \"tremolo\": %s, "
            "\"strokes\": %d}\n",
            number(double(note.first.onset) / sampleRate, 4).c_str(), note.first.key,
            number(note.first.cents, 1).c_str(), number(note.first.strength, 4).c_str(),
            note.tremolo ? "true" : "false", note.strokes);
    }
    std::printf("{\"notes\": %zu}\n", notes.size());
    std::fflush(stdout);
    return 0;
}

int runListen(const std::vector<std::string>& args) {
    pipa::tools::ToolCommandLine line("pipa listen", {"--score", "--block"});
    if (int status = line.parse(args, kHelp, {"WAV"}); status >= 0)
        return status;
    const std::string& file = line.operand(0);
    // Stays at 256 when --block is not given.
    int block = 256;
    if (!line.intValue("--block", 1, 1000000, block))
        return 2;
    if (!line.inputFile(file))
        return 2;
    // The score file is checked along with the other arguments, so a bad path is a usage error
    // with status 2. A score that passes here but cannot be played ends with status 1 further
    // down.
    if (line.has("--score") && !line.inputScore(line.value("--score")))
        return 2;
    stage::setPlatformLogMuted(!line.has("--verbose"));

    pipa::tools::WavSamples wav;
    std::string problem;
    if (!pipa::tools::readWav(file, wav, problem)) {
        std::fprintf(stderr, "pipa listen: %s: %s\n", file.c_str(), problem.c_str());
        return 2;
    }
    NoteListener listener;
    // The listener itself decides which sample rates it takes, so this has to wait until the WAV
    // has been read.
    if (!listener.start(wav.sampleRate)) {
        std::fprintf(stderr,
                     "pipa listen: %s: sample rate %d Hz is not taken (44100, 48000, 22050 or "
                     "16000)\n",
                     file.c_str(), wav.sampleRate);
        return 2;
    }
    if (!line.has("--score"))
        return listenBlind(listener, wav.mono, block, wav.sampleRate);

    pipa::tools::UserScore score;
    if (!score.readToPlay("pipa listen", line.value("--score")))
        return 1;
    // The entries hold copies of the keys and indexes, not references to the score's records.
    const std::vector<Expected> expected = expectedNotes(score.notes());
    // Silence after the recording lets its last note be settled.
    std::vector<float> samples = wav.mono;
    // judge adds no silence of its own, unlike listenBlind, so it is appended here: 9600 zero
    // samples at 48000 Hz.
    samples.resize(samples.size() + static_cast<size_t>(wav.sampleRate / 5), 0.0f);
    return judge(listener, samples, block, expected, wav.sampleRate);
}

// Its constructor enters the command before main starts; runListen is not visible outside this
// file.
const pipa::tools::Registration kListen({"listen",
                                         "the notes heard in a recording, or its practice judged",
                                         runListen});

}  // namespace
