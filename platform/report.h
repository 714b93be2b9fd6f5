// Failures said so that a script can read them: the transcript on standard
// output tells a person at the terminal everything; when standard output
// goes to a file or a pipe, each failure is also one line on standard error
// that starts with the program's name.
#pragma once

#include <string_view>

namespace plat {

// "program: text" and a line end on standard error, when standard output
// is not a terminal.
void SayFailure(std::string_view program, std::string_view text);

// "program: could not write to standard output: reason" on standard error;
// err 0 when the reason is not known.
void SayOutputFailure(std::string_view program, int err);

}  // namespace plat
