#pragma once
// How long a test waits for a condition that another process or the event loop brings about
// (a window, a stored record, a log line, a process's end). The waits end as soon as the
// condition holds, so a generous deadline costs nothing on a quiet machine and keeps a test
// from failing by chance on a machine busy with other work.

namespace qel::test {

inline constexpr int kPatienceMs = 60000;

}  // namespace qel::test
