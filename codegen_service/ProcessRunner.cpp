#include "ProcessRunner.h"

std::string describeOutcome(const RunOutcome& outcome)
{
    switch (outcome.state) {
    case RunOutcome::NotStarted: return "could not start (" + outcome.error + ")";
    case RunOutcome::TimedOut: return "timed out";
    case RunOutcome::Exited: break;
    }
    return "exit status " + std::to_string(outcome.status);
}
