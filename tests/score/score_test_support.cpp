/*
 * Builds MusicXML text by nesting strings and runs the shared parser over it through a real file.
 * ReadScore holds the list the parser fills and keeps it alive until it is destroyed itself.
 */
#include "tests/score/score_test_support.h"

#include <cstdio>

#include "stage/autorelease_pool.h"
#include "stage/file_utils.h"

namespace pipa::test {

std::string partwise(const std::vector<std::string>& parts) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"3.1\">\n";
    for (const std::string& p : parts) text += p;
    return text + "</score-partwise>\n";
}

std::string part(const std::vector<std::string>& measures) {
    std::string text = "<part id=\"P\">";
    for (const std::string& m : measures) text += m;
    return text + "</part>";
}

std::string measure(const std::string& content) {
    return "<measure>" + content + "</measure>";
}

// extra lands after the duration, inside the note, and can hold several elements joined together.
std::string pitchedNote(const std::string& step, int octave, int duration,
                        const std::string& extra) {
    return "<note><pitch><step>" + step + "</step><octave>" + std::to_string(octave) +
           "</octave></pitch><duration>" + std::to_string(duration) + "</duration>" + extra +
           "</note>";
}

std::string rest(int duration, const std::string& extra) {
    return "<note><rest/><duration>" + std::to_string(duration) + "</duration>" + extra + "</note>";
}

std::string divisions(int value) {
    return "<attributes><divisions>" + std::to_string(value) + "</divisions></attributes>";
}

ReadScore::ReadScore() : notes_(stage::Array::create()) {
    // A reference of its own, given back in the destructor, so the list does not depend on the
    // pool.
    notes_->retain();
}

ReadScore::~ReadScore() {
    notes_->release();
    // Empties the shared pool, so objects left in it earlier in the test must not be used after
    // this.
    stage::AutoreleasePool::getInstance().drain();
}

bool ReadScore::read(const std::string& content) {
    // Remembered so that fileStillThere can look for the file after the reading.
    path_ = dir_.file("score.xml");
    dir_.write("score.xml", content);
    return MusicXMLParser::getInstance()->getNotesFromMusicXMLAtPath(path_, notes_);
}

bool ReadScore::readCopyOf(const std::string& path) {
    std::string content;
    stage::FileUtils::getInstance().getStringFromFile(path, content);
    return read(content);
}

bool ReadScore::fileStillThere() const {
    return stage::FileUtils::getInstance().isFileExist(path_);
}

}  // namespace pipa::test
