// The installer's full screen: the backdrop, the box with the questions and
// the step list, the success line and the final text, on the screen kit.
#pragma once

#include "install/face.h"
#include "screen/console.h"

namespace install {

class ScreenFace : public Face {
 public:
  explicit ScreenFace(screen::Console& con) : con_(con) {}

  void OnInterrupt(std::function<void()> handler) override;
  void Scanning() override;
  void MainScreen() override;
  std::string AskPcboardDat(const std::optional<std::string>& candidate,
                            const std::function<bool(const std::string&)>& exists) override;
  void StepStarted(int row, const char* label) override;
  void StepDone(int row, const char* label) override;
  void StepNote(int row, const std::string& note) override;
  std::optional<std::string> AskCommand() override;
  void CommandSettled() override;
  bool AskRemoval(const std::vector<std::string>& findings) override;
  void Succeeded(const char* success) override;
  void ShowEnd(const std::string& final_text) override;
  void ShowChanges(const std::string& changes) override;

 private:
  screen::Console& con_;
};

}  // namespace install
