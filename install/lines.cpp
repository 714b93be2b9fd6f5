#include "install/lines.h"

#include "install/cmdlist.h"

namespace install {

// The screen's columns: the label at 10, its result at 40.
std::string StepLine(const char* label, const std::string& result) {
  std::string line = label;
  if (line.size() < 30) line.resize(30, ' ');
  return line + result;
}

void LinesFace::Scanning() { put_("Scanning your system...."); }

std::string LinesFace::AskPcboardDat(const std::optional<std::string>& candidate,
                                     const std::function<bool(const std::string&)>& exists) {
  // Nothing is asked: the candidate is taken, and the run refuses it when
  // it names nothing.
  if (candidate && exists(*candidate)) put_("Path/filename to a valid PCBOARD.DAT : " + *candidate);
  return candidate.value_or("");
}

void LinesFace::StepStarted(int, const char* label) { step_ = label; }

void LinesFace::StepDone(int, const char* label) {
  put_(StepLine(label, note_.empty() ? std::string("OK") : "OK  " + note_));
  step_ = nullptr;
  note_.clear();
}

std::optional<std::string> LinesFace::AskCommand() {
  put_(StepLine(step_ != nullptr ? step_ : "", "No command runs Tavrin!"));
  put_(std::string("Do you want Vanstow to setup a command?  ") + (command_ ? "Y" : "N"));
  if (!command_) return std::nullopt;
  std::string name = CommandName(*command_);
  put_("What command would you like to run Tavrin?  " + name);
  return name;
}

bool LinesFace::AskRemoval(const std::vector<std::string>& findings) {
  for (const auto& line : findings) put_(line);
  put_("Remove Tavrin from this board? (Y/N)  Y");
  return true;
}

void LinesFace::ShowEnd(const std::string&) {
  // A step that ended the run says so; the final text follows it.
  if (step_ != nullptr) put_(StepLine(step_, "failed"));
  step_ = nullptr;
}

}  // namespace install
