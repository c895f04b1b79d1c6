#pragma once
// The break flag: set at any moment by the break key (SIGINT), acted on and
// cleared by the next break check.

namespace sweet {

// Async-signal-safe; a second request before the check changes nothing.
void request_break() noexcept;
bool break_requested() noexcept;

// Returns at once when no break was requested; otherwise clears the flag and
// ends the program quietly (throws ProgramEnd{broken}).
void break_check();

}  // namespace sweet
