#pragma once
// The store search's figures, run by the store lists benchmark on each device profile: a title
// typed into the search page one character at a time against the store server's 10,000
// generated books, and the title submitted. Prints one line:
//
//   search profile=<name> keystroke_p50_ms= keystroke_p95_ms= submit_ms= server_query_ms=
//
// keystroke_*: from a keystroke to its suggestion list laid out and painted at 2x (targets:
//   median under 60 ms, 95th percentile under 120 ms).
// submit_ms: from the search key to the first result page laid out and painted (target: under
//   150 ms).
// server_query_ms: the server's own time for its slowest search of the run, as its request
//   log tells it (-1 when the log does not say).

namespace testsupport {
class StoreServer;
}

namespace storebench {

// `server` runs with its generated books added; `profile` names the device profile, already
// current. False when a step timed out.
bool runStoreSearchBench(const testsupport::StoreServer& server, const char* profile);

} // namespace storebench
