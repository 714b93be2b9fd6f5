// The built mendrix and the texts its runs print, for the tests that run it.
#pragma once

#include <string>

namespace fixture {

inline const std::string kMendrix = MENDRIX_PATH;
// mendrix with the platform layer's test hooks set from its environment
// (hooked_mendrix.cpp).
inline const std::string kMendrixHooked = MENDRIX_HOOKED_PATH;
inline const std::string kBanner = "\nMendrix\n\n";

inline std::string Building(const std::string& name, int parts) {
  return "Building " + name + " (" + std::to_string(parts) + " parts):\n";
}

inline std::string Loaded(int parts) {
  std::string s;
  for (int n = 1; n <= parts; ++n) s += "Loading part " + std::to_string(n) + "... done.\n";
  return s;
}

inline const std::string kYesEnd = "\nYou can also safely delete MENDRIX.EXE now.\nExiting Mendrix\n";
inline const std::string kNoEnd =
    "\nYou can safely delete the parts, control file, and MENDRIX.EXE now.\nExiting Mendrix\n";

// A whole run that built name from its parts, asked the question, and was
// answered yes (the parts deleted) or not.
inline std::string Success(const std::string& name, int parts, bool yes) {
  return kBanner + Building(name, parts) + Loaded(parts) + "\n" + name + " built successfully!\n" +
         "\nShould Mendrix delete the parts now? " + (yes ? kYesEnd : kNoEnd);
}

}  // namespace fixture
