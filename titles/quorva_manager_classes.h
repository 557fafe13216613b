#pragma once
// The class identifiers of QuorvaManager's content file: QuorvaManager tells
// its storages apart by them, whatever their names.
#include <objbase.h>

extern const CLSID kQuorvaManagerInboxClass;
// A parent title's folder; the class changed after QuorvaManager 5.0.0.4.
extern const CLSID kQuorvaManagerFolderClass;
extern const CLSID kQuorvaManagerOldFolderClass;
// An item, by whether the title has a parent identifier.
extern const CLSID kQuorvaManagerItemClass;
extern const CLSID kQuorvaManagerChildItemClass;
// Written at the head of an item's "Audio" stream.
extern const CLSID kQuorvaManagerAudioClass;
