// The host's choice of how songs are read: as written (the default) or as
// performed. It applies from the next song read; a song already on the
// screen keeps the reading it was read with.
#include <jni.h>

#include "core/host/jni_entries.h"
#include "core/score/music_xml_parser.h"

extern "C" JNIEXPORT void JNICALL Java_com_vantorel_jni_NativeHelper_setPerformedReading(JNIEnv*,
                                                                                         jclass,
                                                                                         jboolean performed) {
    PIPA_JNI_ENTRY(NativeHelper, setPerformedReading);
    MusicXMLParser::getInstance()->setPerformedReading(performed == JNI_TRUE);
}
