// Compiled into every program that links the platform layer on Windows:
// the standard streams in binary mode from the start, as on every other
// host.  In the C runtime's text mode a "\r\n" written would reach a file or
// pipe as "\r\r\n", and a "\n" as "\r\n".
#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

struct BinaryStreams {
  BinaryStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
  }
};

const BinaryStreams binary_streams;

}  // namespace
