#pragma once

#include <functional>

namespace vt::test {

// Runs `body` in a forked copy of this process and waits for it: the exit code the child ended
// with, or -1 when no child could be made or it did not end by itself (a signal). The child ends
// with the code `body` returns, after its locals are destroyed; a crash test calls _exit inside
// `body` instead, so that it dies with nothing closed or committed.
int exitCodeInChild(const std::function<int()>& body);

} // namespace vt::test
