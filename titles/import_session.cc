#include "titles/import_session.h"

#include <atomic>

namespace {
// Imports run on the post-download worker and the bulk-import worker.
std::atomic<bool> g_iTunesImport{false};
std::atomic<bool> g_quorvaManagerImportSucceeded{false};
} // namespace

void NoteITunesImport() { g_iTunesImport = true; }
bool ITunesImportedThisSession() { return g_iTunesImport; }
void NoteQuorvaManagerImport(bool succeeded) { g_quorvaManagerImportSucceeded = succeeded; }
bool LastQuorvaManagerImportSucceeded() { return g_quorvaManagerImportSucceeded; }
