#pragma once

// The program's whole life: the application object, the splash window, the data module, the main
// window, the access prompt, the start-up notes and the message loop. Always returns 0.
int WinMain(int argc, char *argv[]);

// The same life on an application object that already exists (the tests run it this way).
int RunApplication();

// A request to end the program. Before the message loop runs it keeps it from running, and
// nothing of the start-up after the request is done; while it runs it ends it.
void ApplicationTerminate();
bool ApplicationTerminated();

// Frees the splash window if it is still there.
void FreeSplash();
