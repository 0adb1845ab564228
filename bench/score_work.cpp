/*
 * Runs one score through the app's reader or through tinyxml2 and reduces the outcome to a number
 * the caller can check.
 */
#include "bench/score_work.h"

#include <tinyxml2.h>

#include "core/score/music_xml_parser.h"
#include "stage/array.h"
#include "stage/autorelease_pool.h"

namespace pipa::bench {

size_t readScore(const std::string& path) {
    stage::Array* notes = stage::Array::create();
    // A failed read returns no notes, which the count says.
    (void)MusicXMLParser::getInstance()->getNotesFromMusicXMLAtPath(path, notes);
    size_t count = notes->count();
    // Counted before this drain, which lets go of the unretained list and its records.
    stage::AutoreleasePool::getInstance().drain();
    return count;
}

size_t loadWithTinyxml2(const std::string& path) {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    return document.LoadFile(path.c_str()) == tinyxml2::XML_SUCCESS ? 1 : 0;
}

}  // namespace pipa::bench
