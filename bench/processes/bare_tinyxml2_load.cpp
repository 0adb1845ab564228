// The least a program can do with a score: load it with tinyxml2 and exit.
// pipa_bench starts it beside `pipa notes` to weigh the tool's whole process.
#include <tinyxml2.h>

int main(int argc, char** argv) {
    tinyxml2::XMLDocument document;
    return argc == 2 && document.LoadFile(argv[1]) == tinyxml2::XML_SUCCESS ? 0 : 1;
}
