// SPDX-License-Identifier: MIT
// The program's side of module_side.cpp: its unwinder resumed for a module's cleanup.
#include <unwind.h>

extern "C" [[noreturn]] void qelResumeUnwinding(_Unwind_Exception* exception) {
    _Unwind_Resume(exception);
    __builtin_unreachable();
}
