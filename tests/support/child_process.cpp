#include "support/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

namespace vt::test {

int exitCodeInChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0)
        ::_exit(body()); // no exit handlers, no destructors: the parent owns them
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace vt::test
