#pragma once
// This process's id without a system call: learnt once, and again in a child made by fork().
// The object store and the named mutexes ask for it on every call, to tell a handle of this
// process from one inherited from the parent.

#include <sys/types.h>

namespace qel {

pid_t ThisProcessId();

}  // namespace qel
