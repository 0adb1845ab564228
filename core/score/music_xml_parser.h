#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace stage {
class Array;
}
namespace tinyxml2 {
class XMLDocument;
}

// How the last reading ended.
enum class ScoreReadOutcome {
    NotRead,    // nothing read yet
    NotLoaded,  // the file could not be read or is no XML this reader accepts
    NoPart,     // no root element, or a root without "part"
    NoRecords,  // read, but no note or rest was produced
    NotFinite,  // times or positions would not be finite numbers; refused
    TooLarge,   // a file over the size limit, refused before it is read
    NotAFile,   // a folder, a pipe, a device: no regular file, refused unread
    TooLong,    // read as performed, more notes or hours than a song may have; refused
    Read,       // at least one record
};

// The default for the largest score file read: 16 times the largest real
// score we know of, and a bound on what a reading may cost a phone (the file,
// the parsed document and the records together stay within a few times this).
constexpr size_t kMaxScoreBytes = 16u * 1024u * 1024u;

// Reads a partwise MusicXML score into a time-ordered list of SongBook records.
// A process-wide object that lives until the process ends.
class MusicXMLParser {
public:
    static MusicXMLParser* getInstance();

    // True when the file parses as XML; otherwise the file is deleted (unless
    // the path names no regular file, which is only refused).
    virtual bool isXMLAvailable(const std::string& name);  // in the writable directory
    virtual bool isXMLAvailableAtPath(const std::string& path);
    // Fills `notes` with SongBook records sorted by start time; true when there
    // is at least one. A file that does not load or has no part is deleted (so
    // that it is fetched again) and `notes` is left as it was; so is a file
    // over the size limit, which is never read into memory. A path that names
    // no regular file is refused unread and never deleted.
    [[nodiscard]] virtual bool getNotesFromMusicXML(const std::string& name, stage::Array* notes);
    [[nodiscard]] virtual bool getNotesFromMusicXMLAtPath(const std::string& path, stage::Array* notes);

    // Whether scores are read as they are performed (repeats played out,
    // endings, jumps and every tempo mark followed, transposing parts at
    // sounding pitch) rather than as written; from the next reading on.
    void setPerformedReading(bool performed) { performedReading = performed; }
    bool isPerformedReading() const { return performedReading; }

    int getMinNote() const { return minNote; }
    int getMaxNote() const { return maxNote; }
    ScoreReadOutcome getLastOutcome() const { return lastOutcome; }

    // The reading itself, from a file that is only read, never deleted.
    [[nodiscard]] ScoreReadOutcome readScoreFile(const std::string& path, stage::Array* notes);
    // The reading itself, from the bytes of a score; touches no file.
    [[nodiscard]] ScoreReadOutcome readScoreBytes(std::vector<uint8_t> bytes, stage::Array* notes);

    // The largest score read, in bytes (kMaxScoreBytes unless set): a device
    // with more memory may allow more, one with less may allow less.
    size_t getMaxScoreBytes() const { return maxScoreBytes; }
    void setMaxScoreBytes(size_t bytes) { maxScoreBytes = bytes; }

private:
    MusicXMLParser() = default;
    // The records of a loaded document of `textBytes` bytes of text; frees the
    // document's nodes on the way.
    [[nodiscard]] ScoreReadOutcome readDocument(tinyxml2::XMLDocument& document, size_t textBytes,
                                                stage::Array* notes);

    int minNote = 0;
    int maxNote = 0;
    ScoreReadOutcome lastOutcome = ScoreReadOutcome::NotRead;
    size_t maxScoreBytes = kMaxScoreBytes;
    bool performedReading = false;
};
