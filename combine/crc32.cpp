#include "combine/crc32.h"

#include <libdeflate.h>

namespace combine {

std::uint32_t UpdateCRC(const unsigned char* buf, std::uint16_t count, std::uint32_t crc) {
  for (std::uint16_t i = 0; i < count; ++i) crc = crc_32_tab[(crc ^ buf[i]) & 0xFFu] ^ (crc >> 8);
  return crc;
}

std::uint32_t FastCRC(const unsigned char* buf, std::size_t count, std::uint32_t crc) {
  return ~libdeflate_crc32(~crc, buf, count);
}

}  // namespace combine
