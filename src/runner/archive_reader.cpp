// client-archive: reads one archive for the client in a process of its own,
// held to the memory bound it is given (host/archive/archive_files.hpp).
#include "host/archive/archive_files.hpp"

int main(int argc, char** argv) { return host::archive::reader_main(argc, argv); }
