// SPDX-License-Identifier: MIT
// The one handler of every error an operation raises, installed by start-up for the
// whole run.
#pragma once

// Code 75 is reported in a yellow box and, after a key, the work goes on with the step
// after the failed one. Any other code raised while a file of the user's is worked on
// (see UserFileWork) ends that work only, through FileFailure; elsewhere it is reported
// in a red box and ends the program with exit status 1 and a line on standard error.
void HandleError(int code);
