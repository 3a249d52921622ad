/*
 * Drives the platform's edit steps through a bounded retry loop. Also gives the shared give-up
 * text and the line-break check. Each attempt calls Read, Edit and Swap in that order, stopping at
 * the first step that does not answer Go.
 */
#include "platform/profile/ProfileEdit.h"

#include <cstring>

TEditOutcome RunEdit(TEditSteps& Steps) {
    for (int Attempt = 0; Attempt < EditAttempts; ++Attempt) {
        TEditStep Step = Steps.Read();
        if (Step == TEditStep::Go)
            Step = Steps.Edit();
        if (Step == TEditStep::Go)
            Step = Steps.Swap();
        // Runs after every attempt, whatever it found, so nothing is left over before a retry or a
        // return.
        Steps.Discard();
        switch (Step) {
        case TEditStep::Done:
            return TEditOutcome::Written;
        case TEditStep::Unchanged:
            return TEditOutcome::Unchanged;
        case TEditStep::Refused:
            return TEditOutcome::Refused;
        case TEditStep::Go:
        // Changed, or a Go left over after Swap, starts another attempt.
        case TEditStep::Changed:
            break;
        }
    }
    // Every one of the EditAttempts tries lost to a change.
    return TEditOutcome::KeptChanging;
}

std::string KeptChangingReason() {
    return "another program changed it at each of " + std::to_string(EditAttempts) +
           " attempts, and it holds that program's last change";
}

bool HoldsLineBreak(const char* Text) {
    // A null Text counts as holding no break.
    return Text && std::strpbrk(Text, "\r\n") != nullptr;
}
