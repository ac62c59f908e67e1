// The steps of a Graph command and their error reports: each step runs until it
// succeeds or the user gives up on it. A component that cannot be made asks
// Abort (leave the command), Retry (the step again) or Ignore (the next step);
// any other failure shows the program's common error report, whose Abort ends
// the program, Retry repeats the step and Ignore goes on with the next one.
#pragma once

#include <functional>
#include <string>

namespace kyd::shell {

// Thrown by a step when a component cannot be made or reached: `step` is
// "Prism.dll" for the view-format interface, the class name otherwise.
struct NotInstalled {
    std::string step;
    std::string description;
};

class GraphSteps {
  public:
    // `procedure` names the command in the error reports, `helpContext` their help.
    GraphSteps(std::string procedure, int helpContext);

    // Runs step number `part` (counted by the caller in the command's order).
    // False when the user chose to leave the command (or the program ends);
    // true when the step succeeded or was ignored.
    bool run(int part, const std::function<void()>& work);

    // True when a step failed and was ignored.
    bool anyIgnored() const { return ignored_; }

  private:
    std::string procedure_;
    int helpContext_;
    bool ignored_ = false;
};

}  // namespace kyd::shell
