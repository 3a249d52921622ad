// The rule every change of an initialization file follows, on both platforms:
// the edit is made on what the file holds at the moment it is replaced, never
// on a stale copy. Each attempt reads the file, makes the edit on what it
// read, and swaps the result in only while the file is still what was read; a
// change by another program in between is found, and the edit is made again
// on what the file then holds, EditAttempts times at most. Each platform
// gives the steps (TEditSteps); the loop is this one. For the profile
// service's own sources.
#pragma once

#include <string>

// How often an edit is made before a file that keeps changing under it counts
// as one that cannot be written. An attempt may lose to a program that saves
// the file every few milliseconds, since the sync of the new content takes
// about as long; this many attempts make a switch that fails that way all
// but impossible, and still give up within a second of a file that never
// stops changing.
inline constexpr int EditAttempts = 50;

// What one step of an attempt found.
enum class TEditStep {
    Go,        // on to the next step
    Unchanged, // the edit leaves the file as it is: nothing to write, done
    Done,      // the new content is in place
    Changed,   // the file is no longer what was read: the attempt is made again
    Refused    // the system refused; the platform knows why
};

// One attempt's steps, given by the platform. A step that fails records why
// in its own object; none raises but for a read error.
class TEditSteps {
public:
    virtual ~TEditSteps() = default;
    // Reads what the file holds now, and what tells this version of it apart
    // from any later one.
    virtual TEditStep Read() = 0;
    // Makes the edit on what Read found, ready to take the file's place.
    virtual TEditStep Edit() = 0;
    // Puts the edit in the file's place in one step, provided the file is
    // still what Read found (Changed otherwise), and checks that it took.
    virtual TEditStep Swap() = 0;
    // Lets go of what the attempt made, before the next one; nothing is left
    // beside the file.
    virtual void Discard() {}
};

enum class TEditOutcome {
    Written,     // the edit is in place
    Unchanged,   // the file already held it: nothing was written
    Refused,     // a step was refused; the steps say why
    KeptChanging // another program changed the file at each attempt
};

// Runs the attempts of Steps as the rule says.
TEditOutcome RunEdit(TEditSteps& Steps);

// Why an edit gave up with KeptChanging: the other program's change is what
// the file holds.
std::string KeptChangingReason();

// True when Text (may be null) holds a line break: a name or a value with one
// would change other keys, so no write takes it.
bool HoldsLineBreak(const char* Text);
