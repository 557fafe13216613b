#pragma once
// What every start of the program does before it takes up its role.

// Opens the installation keys and folders to every user, so that the
// installer's machine-wide settings stay writable from any account.
void OpenInstallationToAllUsers();

// Runs the program for its command line; returns the process exit code.
int RunProgram(const wchar_t* commandLine);
