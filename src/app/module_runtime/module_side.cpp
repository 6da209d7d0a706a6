// SPDX-License-Identifier: MIT
// Linked into each module that the program opens: the module takes the C++ runtime and
// the unwinder from the program, which has both linked in, so that an exception crossing
// between them (the end of a run, thrown from the program through a reader's frames)
// meets one unwinder only. A module's cleanups resume unwinding through this call,
// since the program's own _Unwind_Resume is not exported.

// The unwinder's names, which the compiler's cleanups call (unwind.h would make them
// exported).
// NOLINTBEGIN(bugprone-reserved-identifier)
struct _Unwind_Exception;

extern "C" {

[[noreturn]] void qelResumeUnwinding(_Unwind_Exception* exception);

__attribute__((visibility("hidden"))) void _Unwind_Resume(_Unwind_Exception* exception) {
    qelResumeUnwinding(exception);
}

}  // extern "C"
// NOLINTEND(bugprone-reserved-identifier)
