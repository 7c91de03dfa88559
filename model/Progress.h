// Progress reports of the long computations: called synchronously with the
// caller's user data and two numbers whose meaning each computation states.
// A null callback is never called.
#pragma once

typedef void (*ProgressCallback)(void* userData, int first, int second);
