// Running and summarising steps.
#include "host/src/jobs/step_runner.h"

#include <cstdio>

#include "host/src/core/interrupt.h"

namespace dvrview {

namespace {

// Runs a job's steps in order and keeps one outcome per Run call that returns, including steps
// whose body was not called. A failed step marked as needed sets blocked_, and from then on Run
// records a skip and returns at once. allSucceeded and Summarise only read the stored outcomes, so
// they describe the steps passed to Run so far.
std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", seconds);
  return text;
}

}  // namespace

StepRunner::StepRunner(Reporter& reporter) : reporter_(reporter) {}

bool StepRunner::Run(const std::string& name, const std::function<std::string()>& body, bool needed) {
  // Starts as skipped with zero seconds, so the early return below only has to fill in the reason.
  // An interrupt is named in preference to an earlier failure when both hold.
  Outcome outcome{name, Outcome::State::kSkipped, "", 0};
  if (blocked_ || Interrupted()) {
    outcome.detail = Interrupted() ? "interrupted" : "an earlier step failed";
    outcomes_.push_back(outcome);
    return false;
  }
  reporter_.Say("step", "== " + name, JsonObject().Add("step", name));
  const auto begin = std::chrono::steady_clock::now();
  try {
    outcome.detail = body();
    // A body that returns normally during an interrupt may have stopped halfway, so it counts as
    // failed and its account is replaced. A body that throws keeps its own error text.
    outcome.state = Interrupted() ? Outcome::State::kFailed : Outcome::State::kSucceeded;
    if (Interrupted()) outcome.detail = "interrupted";
  } catch (const std::exception& error) {
    outcome.state = Outcome::State::kFailed;
    outcome.detail = error.what();
  }
  // Ends a status line the body may have left on the terminal; otherwise Emit would redraw it
  // below the step's result.
  reporter_.EndStatus();
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  if (outcome.state == Outcome::State::kSucceeded) {
    reporter_.Say("step-done", "ok: " + outcome.detail, JsonObject().Add("step", name).Add("detail", outcome.detail));
  } else {
    reporter_.Say("step-failed", name + " failed: " + outcome.detail,
                  JsonObject().Add("step", name).Add("error", outcome.detail));
    if (needed) blocked_ = true;
  }
  outcomes_.push_back(outcome);
  return outcome.state == Outcome::State::kSucceeded;
}

bool StepRunner::allSucceeded() const {
  for (const Outcome& outcome : outcomes_) {
    // A skipped step counts against success just as a failed one does, and a run with no steps at
    // all is not a success.
    if (outcome.state != Outcome::State::kSucceeded) return false;
  }
  return !outcomes_.empty();
}

void StepRunner::Summarise() const {
  // Counted from the construction of the runner, so it also holds time spent between steps and can
  // exceed the sum of the rows.
  const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  std::vector<std::string> lines = {"== summary"};
  std::string steps = "[";
  for (const Outcome& outcome : outcomes_) {
    const char* state = outcome.state == Outcome::State::kSucceeded ? "ok"
                        : outcome.state == Outcome::State::kFailed  ? "FAILED"
                                                                    : "skipped";
    char head[96];
    std::snprintf(head, sizeof head, "  %-7s %-16s %6s  ", state, outcome.name.c_str(), Seconds(outcome.seconds).c_str());
    // The detail is appended outside the fixed buffer, so its length is not limited by head.
    lines.push_back(head + outcome.detail);
    // A size above 1 means an object already follows the opening bracket, so a comma is due.
    if (steps.size() > 1) steps += ",";
    steps += JsonObject()
                 .Add("step", outcome.name)
                 .Add("state", state)
                 .Add("seconds", outcome.seconds)
                 .Add("detail", outcome.detail)
                 .Text();
  }
  const bool ok = allSucceeded();
  lines.push_back(std::string(ok ? "demo: every step succeeded" : "demo: some steps did not succeed") + " in " +
                  Seconds(total));
  reporter_.Block("summary", lines, JsonObject().AddRaw("steps", steps + "]").Add("ok", ok).Add("seconds", total));
}

}  // namespace dvrview
