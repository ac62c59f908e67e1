// The Graph command's error reports act on the answer: Retry repeats the step,
// Ignore goes on with the next one, Abort leaves the command (a missing
// component) or ends the program (any other failure).
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "platform/messages/MessageService.h"
#include "viewer/base/EndProgram.h"
#include "viewer/shell/GraphSteps.h"
#include "viewer/shell/Reports.h"

using namespace kyd::shell;
using kyd::platform::MsgButtons;
using kyd::platform::MsgResult;

namespace {

class GraphStepsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Answers to the boxes come from a script. Ending the program only counts in ends, so an
        // Abort after a general failure does not stop the test run.
        boxes = std::make_shared<kyd::platform::ScriptedMessageService>();
        kyd::platform::setMessageService(boxes);
        kyd::base::setProgramTerminator([this](int) { ++ends; });
    }
    void TearDown() override {
        // An end request left by an Abort case would otherwise carry over into the next test.
        kyd::base::clearEndRequest();
        kyd::platform::setMessageService(nullptr);
    }
    // Three steps; the second fails `failures` times with `failure`.
    std::vector<int> runThree(int failures, const std::function<void()>& failure,
                              bool* completed = nullptr) {
        std::vector<int> ran;
        // The name "subDoGraph" is expected in generic failure reports.
        GraphSteps steps("subDoGraph", 9800);
        int left = failures;
        // The && chain runs a step only when the previous run returned true. The countdown makes
        // the second step fail only on its first `failures` calls, so the repeat after Retry
        // succeeds and adds a second 2 to ran.
        const bool done = steps.run(1, [&] { ran.push_back(1); }) && steps.run(2, [&] {
            ran.push_back(2);
            if (left-- > 0) failure();
        }) && steps.run(3, [&] { ran.push_back(3); });
        if (completed) *completed = done;
        return ran;
    }

    std::shared_ptr<kyd::platform::ScriptedMessageService> boxes;
    int ends = 0;
};

// A missing-component failure carries the component's name and a reason. brokenStep stands for any
// other failure.
const auto missingDll = [] { throw NotInstalled{"Prism.dll", "no such interface"}; };
const auto brokenStep = [] { throw std::runtime_error("disk on fire"); };

TEST_F(GraphStepsTest, TheAnswerDecides) {
    // Each case pairs a failure kind and an answer with the expected steps run, the completion and
    // the number of program ends. Only Abort after a general failure ends the program.
    const struct {
        std::function<void()> failure;
        MsgResult answer;
        std::vector<int> ran;
        bool completed;
        int ends;
    } cases[] = {
        {missingDll, MsgResult::Retry, {1, 2, 2, 3}, true, 0},
        {missingDll, MsgResult::Ignore, {1, 2, 3}, true, 0},
        {missingDll, MsgResult::Abort, {1, 2}, false, 0},
        {brokenStep, MsgResult::Retry, {1, 2, 2, 3}, true, 0},
        {brokenStep, MsgResult::Ignore, {1, 2, 3}, true, 0},
        {brokenStep, MsgResult::Abort, {1, 2}, false, 1},
    };
    for (const auto& c : cases) {
        boxes->clear();
        // Exactly one scripted answer per case, for the one failure.
        boxes->script({c.answer});
        ends = 0;
        bool completed = false;
        EXPECT_EQ(runThree(1, c.failure, &completed), c.ran);
        EXPECT_EQ(completed, c.completed);
        EXPECT_EQ(ends, c.ends);
        // Clears the end request after the Abort case so the later cases can run.
        kyd::base::clearEndRequest();
        ASSERT_EQ(boxes->shown().size(), 1u);
        EXPECT_EQ(boxes->shown()[0].buttons, MsgButtons::AbortRetryIgnore);
    }
}

TEST_F(GraphStepsTest, ReportsNameTheComponentOrTheStep) {
    // One Ignore answer for each of the two runs.
    boxes->script({MsgResult::Ignore, MsgResult::Ignore});
    runThree(1, missingDll);
    runThree(1, brokenStep);
    ASSERT_EQ(boxes->shown().size(), 2u);
    // A missing component is reported as "<name> not properly installed (<reason>)".
    EXPECT_EQ(boxes->shown()[0].text, "Prism.dll not properly installed (no such interface)");
    EXPECT_NE(boxes->shown()[1].text.find("disk on fire"), std::string::npos);
    EXPECT_NE(boxes->shown()[1].text.find("subDoGraph"), std::string::npos);
    // A general report carries the exception text, the procedure name and the failing step as
    // "part 2".
    EXPECT_NE(boxes->shown()[1].text.find("part 2"), std::string::npos);
}

// Running out of memory is said as such, with the files concerned where known.
TEST_F(GraphStepsTest, AnAllocationFailureSaysNotEnoughMemory) {
    boxes->script({MsgResult::Ignore});
    runThree(1, [] { throw std::bad_alloc(); });
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_NE(boxes->shown()[0].text.find("Not enough memory to draw the graph"),
              std::string::npos)
        << boxes->shown()[0].text;

    // An allocation failure becomes "Not enough memory to <action>", followed by the files joined
    // by ", " in parentheses. Other exceptions give just their own text.
    EXPECT_EQ(failureText(std::bad_alloc(), "read the files", {"a.his", "b.map"}),
              "Not enough memory to read the files (a.his, b.map)");
    EXPECT_EQ(failureText(std::runtime_error("disk on fire"), "read the files", {"a.his"}),
              "disk on fire");
}

}  // namespace
