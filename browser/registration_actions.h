#pragma once
// What the program does to stay the handler of the store's files: at start,
// when the main window hides, and for the installer's register verbs.

// Registers the descriptor and subscription types with Windows and the
// browsers, then opens the installation's keys to every user.
void PerformRegistrationActions();
