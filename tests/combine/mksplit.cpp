// mksplit: cuts a file into parts with a control file, the way the splitter
// on the board does, for tests and the demonstration.
//
//   mksplit SOURCE PARTS DIR [TARGET-NAME]
//
// Writes DIR/<name>.001 ... and DIR/<base>.CTL (CR LF line ends).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "combine/control.h"
#include "combine/crc32.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: mksplit SOURCE PARTS DIR [TARGET-NAME]\n");
    return 2;
  }
  std::string source = argv[1];
  int parts = std::atoi(argv[2]);
  std::string dir = std::string(argv[3]) + "/";
  // Without a target name, the name is the part of SOURCE after its last slash, or all of SOURCE
  // when it has none.
  std::string name = argc > 4 ? argv[4] : source.substr(source.rfind('/') + 1);
  if (parts < 1 || parts > 999 || name.find('.') == std::string::npos) {
    std::fprintf(stderr, "mksplit: bad parts count or target name\n");
    return 2;
  }
  std::ifstream in(source, std::ios::binary);
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reading to the end sets both eof and fail, so only a failure before the end is a read error.
  if (!in.eof() && in.fail()) {
    std::fprintf(stderr, "mksplit: cannot read %s\n", source.c_str());
    return 1;
  }
  std::string ctl = name + "\r\n" + std::to_string(parts) + "\r\n";
  std::size_t offset = 0;
  for (int k = 1; k <= parts; ++k) {
    // The first size % parts parts get one extra byte: 10 bytes in 3 parts gives lengths 4, 3 and
    // 3.
    std::size_t len = data.size() / static_cast<std::size_t>(parts) + (k <= static_cast<int>(data.size() % static_cast<std::size_t>(parts)) ? 1 : 0);
    std::uint32_t crc = 0;
    for (std::size_t done = 0; done < len;) {
      // UpdateCRC takes a 16-bit count, so each part is folded into the CRC in chunks of at most
      // 16384 bytes.
      auto n = static_cast<std::uint16_t>(std::min<std::size_t>(len - done, 16384));
      crc = combine::UpdateCRC(data.data() + offset + done, n, crc);
      done += n;
    }
    std::ofstream part(dir + combine::PartName(name, k), std::ios::binary);
    part.write(reinterpret_cast<const char*>(data.data() + offset), static_cast<std::streamsize>(len));
    if (!part.flush()) return 1;
    // Each part adds three control lines: its offset, its length and its CRC.
    ctl += std::to_string(offset) + "\r\n" + std::to_string(len) + "\r\n" + std::to_string(crc) + "\r\n";
    offset += len;
  }
  // The control file's name is the target name up to its last dot, plus ".CTL".
  std::ofstream out(dir + name.substr(0, name.rfind('.')) + ".CTL", std::ios::binary);
  out << ctl;
  return out.flush() ? 0 : 1;
}
