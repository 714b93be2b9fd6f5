// The standard streams as the console programs use them.
#pragma once

#include <cstdio>
#include <string>

namespace plat {

// Is the stream a terminal (rather than a file or a pipe)?
bool IsTerminal(std::FILE* stream);

// Standard output straight to the screen on a terminal, so that a message
// without a line end is seen at once; when redirected, each line is passed
// on as soon as it is complete (a log or a pipe shows how far a run got).
void SetConsoleBuffering();

// Opens the null device on any of the three standard streams that the
// program was started without, so that no file the program opens later
// takes the place of one of them.
void GuardStandardStreams();

// Writes text to stream with the host's line ends: each '\n' stays a line
// feed on POSIX and becomes CR LF on Windows (whose standard streams are
// binary, so nothing else translates it).  0 or an errno value.
int PutHostLines(std::FILE* stream, const std::string& text);

// Pushes out what is buffered for stream; 0 or the errno value of the
// failure (EIO when the stream gives none).
int FlushStream(std::FILE* stream);

// Reads one line from standard input, however long, without its line end;
// false at the end of input with nothing read.
bool ReadInputLine(std::string& line);

}  // namespace plat
