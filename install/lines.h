// The installer without a screen (vanstow --yes): the same run, with the
// questions answered beforehand and each step told in a plain line.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "install/face.h"

namespace install {

// The command given beforehand: set up under this name (as CommandName
// gives it), or none (nullopt).
inline constexpr const char* kDefaultCommand = "SPLIT";

class LinesFace : public Face {
 public:
  // put receives each line, without its line end.
  LinesFace(std::function<void(const std::string&)> put, std::optional<std::string> command)
      : put_(std::move(put)), command_(std::move(command)) {}

  void OnInterrupt(std::function<void()>) override {}
  void Scanning() override;
  void MainScreen() override {}
  std::string AskPcboardDat(const std::optional<std::string>& candidate,
                            const std::function<bool(const std::string&)>& exists) override;
  void StepStarted(int row, const char* label) override;
  void StepDone(int row, const char* label) override;
  void StepNote(int, const std::string& note) override { note_ = note; }
  std::optional<std::string> AskCommand() override;
  void CommandSettled() override {}
  bool AskRemoval(const std::vector<std::string>& findings) override;
  void Succeeded(const char*) override {}
  void ShowEnd(const std::string& final_text) override;
  void ShowChanges(const std::string&) override {}

 private:
  std::function<void(const std::string&)> put_;
  std::string note_;  // the step's note, shown with its mark
  std::optional<std::string> command_;
  const char* step_ = nullptr;  // the step under way
};

// A step's line: its label, and from the 31st column on its result.
std::string StepLine(const char* label, const std::string& result);

}  // namespace install
