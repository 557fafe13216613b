#pragma once
// What the imports of this process have done so far; the usage trace at the
// end of a download session reports it.

// A title went into iTunes in this process.
void NoteITunesImport();
bool ITunesImportedThisSession();

// The outcome of the latest import into QuorvaManager.
void NoteQuorvaManagerImport(bool succeeded);
bool LastQuorvaManagerImportSucceeded();
