// The control-file reader and the part-name rule over arbitrary bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "combine/control.h"
#include "platform/dosname.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  combine::ControlFile ctl;
  std::string error;
  if (!combine::ReadControlFile(bytes, ctl, error)) {
    if (error.rfind("line ", 0) != 0) std::abort();  // every refusal names its line
    return 0;
  }
  // What is accepted stays in the folder, keeps its parts apart from it, and
  // can be printed: no byte of the name is a control character.
  if (!combine::IsPlainName(ctl.FName) || ctl.FName.find('.') == std::string::npos) std::abort();
  for (char c : ctl.FName) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) std::abort();
  }
  if (ctl.FName.size() > combine::kMaxName || ctl.Parts > combine::kMaxParts) std::abort();
  std::size_t expected = ctl.Parts > 0 ? static_cast<std::size_t>(ctl.Parts) : 0;
  if (ctl.entries.size() != expected) std::abort();
  for (int k = 1; k <= ctl.Parts; ++k) {
    std::string FPart = combine::PartName(ctl.FName, k);
    if (FPart.size() > combine::kMaxName || plat::SameDosName(FPart, ctl.FName)) std::abort();
    if (!combine::IsPlainName(FPart)) std::abort();
  }
  for (const auto& e : ctl.entries)
    if (e.length < 0) std::abort();
  return 0;
}
