// What a seam call that can fail and also answers with a value gives back:
// the value with its error.  err is 0 and value the answer, or err is an
// errno value (on Windows, the Win32 error mapped to one) and value is
// T{}.  A call with no value to give returns its error alone.
#pragma once

namespace plat {

template <class T>
struct Result {
  T value{};
  int err = 0;

  bool ok() const { return err == 0; }
};

// The failed result of a call: no value, only the error.
template <class T>
Result<T> Failed(int err) {
  return Result<T>{T{}, err};
}

}  // namespace plat
