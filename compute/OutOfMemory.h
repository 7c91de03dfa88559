// How every computation ends when memory runs out: it answers 0 with its
// failure message, as for any other failure, and throws nothing past its
// entry point. The callers' own catch (the editor's worker, qvn2map) stays
// for what runs outside a computation.
#pragma once

#include <new>

template <class Run>
int GuardMemory(const char** error, const char* message, Run&& run) {
    try {
        return run();
    } catch (const std::bad_alloc&) {
        if (error) *error = message;
        return 0;
    }
}
