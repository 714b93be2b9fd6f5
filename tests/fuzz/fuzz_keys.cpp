// The terminal key decoder over arbitrary byte streams: the stream is
// decoded key by key as the terminal reader does (asking again with the
// wait run out when the decoder wants more), with UTF-8 on or off and with
// one sequence of the terminal's own taken from the input.  Every answer
// stays within the bytes handed over, the stream is always used up, and
// every key gives the codes a PC key can give.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/term/keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  plat::KeyDecoder decoder;
  decoder.SetUtf8(data[0] & 1);
  std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  // A terminal's own sequence: the first data[1] % 8 bytes, behind an Esc.
  std::size_t own = std::min<std::size_t>(data[1] % 8, bytes.size());
  if (own > 0) {
    std::string seq = "\x1b" + std::string(bytes.substr(0, own));
    decoder.Add(seq, plat::KeyCodes::Extended(static_cast<unsigned char>(data[1])));
  }
  while (!bytes.empty()) {
    plat::KeyDecoder::Result r = decoder.Decode(bytes, false);
    if (r.used == 0) {
      r = decoder.Decode(bytes, true);
      if (r.used == 0) std::abort();  // nothing more is coming: a key must be given
    }
    if (r.used > bytes.size()) std::abort();
    const plat::KeyCodes& k = r.key;
    if (k.count < 0 || k.count > 2) std::abort();
    if (k.count == 2 && k.code[0] != 0) std::abort();
    bytes.remove_prefix(r.used);
  }
  return 0;
}
