#pragma once
// String resources of the QuorvaManager import and of the import status
// that every player import shares (titles/quorva_manager_import_strings.rc).
#define IDS_IMPORTING_INTO 159
// The enhanced format needs a newer QuorvaManager: asked before importing.
#define IDS_QM_UPGRADE_NEEDED 232
// The name of the inbox storage created in QuorvaManager's content file.
#define IDS_AUDIO_INBOX 10046
